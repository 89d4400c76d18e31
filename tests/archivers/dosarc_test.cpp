// The stand-in archivers end to end: real archives made by zip, lha and arc, ZOO archives
// from the project's fixture writer, listed and extracted by the installed programs under
// their DOS names, and the listings read back by the archive-type table's word positions.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/names83/names83.h"
#include "tests/archivers/archiver_harness.h"
#include "tests/support/lzh_writer.h"
#include "tests/support/mount_fallback.h"
#include "tests/support/zip_writer.h"
#include "tests/support/zoo_writer.h"

namespace archivers_test {
namespace {

namespace fs = std::filesystem;

// Drives four archivers under their DOS names and checks the listing, the exit code and the files
// left behind. A Dialect joins a format's TableRow to its extension and extract options; the
// parameterised tests run the same steps over each one, and the later tests take up cases of
// single formats. The usual path is BuildArchive writing an archive on D:, RunArchiver working on
// it, then ParseListing or FilesUnder reading the result. A destination directory has to exist
// before the run, since the archiver is started inside it. The fixture table is shared and
// constant, while each test works in a Scratch tree of its own.
struct Dialect {
  const char* label;
  const TableRow* row;
  const char* extension;
  bool directories;  // the format keeps inner paths (ARC does not)
  const char* extractArgs;  // the extract command's options, "" separated by blanks
};

// The order matters: tests of a single format pick their row by index, 1 for LZH and 2 for ZIP.
const Dialect kDialects[] = {
    {"Arc", &kArc, "ARC", false, "-r"},
    {"Lzh", &kLzh, "LZH", true, "e /p"},
    {"Zip", &kZip, "ZIP", true, "-e -o"},
    {"Zoo", &kZoo, "ZOO", true, "x:OS"},
};

// The stamp is local time, as LocalTime reads it. DOS stamps hold seconds in steps of two, so an
// odd second would not come back unchanged after extraction.
struct FixtureFile {
  const char* path;
  std::string data;
  int year, month, day, hour, minute, second;
};

// One number a line from 1 to 2000: 9 lines of 2 bytes, 90 of 3, 900 of 4 and 1001 of 5 make the
// 8893 bytes the layouts below show.
std::string Numbers() {
  std::string s;
  for (int i = 1; i <= 2000; ++i) s += std::to_string(i) + "\n";
  return s;
}

// The expected layouts below spell out these files, so a changed name, size or stamp has to be
// carried over there; their total 8915 is 6 + 8893 + 6 + 10.
const std::vector<FixtureFile>& Files() {
  static const std::vector<FixtureFile> files = {
      {"readme.txt", "hello\n", 1994, 3, 12, 14, 5, 22},
      {"numbers.txt", Numbers(), 2024, 7, 1, 9, 30, 0},
      {"sub/a.txt", "alpha\n", 1994, 3, 12, 14, 5, 22},
      {"sub/b.txt", "beta beta\n", 1999, 12, 31, 23, 58, 0},
  };
  return files;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t blank = text.find(' ', start);
    if (blank == std::string::npos) blank = text.size();
    if (blank > start) words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

// Builds D:\A.<ext> from the fixture files (ARC without the sub directory) and returns
// the archive's host path.
std::string BuildArchive(const Dialect& d, const Scratch& s, const std::vector<FixtureFile>& files) {
  std::vector<std::string> names;
  std::vector<fixtures::ZooMember> zoo;
  for (const FixtureFile& f : files) {
    if (!d.directories && std::string(f.path).find('/') != std::string::npos) continue;
    std::string path = s.Path(std::string("src/") + f.path);
    WriteFile(path, f.data);
    // Stamped after writing, because writing sets the time anew; the tools copy the stamp from the
    // file into the archive.
    SetModified(path, LocalTime(f.year, f.month, f.day, f.hour, f.minute, f.second));
    names.push_back(f.path);
    zoo.push_back({f.path, f.data, {f.year, f.month, f.day, f.hour, f.minute, f.second}});
  }
  std::string archive = s.Path(std::string("A.") + d.extension);
  std::vector<std::string> argv;
  std::string ext = d.extension;
  if (ext == "ZOO") {
    EXPECT_TRUE(fixtures::WriteZooArchive(archive, zoo));
    return archive;
  }
  // -X leaves extra file attributes out and -D leaves directory entries out, so the archive holds
  // the named files with their DOS stamps.
  if (ext == "ZIP") argv = {"zip", "-q", "-X", "-D", archive};
  if (ext == "LZH") argv = {"lha", "aq", archive};
  if (ext == "ARC") argv = {"arc", "a", archive};
  // Names are relative to src, where the tool runs, so the archive stores "sub/a.txt" and not the
  // scratch path.
  argv.insert(argv.end(), names.begin(), names.end());
  EXPECT_TRUE(RunTool(argv, s.Path("src"))) << "cannot build the fixture " << archive;
  return archive;
}

// Order is options, archive, members. ZOO takes the members on the command line; the others read
// them, one a line, from LIST.TXT. That file lies in the scratch root, outside the destination, so
// it does not show up in checks of the extracted files.
std::vector<std::string> ExtractArgs(const Dialect& d, const Scratch& s, const std::vector<std::string>& members) {
  std::vector<std::string> args = Split(d.extractArgs);
  args.push_back(std::string("D:\\A.") + d.extension);
  if (std::string(d.extension) == "ZOO") {
    args.insert(args.end(), members.begin(), members.end());
  } else {
    std::string list;
    for (const std::string& m : members) list += m + "\n";
    WriteFile(s.Path("LIST.TXT"), list);
    args.push_back("@D:\\LIST.TXT");
  }
  return args;
}

// Names are relative to dir and include directories as well as files, so an unwanted empty
// directory also breaks a comparison. A missing dir gives an empty set, not an error.
std::set<std::string> FilesUnder(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(dir, ec)) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

// The listings of the fixture files (ListingKeepsItsLayoutByteForByte).
const char kArcLayout[] =
    "Searching: D:\\A.ARC\n"
    "\n"
    "Filename        Length   Method     Size   Ratio   Date      Time    CRC\n"
    "--------        ------   ------     ----   -----   ----      ----    ---\n"
    "NUMBERS.TXT         8893   Squeezed     3812    58%   07-01-24  09:30   bb31\tnumbers.txt\n"
    "README.TXT             6   Stored          6     0%   03-12-94  14:05   5a34\treadme.txt\n"
    "--------        ------              ----   -----\n"
    "   2 files          8899                3818\n";
// An entry's name has a line to itself; length, date, time and attributes follow on the next. The
// name after the tab is the stored one, which falls past the nine words ParseListing keeps.
const char kLzhLayout[] =
    "Listing of archive : D:\\A.LZH\n"
    "\n"
    "  Name          Original    Packed  Ratio   Date     Time   Attr Type  CRC\n"
    "--------------  --------  -------- ------ -------- -------- ---- ----- ----\n"
    "  README.TXT\n"
    "                       6         -      - 94-03-12 14:05:22 a--w -     -\treadme.txt\n"
    "  NUMBERS.TXT\n"
    "                    8893         -      - 24-07-01 09:30:00 a--w -     -\tnumbers.txt\n"
    "  SUB\\A.TXT\n"
    "                       6         -      - 94-03-12 14:05:22 a--w -     -\tsub/a.txt\n"
    "  SUB\\B.TXT\n"
    "                      10         -      - 99-12-31 23:58:00 a--w -     -\tsub/b.txt\n"
    "--------------  --------  -------- ------ -------- -------- ---- ----- ----\n"
    "     4 files        8915         -\n";
// A column without a value prints "-", which still counts as a word; that keeps the date at word
// 5, the attributes at 8 and the name at 9.
const char kZipLayout[] =
    "Searching ZIP: D:\\A.ZIP\n"
    "\n"
    " Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name\n"
    " ------  ------   ----- -----   ----    ----   -------- ----  ----\n"
    "      6  -             -     -  03-12-94  14:05         -  --w-  README.TXT\treadme.txt\n"
    "   8893  -             -     -  07-01-24  09:30         -  --w-  NUMBERS.TXT\tnumbers.txt\n"
    "      6  -             -     -  03-12-94  14:05         -  --w-  SUB\\A.TXT\tsub/a.txt\n"
    "     10  -             -     -  12-31-99  23:58         -  --w-  SUB\\B.TXT\tsub/b.txt\n"
    " ------          ------  ---                                  -------\n"
    "   8915                -                                            4\n";
// The date takes three words, so the time is word 7 and the name word 8. Seconds are printed here
// and for LZH, not for ARC and ZIP.
const char kZooLayout[] =
    "Archive D:\\A.ZOO:\n"
    "Length    CF  Size Now  Date      Time\n"
    "--------  --- --------  --------- --------\n"
    "       6   0%        6  12 Mar 94 14:05:22   README.TXT\treadme.txt\n"
    "    8893   0%     8893   1 Jul 24 09:30:00   NUMBERS.TXT\tnumbers.txt\n"
    "       6   0%        6  12 Mar 94 14:05:22   SUB\\A.TXT\tsub/a.txt\n"
    "      10   0%       10  31 Dec 99 23:58:00   SUB\\B.TXT\tsub/b.txt\n"
    "--------  --- --------  --------- --------\n"
    "    8915          8915      4 files\n";

class EachDialect : public ::testing::TestWithParam<Dialect> {};

INSTANTIATE_TEST_SUITE_P(Archivers, EachDialect, ::testing::ValuesIn(kDialects),
                         [](const auto& info) { return std::string(info.param.label); });

// Every member appears with the name, length, date and time the table reads from its columns.
TEST_P(EachDialect, ListingReadsByTheTableColumns) {
  const Dialect& d = GetParam();
  Scratch s;
  BuildArchive(d, s, Files());
  RunResult r = RunArchiver(d.row->program, {d.row->listOption, std::string("D:\\A.") + d.extension}, s);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  auto entries = ParseListing(*d.row, r.output);
  ASSERT_TRUE(entries) << r.output;

  std::vector<ListedEntry> expected;
  // The expected entries come from the fixture table, not the archive: "sub/a.txt" turns into
  // "SUB\A.TXT", and ARC expects only the top-level files.
  for (const FixtureFile& f : Files()) {
    std::string name = names83::UpperCase(f.path);
    if (name.find('/') != std::string::npos && !d.directories) continue;
    for (char& c : name)
      if (c == '/') c = '\\';
    ListedEntry e;
    e.name = name;
    e.length = f.data.size();
    e.year = f.year, e.month = f.month, e.day = f.day, e.hour = f.hour, e.minute = f.minute;
    expected.push_back(e);
  }
  // The counts are compared first, so a surplus entry fails too; the search by name afterwards
  // leaves the order free, since ARC lists NUMBERS.TXT before README.TXT.
  ASSERT_EQ(entries->size(), expected.size()) << r.output;
  for (const ListedEntry& want : expected) {
    auto found = std::find_if(entries->begin(), entries->end(), [&](const ListedEntry& e) { return e.name == want.name; });
    ASSERT_NE(found, entries->end()) << want.name << " missing in\n" << r.output;
    EXPECT_EQ(found->length, want.length) << want.name;
    EXPECT_EQ(std::vector<int>({found->year, found->month, found->day, found->hour, found->minute}),
              std::vector<int>({want.year, want.month, want.day, want.hour, want.minute}))
        << want.name << " in\n" << r.output;
    // The fixtures are plain writable files, so no system, hidden, read-only or directory letter
    // may show. Formats without an attribute column give an empty string and pass.
    EXPECT_EQ(found->attributes.find_first_of("SHRD"), std::string::npos) << want.name << " " << found->attributes;
  }
}

// The date forms the originals printed: ZOO "12 Mar 94", LZH "94-03-12", ARC and ZIP "03-12-94".
TEST_P(EachDialect, DatesAreWrittenInTheArchiversOwnForm) {
  const Dialect& d = GetParam();
  Scratch s;
  BuildArchive(d, s, Files());
  RunResult r = RunArchiver(d.row->program, {d.row->listOption, std::string("D:\\A.") + d.extension}, s);
  auto entries = ParseListing(*d.row, r.output);
  ASSERT_TRUE(entries) << r.output;
  auto readme = std::find_if(entries->begin(), entries->end(), [](const ListedEntry& e) { return e.name == "README.TXT"; });
  ASSERT_NE(readme, entries->end());
  auto word = [&](int n) { return readme->words.at(static_cast<std::size_t>(n - 1)); };
  std::string label = d.label;
  if (label == "Zoo") {
    EXPECT_EQ(word(4) + " " + word(5) + " " + word(6), "12 Mar 94");
    EXPECT_EQ(word(7).substr(0, 5), "14:05");
  } else if (label == "Lzh") {
    EXPECT_EQ(word(5), "94-03-12");
    EXPECT_EQ(word(6).substr(0, 5), "14:05");
  } else {
    EXPECT_EQ(word(d.row->dateWord), "03-12-94");
    EXPECT_EQ(word(d.row->timeWord), "14:05");
  }
}

// The whole listing byte for byte, stored names asked for: each archiver's heading, column
// widths, entry lines (two for LZH) and totals as the originals laid them out.
TEST_P(EachDialect, ListingKeepsItsLayoutByteForByte) {
  const Dialect& d = GetParam();
  Scratch s;
  BuildArchive(d, s, Files());
  // Spawn copies this process's environment, so the variable has to be set before the run. It is
  // cleared before the assertions, because a failed ASSERT returns at once and would leave it set
  // for later tests.
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult r = RunArchiver(d.row->program, {d.row->listOption, std::string("D:\\A.") + d.extension}, s);
  unsetenv("DOSARC_STORED_NAMES");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string label = d.label;
  const char* expected = label == "Arc"   ? kArcLayout
                         : label == "Lzh" ? kLzhLayout
                         : label == "Zip" ? kZipLayout
                                          : kZooLayout;
  EXPECT_EQ(r.output, expected);
}

// Named members land flat in the current directory with their time stamps; nothing else is written.
TEST_P(EachDialect, ExtractsNamedMembersFlatWithTheirStamps) {
  const Dialect& d = GetParam();
  Scratch s;
  BuildArchive(d, s, Files());
  fs::create_directories(s.Path("out"));
  // The requests mix upper and lower case and use backslashes, which checks that members are
  // matched without regard to case.
  std::vector<std::string> wanted = d.directories ? std::vector<std::string>{"sub\\a.txt", "SUB\\B.TXT", "README.TXT"}
                                                  : std::vector<std::string>{"readme.txt", "NUMBERS.TXT"};
  RunResult r = RunArchiver(d.row->program, ExtractArgs(d, s, wanted), s, s.Path("out"));
  ASSERT_EQ(r.exitCode, 0) << r.output;

  std::set<std::string> expectedNames;
  for (const FixtureFile& f : Files()) {
    std::string path = f.path;
    // A path without a slash keeps its whole name: rfind gives npos, and npos + 1 wraps to 0.
    // "sub/a.txt" gives "a.txt".
    std::string last = path.substr(path.rfind('/') + 1);
    // Mirrors the wanted list above, where numbers.txt is the one file not asked for when the
    // format has directories; keep the two in step.
    bool asked = d.directories ? path != "numbers.txt" : path.find('/') == std::string::npos;
    if (!asked) continue;
    expectedNames.insert(last);
    EXPECT_EQ(ReadFile(s.Path("out/" + last)), f.data) << last;
    EXPECT_EQ(Modified(s.Path("out/" + last)), LocalTime(f.year, f.month, f.day, f.hour, f.minute, f.second)) << last;
  }
  EXPECT_EQ(FilesUnder(s.Path("out")), expectedNames);
}

// The archive is complete, so the failure comes from the member name alone. The message has to
// name it, and the destination has to stay empty.
TEST_P(EachDialect, MissingMemberFailsAndWritesNothing) {
  const Dialect& d = GetParam();
  Scratch s;
  BuildArchive(d, s, Files());
  fs::create_directories(s.Path("out"));
  RunResult r = RunArchiver(d.row->program, ExtractArgs(d, s, {"NOPE.TXT"}), s, s.Path("out"));
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("NOPE.TXT"), std::string::npos) << r.output;
  EXPECT_TRUE(FilesUnder(s.Path("out")).empty());
}

// Garbage under an archive's name, and a real archive cut short: a message, a non-zero exit,
// and no file left behind by a half extraction.
TEST_P(EachDialect, DamagedArchiveFailsWithAMessage) {
  const Dialect& d = GetParam();
  Scratch s;
  std::string archive = s.Path(std::string("A.") + d.extension);
  WriteFile(archive, std::string(300, '\x5a') + "not an archive at all");
  RunResult listed = RunArchiver(d.row->program, {d.row->listOption, std::string("D:\\A.") + d.extension}, s);
  EXPECT_NE(listed.exitCode, 0) << listed.output;
  EXPECT_NE(listed.output.find(std::string("A.") + d.extension), std::string::npos) << listed.output;

  std::vector<FixtureFile> one = {{"numbers.txt", Numbers(), 2024, 7, 1, 9, 30, 0}};
  // The garbage has to go first: zip, lha and arc add to an archive that already exists.
  fs::remove(archive);
  BuildArchive(d, s, one);
  // Half the size takes away the tail of the one member or what follows it; for ZIP that includes
  // the central directory at the end of the file.
  fs::resize_file(archive, fs::file_size(archive) / 2);
  fs::create_directories(s.Path("out"));
  RunResult cut = RunArchiver(d.row->program, ExtractArgs(d, s, {"NUMBERS.TXT"}), s, s.Path("out"));
  EXPECT_NE(cut.exitCode, 0) << cut.output;
  EXPECT_FALSE(cut.output.empty());
  EXPECT_TRUE(FilesUnder(s.Path("out")).empty());
}

// The members are expected in the order they were added, and the two-digit year 24 of the second
// is read back as 2024.
TEST(DosarcZip, SubdirectoryMembersAreListedWithTheirInnerPaths) {
  Scratch s;
  BuildArchive(kDialects[2], s, {{"sub/a.txt", "a\n", 1994, 3, 12, 14, 5, 22}, {"sub/b.txt", "b\n", 2024, 1, 2, 3, 4, 6}});
  RunResult r = RunArchiver("PKUNZIP.EXE", {"-v", "D:\\A.ZIP"}, s);
  auto entries = ParseListing(kZip, r.output);
  ASSERT_TRUE(entries) << r.output;
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "SUB\\A.TXT");
  EXPECT_EQ((*entries)[1].name, "SUB\\B.TXT");
  EXPECT_EQ((*entries)[1].year, 2024);
}

// Member names show as the DOS layer would show the same tree: 8.3 aliases, each directory
// level settled on its own.
TEST(DosarcZip, MemberNamesAreTheTreesAliases) {
  Scratch s;
  // readme and README are separate host files but the same DOS name, so each needs an alias of its
  // own; the fixture relies on a host file system that tells case apart.
  std::vector<FixtureFile> files = {{"My Documents/longfilename.txt", "x\n", 2001, 1, 1, 0, 0, 0},
                                    {"My Documents/readme", "y\n", 2001, 1, 1, 0, 0, 0},
                                    {"My Documents/README", "z\n", 2001, 1, 1, 0, 0, 0}};
  BuildArchive(kDialects[2], s, files);
  RunResult r = RunArchiver("PKUNZIP.EXE", {"-v", "D:\\A.ZIP"}, s);
  auto entries = ParseListing(kZip, r.output);
  ASSERT_TRUE(entries) << r.output;
  std::string dir = names83::Alias("My Documents");
  std::set<std::string> expected;
  // AliasDirectory settles the three names together, since an alias depends on its neighbours; the
  // directory's own alias is worked out apart and put in front. Sets are compared, so the listing
  // order does not matter.
  for (auto& [host, alias] : names83::AliasDirectory({"longfilename.txt", "readme", "README"}))
    expected.insert(dir + "\\" + alias);
  std::set<std::string> listed;
  for (const ListedEntry& e : *entries) listed.insert(e.name);
  EXPECT_EQ(listed, expected) << r.output;
  // Guards the test itself: without a shortened directory name it would not show that inner levels
  // are aliased.
  EXPECT_NE(dir.find('~'), std::string::npos);
}

// The write permission is taken off before zipping, so the archive records a read-only file.
// BuildArchive is not used because it writes its files itself and leaves no point at which to
// change a mode.
TEST(DosarcZip, ReadOnlyMemberShowsTheReadOnlyLetter) {
  Scratch s;
  WriteFile(s.Path("src/locked.txt"), "x\n");
  fs::permissions(s.Path("src/locked.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(RunTool({"zip", "-q", "-X", s.Path("A.ZIP"), "locked.txt"}, s.Path("src")));
  RunResult r = RunArchiver("PKUNZIP.EXE", {"-v", "D:\\A.ZIP"}, s);
  auto entries = ParseListing(kZip, r.output);
  ASSERT_TRUE(entries && entries->size() == 1) << r.output;
  EXPECT_NE((*entries)[0].attributes.find('R'), std::string::npos) << r.output;
}

// An existing file of the member's DOS name is overwritten, whatever the case of its host name.
TEST(DosarcZip, OverwritesTheFileOfTheSameDosName) {
  Scratch s;
  BuildArchive(kDialects[2], s, Files());
  // WriteFile also creates out. The old file is upper-case while the member is stored as
  // "sub/a.txt"; the one name left, A.TXT, shows that the existing file received the data rather
  // than a second one beside it.
  WriteFile(s.Path("out/A.TXT"), "old contents\n");
  RunResult r = RunArchiver("PKUNZIP.EXE", ExtractArgs(kDialects[2], s, {"SUB\\A.TXT"}), s, s.Path("out"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(s.Path("out/A.TXT")), "alpha\n");
  EXPECT_EQ(FilesUnder(s.Path("out")), std::set<std::string>({"A.TXT"}));
}

// zip encrypts the one member with -P. Extraction is given no password, so it has to fail with a
// message that says encrypted, and no file, not even an empty one, may appear.
TEST(DosarcZip, EncryptedMemberFailsWithAMessage) {
  Scratch s;
  WriteFile(s.Path("src/secret.txt"), "top secret\n");
  ASSERT_TRUE(RunTool({"zip", "-q", "-P", "password", s.Path("A.ZIP"), "secret.txt"}, s.Path("src")));
  fs::create_directories(s.Path("out"));
  RunResult r = RunArchiver("PKUNZIP.EXE", ExtractArgs(kDialects[2], s, {"SECRET.TXT"}), s, s.Path("out"));
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("encrypted"), std::string::npos) << r.output;
  EXPECT_TRUE(FilesUnder(s.Path("out")).empty());
}

// A stored name that would leave the destination is listed under a name the program skips and
// is never written, wherever it points.
TEST(DosarcZip, MemberNamesLeavingTheDestinationAreRefused) {
  struct Case {
    const char* stored;   // same length as "xx/evil.txt", patched into the archive
    const char* request;  // the name as the listing shows it
  };
  // Three ways out: up one level, from the root, and through a drive letter. Equal length keeps
  // the sizes and offsets in the archive valid after patching.
  const Case cases[] = {{"../evil.txt", "..\\EVIL.TXT"}, {"/x/evil.txt", "\\X\\EVIL.TXT"}, {"c:/evil.txt", "C:\\EVIL.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Scratch s;
    WriteFile(s.Path("src/xx/evil.txt"), "evil\n");
    ASSERT_TRUE(RunTool({"zip", "-q", "-X", "-D", s.Path("A.ZIP"), "xx/evil.txt"}, s.Path("src")));
    // Cleared so that the tree compared at the end holds just the archive, the list file and the
    // destination.
    fs::remove_all(s.Path("src"));
    std::string bytes = ReadFile(s.Path("A.ZIP"));
    // The name stands in the local header and again in the central directory, so the loop replaces
    // until none is left; it ends because no replacement contains the searched name.
    for (std::size_t at; (at = bytes.find("xx/evil.txt")) != std::string::npos;) bytes.replace(at, 11, c.stored);
    WriteFile(s.Path("A.ZIP"), bytes);

    RunResult listed = RunArchiver("PKUNZIP.EXE", {"-v", "D:\\A.ZIP"}, s);
    auto entries = ParseListing(kZip, listed.output);
    ASSERT_TRUE(entries && entries->size() == 1) << listed.output;
    EXPECT_EQ((*entries)[0].name, c.request);

    // The run starts one level down, so a file written to ".." would land in out, inside the tree
    // that is compared afterwards.
    fs::create_directories(s.Path("out/deeper"));
    RunResult r = RunArchiver("PKUNZIP.EXE", ExtractArgs(kDialects[2], s, {c.request}), s, s.Path("out/deeper"));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("refused"), std::string::npos) << r.output;
    std::set<std::string> left = FilesUnder(s.root());
    EXPECT_EQ(left, std::set<std::string>({"A.ZIP", "LIST.TXT", "out", "out/deeper"}));
    // The absolute name would fall outside the scratch tree, so it is looked for on the host.
    EXPECT_FALSE(Exists("/x/evil.txt"));
  }
}

// A link member is never written as an empty file. Its listing line ends in its target
// (asked for stored names); extracted by stored names it lands as that link when the target
// stays inside its folder, and is refused otherwise, as it is in every flat extraction.
TEST(DosarcZip, LinkMembersLandAsLinksOrAreRefused) {
  Scratch s;
  WriteFile(s.Path("src/f.txt"), "target\n");
  ASSERT_EQ(symlink("f.txt", s.Path("src/in.txt").c_str()), 0);
  ASSERT_EQ(symlink("../f.txt", s.Path("src/up.txt").c_str()), 0);
  ASSERT_TRUE(RunTool({"zip", "-q", "-y", "-X", "-D", s.Path("A.ZIP"), "in.txt", "up.txt", "f.txt"}, s.Path("src")));
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult listed = RunArchiver("PKUNZIP.EXE", {"-v", "D:\\A.ZIP"}, s);
  EXPECT_NE(listed.output.find("  IN.TXT\tin.txt\tf.txt\n"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("  UP.TXT\tup.txt\t../f.txt\n"), std::string::npos) << listed.output;
  struct Case {
    const char* member;
    bool stored;
    int exitCode;
    const char* said;  // in the output
  } cases[] = {{"IN.TXT", true, 0, "Extracting: IN.TXT"},
               {"UP.TXT", true, 1, "UP.TXT: refused, a link to ../f.txt, which lies outside the folder it would land in"},
               {"IN.TXT", false, 1, "IN.TXT is a link to f.txt; links are not extracted flat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + (c.stored ? " by stored names" : " flat"));
    if (c.stored) setenv("DOSARC_STORED_NAMES", "1", 1);
    else unsetenv("DOSARC_STORED_NAMES");
    fs::remove_all(s.Path("out"));
    fs::create_directories(s.Path("out"));
    RunResult r = RunArchiver("PKUNZIP.EXE", ExtractArgs(kDialects[2], s, {c.member}), s, s.Path("out"));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    std::set<std::string> landed = FilesUnder(s.Path("out"));
    if (c.exitCode == 0) {
      EXPECT_EQ(landed, std::set<std::string>({"in.txt"}));
      EXPECT_TRUE(fs::is_symlink(s.Path("out/in.txt")));
      EXPECT_EQ(fs::read_symlink(s.Path("out/in.txt")).string(), "f.txt");
    } else {
      EXPECT_TRUE(landed.empty());
    }
  }
  unsetenv("DOSARC_STORED_NAMES");
}

// LZH names from DOS and from Japan (raw CP437 or Shift-JIS bytes, no word of which in the
// header) and from Linux (UTF-8) are read in their code page: they list under the aliases of
// their real names and extract under those names.
TEST(DosarcLzh, NamesAreReadInTheirArchivesCodePage) {
  struct Case {
    const char* label;
    std::vector<std::string> stored;
    std::vector<std::string> names;  // the same names in UTF-8
  };
  // The last case has the byte form of Shift-JIS, but the pair 85 40 stands for no character in
  // CP932, so the name is expected as CP437: 83 is â, 85 is à, and 65 and 40 are plain e and @.
  const Case cases[] = {
      {"CP437", {"M\x9aLLER.TXT", "\x84RGER.TXT", "plain.txt"}, {"MÜLLER.TXT", "äRGER.TXT", "plain.txt"}},
      {"Shift-JIS kana", {"\x83\x65\x83\x58\x83\x67.TXT"}, {"テスト.TXT"}},
      {"Shift-JIS kanji", {"\x8e\x91\x97\xbf.TXT"}, {"資料.TXT"}},
      {"UTF-8", {"Grüße.txt"}, {"Grüße.txt"}},
      {"Shift-JIS form, not in CP932", {"\x83\x65\x85\x40.TXT"}, {"âeà@.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch s;
    std::vector<fixtures::LzhMember> members;
    // Each member's data carries its index, so the check after extraction shows that each name
    // received its own contents.
    for (std::size_t i = 0; i < c.stored.size(); ++i) members.push_back({c.stored[i], "data " + std::to_string(i) + "\n"});
    ASSERT_TRUE(fixtures::WriteLzhArchive(s.Path("A.LZH"), members));
    RunResult listed = RunArchiver("LHA.EXE", {"v", "D:\\A.LZH"}, s);
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    auto entries = ParseListing(kLzh, listed.output);
    ASSERT_TRUE(entries) << listed.output;
    std::vector<std::string> shown, expected;
    for (const ListedEntry& e : *entries) shown.push_back(e.name);
    for (const auto& [host, alias] : names83::AliasDirectory(c.names)) expected.push_back(alias);
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << listed.output;

    fs::create_directories(s.Path("out"));
    // Members are asked for by their aliases, but the files are looked for under the full UTF-8
    // names.
    RunResult r = RunArchiver("LHA.EXE", ExtractArgs(kDialects[1], s, expected), s, s.Path("out"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(ReadFile(s.Path("out/" + c.names[i])), "data " + std::to_string(i) + "\n") << c.names[i];
  }
}

// Members of the methods libarchive lacks (LHarc 1.x's -lh1-, PKZIP 1.x's Shrink) list and
// extract through unar, beside stored members that libarchive extracts in the same run.
TEST(Dosarc, MethodsOfTheDosYearsExtract) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + " of an old archive\n";
  struct Case {
    const char* program;
    const char* archive;
  };
  for (const Case& c : {Case{"LHA.EXE", "OLD.LZH"}, Case{"PKUNZIP.EXE", "OLD.ZIP"}}) {
    SCOPED_TRACE(c.archive);
    Scratch s;
    bool lzh = std::string(c.program) == "LHA.EXE";
    if (lzh) {
      ASSERT_TRUE(fixtures::WriteLzhArchive(s.Path(c.archive), {{"stored.txt", "as it is\n"},
                                                                 {"packed.txt", text, fixtures::LzhMethod::Lh1}}));
    } else {
      ASSERT_TRUE(fixtures::WriteZipArchive(s.Path(c.archive), {{"stored.txt", "as it is\n"},
                                                                {"packed.txt", text, fixtures::ZipMethod::Shrink}}));
    }
    const Dialect& d = kDialects[lzh ? 1 : 2];
    RunResult listed = RunArchiver(c.program, {d.row->listOption, std::string("D:\\") + c.archive}, s);
    auto entries = ParseListing(*d.row, listed.output);
    ASSERT_TRUE(entries && entries->size() == 2) << listed.output;
    EXPECT_EQ((*entries)[1].name, "PACKED.TXT");
    EXPECT_EQ((*entries)[1].length, text.size());

    fs::create_directories(s.Path("out"));
    // Built here because ExtractArgs assumes an archive called A. The list names the packed member
    // first, the reverse of the archive's order.
    std::vector<std::string> args = Split(d.extractArgs);
    args.push_back(std::string("D:\\") + c.archive);
    WriteFile(s.Path("LIST.TXT"), "PACKED.TXT\nSTORED.TXT\n");
    args.push_back("@D:\\LIST.TXT");
    RunResult r = RunArchiver(c.program, args, s, s.Path("out"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadFile(s.Path("out/packed.txt")), text);
    EXPECT_EQ(ReadFile(s.Path("out/stored.txt")), "as it is\n");
    // No stamp is passed to the writers above, so this is the one they use by default.
    EXPECT_EQ(Modified(s.Path("out/packed.txt")), LocalTime(1994, 3, 12, 14, 5, 22));
    EXPECT_EQ(FilesUnder(s.Path("out")), std::set<std::string>({"packed.txt", "stored.txt"}));
  }
}

// A member of a method libarchive lacks is found in unar's listing by its stored name, not by
// its number or length alone: with the central directory in another order than the members
// (unar numbers by the one, libarchive by the other), the stored member of the same length
// stands at the shrunk member's number in unar's listing.
TEST(DosarcZip, AnOldMethodMemberIsFoundInUnarsListingByItsName) {
  Scratch s;
  ASSERT_TRUE(fixtures::WriteZipArchive(s.Path("A.ZIP"),
                                        {{"stored.txt", "stored bytes\n"},
                                         {"shrunk.txt", "shrunk bytes\n", fixtures::ZipMethod::Shrink}},
                                        {.reversedCentralDirectory = true}));
  fs::create_directories(s.Path("out"));
  RunResult r = RunArchiver("PKUNZIP.EXE", ExtractArgs(kDialects[2], s, {"SHRUNK.TXT", "STORED.TXT"}), s, s.Path("out"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(s.Path("out/shrunk.txt")), "shrunk bytes\n");
  EXPECT_EQ(ReadFile(s.Path("out/stored.txt")), "stored bytes\n");
  EXPECT_EQ(FilesUnder(s.Path("out")), std::set<std::string>({"shrunk.txt", "stored.txt"}));
}

// A ZIP whose central directory is lost (a cut download) has no headers libarchive reads;
// unar reads the local headers, so the whole archive is listed and extracted by unar.
TEST(DosarcZip, AnArchiveLibarchiveCannotReadGoesWholeToUnar) {
  Scratch s;
  ASSERT_TRUE(fixtures::WriteZipArchive(s.Path("A.ZIP"), {{"one.txt", "first\n"},
                                                          {"two.txt", "second\n", fixtures::ZipMethod::Shrink}}));
  std::string bytes = ReadFile(s.Path("A.ZIP"));
  // The four bytes sought open the first central directory record; cutting there keeps the local
  // headers and the data of both members.
  WriteFile(s.Path("A.ZIP"), bytes.substr(0, bytes.find("PK\x01\x02")));
  RunResult listed = RunArchiver("PKUNZIP.EXE", {"-v", "D:\\A.ZIP"}, s);
  auto entries = ParseListing(kZip, listed.output);
  ASSERT_TRUE(entries && entries->size() == 2) << listed.output;
  EXPECT_EQ((*entries)[1].words.at(1), "Shrink") << listed.output;
  fs::create_directories(s.Path("out"));
  RunResult r = RunArchiver("PKUNZIP.EXE", ExtractArgs(kDialects[2], s, {"ONE.TXT", "TWO.TXT"}), s, s.Path("out"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(s.Path("out/one.txt")), "first\n");
  EXPECT_EQ(ReadFile(s.Path("out/two.txt")), "second\n");
}

// A small tmpfs mounted for one test, unmounted afterwards; mounting needs root.
class SmallDisk {
 public:
  // A failed mount is kept as a flag, not reported as a test failure, so the caller can skip on
  // hosts without the rights. The path is created first because mount needs an existing directory.
  SmallDisk(const std::string& path, const char* size) : path_(path) {
    fs::create_directories(path);
    mounted_ = RunTool({"mount", "-t", "tmpfs", "-o", std::string("size=") + size, "tmpfs", path}, "/");
  }
  // Unmounts only what was mounted. The object has to be destroyed before the Scratch that holds
  // its path, so it is declared after it; otherwise the tree would be removed with the disk still
  // mounted in it.
  ~SmallDisk() {
    if (mounted_) RunTool({"umount", path_}, "/");
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// A member that does not fit the destination's disk (declared too long, by libarchive or
// through unar; one expanding past what it declares is stopped there first) stops with a
// message that says so, and no partial file is left; a member that fits still lands.
TEST(Dosarc, AFullDiskStopsWithAMessageAndKeepsNothing) {
  Scratch s;
  SmallDisk disk(s.Path("small"), "4k");
  if (!disk.mounted()) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED("cannot mount a 4 KB tmpfs here: the full-disk case is untested");
  std::string zeros(1 << 20, '\0');
  WriteFile(s.Path("src/zeros.bin"), zeros);
  ASSERT_TRUE(RunTool({"zip", "-q", "-X", s.Path("BIG.ZIP"), "zeros.bin"}, s.Path("src")));
  // The same archive declaring 1000 bytes in both headers: it expands past that.
  std::string bytes = ReadFile(s.Path("BIG.ZIP"));
  for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
    std::size_t at = bytes.find(signature) + (signature[2] == '\x03' ? 22 : 24);
    bytes.replace(at, 4, std::string("\xe8\x03\0\0", 4));
  }
  WriteFile(s.Path("LIE.ZIP"), bytes);
  ASSERT_TRUE(fixtures::WriteZipArchive(s.Path("OLD.ZIP"), {{"zeros.bin", std::string(7000, 'z'), fixtures::ZipMethod::Shrink},
                                                            {"small.txt", "fits\n"}}));
  struct Case {
    const char* archive;
    const char* member;
    const char* message;
  };
  const Case cases[] = {{"BIG.ZIP", "ZEROS.BIN", "bytes do not fit on the disk of D:\\SMALL,"},
                        {"LIE.ZIP", "ZEROS.BIN", "holds more than the 1000 bytes its header declares"},
                        {"OLD.ZIP", "ZEROS.BIN", "bytes do not fit on the disk of D:\\SMALL,"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    WriteFile(s.Path("LIST.TXT"), std::string(c.member) + "\n");
    RunResult r = RunArchiver("PKUNZIP.EXE", {"-e", "-o", std::string("D:\\") + c.archive, "@D:\\LIST.TXT"}, s,
                              s.Path("small"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_TRUE(FilesUnder(s.Path("small")).empty());
  }
  WriteFile(s.Path("LIST.TXT"), "SMALL.TXT\n");
  RunResult r = RunArchiver("PKUNZIP.EXE", {"-e", "-o", "D:\\OLD.ZIP", "@D:\\LIST.TXT"}, s, s.Path("small"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(FilesUnder(s.Path("small")), std::set<std::string>({"small.txt"}));
}

// The bytes of a ZIP with the uncompressed size of its first member, in the local and the
// central header, set to `declared`.
std::string WithDeclaredSize(std::string bytes, std::uint32_t declared) {
  for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
    std::size_t at = bytes.find(signature) + (signature[2] == '\x03' ? 22 : 24);
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((declared >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// A member whose headers declare fewer bytes than it holds is stopped at the declared size,
// whether libarchive decodes it or unar does (into its scratch directory, here a disk of
// 4 KB when one can be mounted, which the 7,000 bytes of the member would overflow: unar
// unpacks what the header declares, then finds the check value wrong or, now and then,
// crashes), with a message that says so, and nothing of it is kept anywhere.
TEST(Dosarc, AMemberHoldingMoreThanItDeclaresIsStoppedThere) {
  Scratch s;
  WriteFile(s.Path("src/zeros.bin"), std::string(4 << 20, '\0'));
  ASSERT_TRUE(RunTool({"zip", "-q", "-X", s.Path("BIG.ZIP"), "zeros.bin"}, s.Path("src")));
  WriteFile(s.Path("LIE.ZIP"), WithDeclaredSize(ReadFile(s.Path("BIG.ZIP")), 1000));
  ASSERT_TRUE(fixtures::WriteZipArchive(s.Path("OLD.ZIP"), {{"zeros.bin", std::string(7000, 'z'), fixtures::ZipMethod::Shrink},
                                                            {"small.txt", "fits\n"}}));
  WriteFile(s.Path("OLDLIE.ZIP"), WithDeclaredSize(ReadFile(s.Path("OLD.ZIP")), 1000));
  SmallDisk scratchDisk(s.Path("tmp"), "4k");
  const char* previousTmp = std::getenv("TMPDIR");
  std::string savedTmp = previousTmp ? previousTmp : "";
  setenv("TMPDIR", s.Path("tmp").c_str(), 1);
  fs::create_directories(s.Path("out"));
  WriteFile(s.Path("LIST.TXT"), "ZEROS.BIN\n");
  struct Case {
    const char* archive;
    std::vector<std::string> messages;  // one of them
  } cases[] = {{"LIE.ZIP", {"ZEROS.BIN: holds more than the 1000 bytes its header declares"}},
               {"OLDLIE.ZIP",
                {"ZEROS.BIN: its data do not match its header",
                 "ZEROS.BIN: the member cannot be unpacked (unar ended by a signal)"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    RunResult r = RunArchiver("PKUNZIP.EXE", {"-e", "-o", std::string("D:\\") + c.archive, "@D:\\LIST.TXT"}, s,
                              s.Path("out"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    bool said = false;
    for (const std::string& message : c.messages) said = said || r.output.find(message) != std::string::npos;
    EXPECT_TRUE(said) << r.output;
    EXPECT_TRUE(FilesUnder(s.Path("out")).empty());
    EXPECT_TRUE(FilesUnder(s.Path("tmp")).empty());
  }
  if (previousTmp) setenv("TMPDIR", savedTmp.c_str(), 1);
  else unsetenv("TMPDIR");
}

// Stopped by a signal while a big member is being written (by libarchive, or by unar into its
// scratch directory), the archiver exits with 4 and a message, and leaves nothing: neither part
// of the member nor unar's scratch directory.
TEST(Dosarc, AStopRequestLeavesNoPartialFile) {
  Scratch s;
  // Large enough that the signal can arrive while the member is still being written; zeros and -1
  // keep the packing quick.
  std::string big(std::size_t(96) << 20, '\0');
  WriteFile(s.Path("src/big.bin"), big);
  ASSERT_TRUE(RunTool({"zip", "-q", "-1", "-X", s.Path("BIG.ZIP"), "big.bin"}, s.Path("src")));
  fs::remove_all(s.Path("src"));
  big.resize(std::size_t(24) << 20);  // the ZOO writer's check sum is slow
  ASSERT_TRUE(fixtures::WriteZooArchive(s.Path("BIG.ZOO"), {{"big.bin", big, {}}}));
  big.clear();
  fs::create_directories(s.Path("out"));
  fs::create_directories(s.Path("tmp"));
  WriteFile(s.Path("LIST.TXT"), "BIG.BIN\n");
  const char* previousTmp = std::getenv("TMPDIR");
  // Copied, since setenv may invalidate the pointer getenv returned; previousTmp itself serves
  // later just as a mark that the variable was set.
  std::string savedTmp = previousTmp ? previousTmp : "";
  setenv("TMPDIR", s.Path("tmp").c_str(), 1);  // unar's scratch directory, where the test sees it

  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* watched;  // where the member's bytes appear while it is written
    int signal;
  };
  const Case cases[] = {
      {"PKUNZIP.EXE", {"-e", "-o", "D:\\BIG.ZIP", "@D:\\LIST.TXT"}, "out", SIGTERM},
      {"PKUNZIP.EXE", {"-e", "-o", "D:\\BIG.ZIP", "@D:\\LIST.TXT"}, "out", SIGINT},
      {"ZOO.EXE", {"x:OS", "D:\\BIG.ZOO", "BIG.BIN"}, "tmp", SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + std::string(" ") + std::to_string(c.signal));
    bool sawPart = false;
    RunResult r = RunArchiverWatched(c.program, c.args, s, s.Path("out"), [&](int pid) {
      // Polls about once a millisecond, up to 5000 times, until a file with bytes in it shows. The
      // callback runs before the child is waited for, so the writing goes on meanwhile.
      for (int i = 0; i < 5000 && !sawPart; ++i) {
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(s.Path(c.watched), ec))
          if (e.is_regular_file(ec) && e.file_size(ec) > 0) sawPart = true;
        if (!sawPart) usleep(1000);
      }
      // Sent even if nothing was seen; the assertion below then reports that the moment was
      // missed.
      kill(pid, c.signal);
    });
    // Without this an archiver that stopped before it wrote anything would pass the
    // empty-directory checks.
    ASSERT_TRUE(sawPart) << "the member was never being written";
    EXPECT_EQ(r.exitCode, 4) << r.output;
    EXPECT_NE(r.output.find("stopped"), std::string::npos) << r.output;
    EXPECT_TRUE(FilesUnder(s.Path("out")).empty());
    EXPECT_TRUE(FilesUnder(s.Path("tmp")).empty());
  }
  if (previousTmp) setenv("TMPDIR", savedTmp.c_str(), 1);
  else unsetenv("TMPDIR");
}

// The dialect follows the name the program was started under, ignoring case and extension.
TEST(Dosarc, DialectFollowsTheProgramName) {
  struct Case {
    const char* argv0;
    int exitCode;
    const char* headingStart;
  };
  // The same program file runs in each case; only its argv[0] changes. Case, path and extension
  // are ignored, but the rest has to match in full: ZOOM is not ZOO. An unknown name exits with 2,
  // and the null heading means no heading is looked for.
  const Case cases[] = {{"ZOO.EXE", 0, "Length    CF"}, {"zoo", 0, "Length    CF"}, {"/opt/dos/Zoo.Exe", 0, "Length    CF"},
                        {"dosarc", 2, nullptr}, {"ZOOM.EXE", 2, nullptr}};
  Scratch s;
  ASSERT_TRUE(fixtures::WriteZooArchive(s.Path("A.ZOO"), {{"a.txt", "a\n", {}}}));
  for (const Case& c : cases) {
    RunResult r = RunArchiver("PKUNZIP.EXE", {"l", "D:\\A.ZOO"}, s, "", c.argv0);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.argv0 << "\n" << r.output;
    if (c.headingStart) {
      EXPECT_NE(r.output.find(c.headingStart), std::string::npos) << c.argv0 << "\n" << r.output;
    }
  }
}

// Exit code 2 stands for a command line or list file that can't be used, 3 for an archive that
// can't be opened. D:\A.ZIP doesn't exist either, but its case expects 2: the missing list file is
// noticed first. Each failure also has to print something.
TEST(Dosarc, WrongCommandLinesAndMissingArchivesFail) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int exitCode;
  };
  Scratch s;
  ASSERT_TRUE(fixtures::WriteZooArchive(s.Path("A.ZOO"), {{"a.txt", "a\n", {}}}));
  const Case cases[] = {
      {"ZOO.EXE", {}, 2},
      {"ZOO.EXE", {"v", "D:\\A.ZOO"}, 2},
      {"ZOO.EXE", {"x:OS", "D:\\A.ZOO"}, 2},         // no member named
      {"PKUNZIP.EXE", {"-e", "-o", "D:\\A.ZIP"}, 2},  // no list file
      {"PKUNZIP.EXE", {"-v", "D:\\NONE.ZIP"}, 3},
      {"LHA.EXE", {"v", "D:\\"}, 3},                  // a directory
      {"PKUNPAK.EXE", {"-r", "D:\\A.ZOO", "@D:\\NOLIST.TXT"}, 2},
  };
  for (const Case& c : cases) {
    RunResult r = RunArchiver(c.program, c.args, s);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.program << " " << (c.args.empty() ? "" : c.args[0]) << "\n" << r.output;
    EXPECT_FALSE(r.output.empty());
  }
}

}  // namespace
}  // namespace archivers_test
