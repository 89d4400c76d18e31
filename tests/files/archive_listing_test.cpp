// Archives as directories through the stand-in archivers: levels and folded subdirectories,
// dates of every dialect, members (also of an archive inside an archive), corrupt archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/lzh_writer.h"
#include "../support/zip_writer.h"
#include "../support/zoo_writer.h"
#include "dirmodel/file_dir.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "files/archive_file.h"
#include "listings/archive_listing.h"
#include "listings/list_directory.h"
#include "foundation/block_heap.h"
#include "tests/support/child_process.h"
#include "tests/support/mount_fallback.h"
#include "files/line_cursor.h"
#include "files/local_file.h"
#include "files/open_file.h"
#include "files/run_program.h"
#include "files/temp_file.h"
#include "files_fixture.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"
#include "platform/names83/names83.h"

namespace {

class ArchiveTest : public FilesTest {
 protected:
  // Runs a shell command in the test's drive directory.
  void Shell(const std::string& command) {
    std::string full = "cd '" + root_ + "' && " + command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(full.c_str()), 0) << command;
  }
  // The entries of a listed level as "NAME attr size yyyy-mm-dd hh:mm", or "<unreadable>",
  // read through ListDirectory and the program's archive-type table.
  std::vector<std::string> Level(const std::string& path) {
    Ref<Item> level(ListDirectory(ParsePath(path), 0, "*.*"));
    if (IsEmptyItem(level.get())) return {"<unreadable>"};
    std::vector<std::string> out;
    ForEachItem(static_cast<Collection*>(level.get()), [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      auto* version = static_cast<Version*>(ItemAt(entry->versions, 0));
      char text[96];
      std::snprintf(text, sizeof text, "%s %d %lld %04d-%02d-%02d %02d:%02d", entry->name,
                    entry->attributes, static_cast<long long>(version->size),
                    (version->stamp.date >> 9) + 1980, (version->stamp.date >> 5) & 15,
                    version->stamp.date & 31, version->stamp.time >> 11,
                    (version->stamp.time >> 5) & 63);
      out.push_back(text);
    });
    return out;
  }
  std::string Contents(const std::string& path) {
    Ref<PathName> p(ParsePath(path));
    Ref<OpenFile> file(OpenPathFile(p.get()));
    if (!file) return "<none>";
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
    std::string text;
    char line[256];
    for (; cursor->Current() != nullptr; cursor->Forward(1)) {
      ReadLine(cursor.get(), line, sizeof line);
      text += line;
    }
    return text;
  }
};

TEST_F(ArchiveTest, ZipSubdirectoryFoldsAndListsItsOwnLevel) {
  MakeDir("SUB");
  MakeFile("SUB/A.TXT", "alpha\n");
  MakeFile("SUB/B.TXT", "beta beta\n");
  MakeFile("TOP.TXT", "top\n");
  Shell("touch -d '2024-05-06 10:20:00' SUB/A.TXT SUB/B.TXT TOP.TXT && chmod a-w TOP.TXT && "
        "zip -q T.ZIP SUB/A.TXT SUB/B.TXT TOP.TXT");
  EXPECT_EQ(Level("D:\\T.ZIP"), (std::vector<std::string>{"SUB 16 0 1980-00-00 00:00",
                                                          "TOP.TXT 1 4 2024-05-06 10:20"}));
  EXPECT_EQ(Level("D:\\T.ZIP\\SUB"),
            (std::vector<std::string>{"A.TXT 0 6 2024-05-06 10:20", "B.TXT 0 10 2024-05-06 10:20"}));
  EXPECT_EQ(Level("D:\\T.ZIP\\NONE"), (std::vector<std::string>{"<unreadable>"}));
  EXPECT_EQ(Contents("D:\\T.ZIP\\SUB\\B.TXT"), "beta beta\n");
  // Progress only: one run lists the archive (the other levels reuse its listing), one
  // extracts B.TXT.
  ASSERT_EQ(log_.entries.size(), 2u);
  for (const auto& e : log_.entries) EXPECT_EQ(e.question, -1) << e.text;
  EXPECT_EQ(log_.entries[0].text.rfind("Running:\nPKUNZIP.EXE -v ", 0), 0u) << log_.entries[0].text;
  EXPECT_EQ(log_.entries[1].text.rfind("Running:\nPKUNZIP.EXE -e -o ", 0), 0u) << log_.entries[1].text;
}

// A file and an archive written again within the same two-second step of the DOS stamp, at
// the same size, are read again: the cached open file, the archive's listing and its
// extracted members go with the file they were read from, not with its size and DOS stamp.
TEST_F(ArchiveTest, RewrittenInTheSameStampStepIsReadAgain) {
  MakeFile("A.TXT", "first\n");
  MakeFile("ONE.TXT", "alpha\n");
  Shell("touch -d '2024-05-06 10:20:00' A.TXT ONE.TXT && zip -q T.ZIP ONE.TXT && "
        "touch -d '2024-05-06 10:20:00' T.ZIP");
  EXPECT_EQ(Contents("D:\\A.TXT"), "first\n");
  EXPECT_EQ(Level("D:\\T.ZIP"), (std::vector<std::string>{"ONE.TXT 0 6 2024-05-06 10:20"}));
  EXPECT_EQ(Contents("D:\\T.ZIP\\ONE.TXT"), "alpha\n");

  // Rewritten one second later: the same DOS stamp (10:20:00) and the same sizes.
  MakeFile("A.TXT", "other\n");
  MakeFile("ONE.TXT", "omega\n");
  Shell("rm T.ZIP && touch -d '2024-05-06 10:20:00' ONE.TXT && zip -q T.ZIP ONE.TXT && "
        "touch -d '2024-05-06 10:20:01' A.TXT T.ZIP");
  EXPECT_EQ(Contents("D:\\A.TXT"), "other\n");
  EXPECT_EQ(Contents("D:\\T.ZIP\\ONE.TXT"), "omega\n");

  // Another member of the same length, and the archive's time set back: only the inode's
  // change time tells.
  MakeFile("TWO.TXT", "omega\n");
  Shell("cp -p T.ZIP OLD.ZIP && rm T.ZIP && touch -d '2024-05-06 10:20:00' TWO.TXT && "
        "zip -q T.ZIP TWO.TXT && touch -r OLD.ZIP T.ZIP");
  EXPECT_EQ(Level("D:\\T.ZIP"), (std::vector<std::string>{"TWO.TXT 0 6 2024-05-06 10:20"}));
}

// Asked for stored names, the archivers end each entry with its stored name; the listing's
// words parse as before, and each member is its stored name (blanks, case twins, UTF-8), with
// the alias the same tree on disk shows: a tree and its archived copy pair by host name.
TEST_F(ArchiveTest, MembersCarryTheirStoredNamesAndTheDisksAliases) {
  MakeDir("T");
  MakeDir("T/My Documents");
  MakeFile("T/My Documents/in  two blanks.txt", "in\n");
  MakeFile("T/foo.c", "lower\n");
  MakeFile("T/Foo.c", "upper\n");
  // The disk's own rows: (alias, host name) of each level.
  auto rows = [&](const std::string& path) {
    std::vector<std::string> out;
    Ref<Item> level(ListDirectory(ParsePath(path), 0, "*.*"));
    if (IsEmptyItem(level.get())) return std::vector<std::string>{"<unreadable>"};
    ForEachItem(static_cast<Collection*>(level.get()), [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      out.push_back(std::string(entry->name) + " " + EntryHost(entry) +
                    ((entry->form & NameEntry::kHostUnknown) != 0 ? " (alias only)" : ""));
    });
    return out;
  };
  const std::string documents = names83::Alias("My Documents");
  // LZH names are read in the code pages of its own (lzh_code_page.h): UTF-8 names only in ZIP.
  for (const char* archive : {"T.LZH", "T.ZIP"}) {
    SCOPED_TRACE(archive);
    if (archive[2] == 'Z') MakeFile("T/r\xC3\xA9sum\xC3\xA9.txt", "cv\n");
    const std::vector<std::string> top = rows("D:\\T");
    const std::vector<std::string> inner = rows("D:\\T\\" + documents);
    ASSERT_EQ(top.size(), archive[2] == 'Z' ? 4u : 3u);
    Shell(std::string("cd T && ") + (archive[2] == 'Z' ? "zip -qr ../T.ZIP ." : "lha aq ../T.LZH *"));
    EXPECT_EQ(rows(std::string("D:\\") + archive), top);
    EXPECT_EQ(rows(std::string("D:\\") + archive + "\\" + documents), inner);
  }
}

TEST_F(ArchiveTest, TheListingIsMadeOnceAndRemadeWhenTheArchiveChanges) {
  MakeFile("A.TXT", "a\n");
  Shell("zip -q L.ZIP A.TXT");
  Ref<PathName> zip(ParsePath("D:\\L.ZIP"));
  Ref<LocalFile> first(ArchiveFile(zip.get()));
  Ref<LocalFile> second(ArchiveFile(zip.get()));
  EXPECT_EQ(first.get(), second.get());
  MakeFile("B.TXT", "bb\n");
  Shell("touch -d '2001-01-01' L.ZIP && zip -q L.ZIP B.TXT");
  EXPECT_EQ(Level("D:\\L.ZIP").size(), 2u);
}

// Levels are answered from one parse of an archive's listing: each archive's levels come from
// its own listing, and a changed archive's levels from its new one.
TEST_F(ArchiveTest, EveryLevelComesFromItsArchivesCurrentListing) {
  MakeDir("SUB");
  MakeFile("SUB/X.TXT", "x\n");
  MakeFile("SUB/Y.TXT", "yy\n");
  MakeFile("SUB/Z.TXT", "zzz\n");
  Shell("touch -d '2020-01-02 03:04' SUB/*.TXT && zip -q -X A.ZIP SUB/X.TXT && zip -q -X B.ZIP SUB/Y.TXT");
  const std::vector<std::string> x{"X.TXT 0 2 2020-01-02 03:04"};
  const std::vector<std::string> y{"Y.TXT 0 3 2020-01-02 03:04"};
  EXPECT_EQ(Level("D:\\A.ZIP\\SUB"), x);
  EXPECT_EQ(Level("D:\\B.ZIP\\SUB"), y);
  EXPECT_EQ(Level("D:\\A.ZIP\\SUB"), x);
  EXPECT_EQ(Level("D:\\A.ZIP"), (std::vector<std::string>{"SUB 16 0 1980-00-00 00:00"}));
  Shell("zip -q -X A.ZIP SUB/Z.TXT && touch -d '2021-01-01' A.ZIP");
  EXPECT_EQ(Level("D:\\A.ZIP\\SUB"),
            (std::vector<std::string>{"X.TXT 0 2 2020-01-02 03:04", "Z.TXT 0 4 2020-01-02 03:04"}));
  EXPECT_EQ(Level("D:\\B.ZIP\\SUB"), y);
}

TEST_F(ArchiveTest, InvalidatingADirectoryRereadsTheArchivesBelowIt) {
  // Told that the directory changed, the model lists the archive again, though the archive
  // is the file it was; an archive rewritten at the same size and time stamp is listed again
  // without being told (RewrittenInTheSameStampStepIsReadAgain).
  auto listings = [this] {
    int n = 0;
    for (const auto& e : log_.entries) n += e.text.rfind("Running:\nPKUNZIP.EXE -v ", 0) == 0;
    return n;
  };
  MakeFile("A.TXT", "aaaa");
  MakeFile("B.TXT", "bbbb");
  Shell("touch -d '2001-02-03 04:05' A.TXT B.TXT && zip -q -X S.ZIP A.TXT && touch -d '2002-01-01' S.ZIP");
  ASSERT_EQ(Level("D:\\S.ZIP").size(), 1u);
  EXPECT_EQ(Level("D:\\S.ZIP")[0].rfind("A.TXT ", 0), 0u);
  EXPECT_EQ(listings(), 1);  // the second look used the listing of the first
  Ref<PathName> drive(ParsePath("D:\\"));
  InvalidateUnder(drive.get());
  EXPECT_EQ(Level("D:\\S.ZIP")[0].rfind("A.TXT ", 0), 0u);
  EXPECT_EQ(listings(), 2);
  Shell("rm S.ZIP && zip -q -X S.ZIP B.TXT && touch -d '2002-01-01' S.ZIP");
  EXPECT_EQ(Level("D:\\S.ZIP")[0].rfind("B.TXT ", 0), 0u);
}

TEST_F(ArchiveTest, DatesOfZooAndLzhListings) {
  ASSERT_TRUE(fixtures::WriteZooArchive(Host("Z.ZOO"), {{"a.txt", "alpha\n", {1994, 3, 12, 14, 5, 22}},
                                                      {"b.txt", "b\n", {2024, 7, 1, 9, 8, 0}}}));
  EXPECT_EQ(Level("D:\\Z.ZOO"), (std::vector<std::string>{"A.TXT 0 6 1994-03-12 14:05",
                                                          "B.TXT 0 2 2024-07-01 09:08"}));
  MakeFile("C.TXT", "gamma\n");
  Shell("touch -d '1994-03-12 14:05:00' C.TXT && lha aq H.LZH C.TXT");
  EXPECT_EQ(Level("D:\\H.LZH"), (std::vector<std::string>{"C.TXT 0 6 1994-03-12 14:05"}));
  EXPECT_EQ(Contents("D:\\Z.ZOO\\A.TXT"), "alpha\n");  // ZOO takes the name on its command line
}

TEST_F(ArchiveTest, MemberOfAnArchiveInsideAnArchive) {
  MakeFile("X.TXT", "deep inside\n");
  Shell("zip -q INNER.ZIP X.TXT && zip -q OUTER.ZIP INNER.ZIP && rm INNER.ZIP X.TXT");
  EXPECT_EQ(Level("D:\\OUTER.ZIP\\INNER.ZIP").size(), 1u);
  EXPECT_EQ(Contents("D:\\OUTER.ZIP\\INNER.ZIP\\X.TXT"), "deep inside\n");
}

struct BrowserCall {
  std::string title;
  std::string output;
  int calls = 0;
} browserCall;

int RecordBrowser(const char* path, const char* title, const char*) {
  browserCall.title = title;
  Ref<OpenFile> file(OpenLocalPath(path));
  if (file) {
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
    char line[256];
    for (; cursor->Current() != nullptr; cursor->Forward(1)) {
      ReadLine(cursor.get(), line, sizeof line);
      browserCall.output += line;
    }
  }
  ++browserCall.calls;
  return 0;
}

TEST_F(ArchiveTest, CorruptZipShowsTheArchiversMessageAndIsUnreadable) {
  MakeFile("BAD.ZIP", "this is not a zip archive at all\n");
  CapturedOutputBrowser previous = SetCapturedOutputBrowser(RecordBrowser);
  browserCall = {};
  EXPECT_EQ(Level("D:\\BAD.ZIP"), (std::vector<std::string>{"<unreadable>"}));
  SetCapturedOutputBrowser(previous);
  EXPECT_EQ(browserCall.calls, 1);
  EXPECT_EQ(browserCall.title, "Error returned from program.");
  EXPECT_FALSE(browserCall.output.empty());
}

// The temporary directory on a small disk of its own for one test (a tmpfs; mounting needs
// root), made again there and put back afterwards.
class SmallTemporaryDisk {
 public:
  SmallTemporaryDisk(const std::string& path, const char* size) : path_(path) {
    std::string mount = "mkdir -p '" + path + "' && mount -t tmpfs -o size=" + size + " tmpfs '" + path + "' 2>/dev/null";
    mounted_ = std::system(mount.c_str()) == 0;
    if (!mounted_) return;
    const char* old = std::getenv("TMPDIR");
    hadTmpdir_ = old != nullptr;
    if (old) oldTmpdir_ = old;
    MoveTemporaryDirectory(path.c_str());
  }
  ~SmallTemporaryDisk() {
    if (!mounted_) return;
    MoveTemporaryDirectory(hadTmpdir_ ? oldTmpdir_.c_str() : nullptr);
    std::system(("umount '" + path_ + "'").c_str());
  }
  bool mounted() const { return mounted_; }
  // The files left in the temporary directory, extraction directories included.
  int FilesLeft() const {
    std::string count = "find '" + path_ + "' -type f | grep -v '/TMP[0-9]*\\.\\$\\$\\$$' | wc -l";
    FILE* p = popen(count.c_str(), "r");
    int n = -1;
    if (p && std::fscanf(p, "%d", &n) != 1) n = -1;
    if (p) pclose(p);
    return n;
  }

 private:
  static void MoveTemporaryDirectory(const char* tmpdir) {
    DrainCaches();
    dos::RemoveTemporaryDirectory();
    TheTempFilePackage().directoryMade = false;
    if (tmpdir) setenv("TMPDIR", tmpdir, 1);
    else unsetenv("TMPDIR");
  }
  std::string path_;
  bool mounted_ = false;
  bool hadTmpdir_ = false;
  std::string oldTmpdir_;
};

// A member bigger than the temporary directory's free room: the archiver's message says so
// in the error browser, the member does not open, and no part of it is left behind.
TEST_F(ArchiveTest, AMemberTooBigForTheTemporaryDiskSaysSoAndLeavesNothing) {
  Shell("head -c 2000000 /dev/zero > ZEROS.BIN && zip -q BIG.ZIP ZEROS.BIN && rm ZEROS.BIN");
  SmallTemporaryDisk disk(root_ + "-small", "256k");
  if (!disk.mounted()) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED("cannot mount a 256 KB tmpfs here: the full-disk case is untested");
  CapturedOutputBrowser previous = SetCapturedOutputBrowser(RecordBrowser);
  browserCall = {};
  EXPECT_EQ(Contents("D:\\BIG.ZIP\\ZEROS.BIN"), "<none>");
  SetCapturedOutputBrowser(previous);
  EXPECT_EQ(browserCall.calls, 1);
  EXPECT_EQ(browserCall.title, "Error returned from program.");
  EXPECT_NE(browserCall.output.find("2000000 bytes do not fit on the disk of C:\\TEVTMP.$$$\\"), std::string::npos)
      << browserCall.output;
  EXPECT_EQ(disk.FilesLeft(), 0);
}

TEST_F(ArchiveTest, MissingMemberIsReportedAndGivesNoFile) {
  MakeFile("A.TXT", "a\n");
  Shell("zip -q M.ZIP A.TXT");
  CapturedOutputBrowser previous = SetCapturedOutputBrowser(RecordBrowser);
  browserCall = {};
  EXPECT_EQ(Contents("D:\\M.ZIP\\NOPE.TXT"), "<none>");
  SetCapturedOutputBrowser(previous);
  EXPECT_EQ(browserCall.calls, 1);
}

}  // namespace

namespace {

// The four archive types built from files of the test's drive: by zip, lha and arc, and ZOO
// by the project's writer.
struct ArchiveKind {
  const char* extension;
  const char* tool;  // the command that adds the files named after it; null for ZOO
};
const ArchiveKind kKinds[] = {{"ARC", "arc a"}, {"LZH", "lha aq"}, {"ZIP", "zip -q"}, {"ZOO", nullptr}};
void PrintTo(const ArchiveKind& kind, std::ostream* out) { *out << kind.extension; }

class EachArchiveKind : public ArchiveTest, public ::testing::WithParamInterface<ArchiveKind> {
 protected:
  struct File {
    std::string name, data;
    fixtures::ZooStamp stamp{1994, 3, 12, 14, 5, 22};  // local time
  };
  // Makes D:\<base>.<ext> of `files` (made in the drive's root first) and returns its DOS path.
  std::string Build(const std::string& base, const std::vector<File>& files) {
    const ArchiveKind& kind = GetParam();
    std::string archive = base + "." + kind.extension;
    std::vector<fixtures::ZooMember> zoo;
    std::string names;
    for (const File& f : files) {
      MakeFile(f.name, f.data);
      char touch[96];
      std::snprintf(touch, sizeof touch, "touch -d '%04d-%02d-%02d %02d:%02d:%02d' '", f.stamp.year, f.stamp.month,
                    f.stamp.day, f.stamp.hour, f.stamp.minute, f.stamp.second);
      Shell(touch + f.name + "'");
      zoo.push_back({f.name, f.data, f.stamp});
      names += " '" + f.name + "'";
    }
    if (kind.tool == nullptr) {
      EXPECT_TRUE(fixtures::WriteZooArchive(Host(archive), zoo));
    } else {
      Shell(std::string(kind.tool) + " " + archive + names);
    }
    return "D:\\" + archive;
  }
};

INSTANTIATE_TEST_SUITE_P(Types, EachArchiveKind, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.extension); });

// a.txt and A.TXT in one archive list as A.TXT and an alias; each opens under its listed name
// with its own bytes (the member used to land under a name that showed differently).
TEST_P(EachArchiveKind, ClashingNamesOpenUnderTheirListedNames) {
  std::string archive = Build("C", {{"a.txt", "lower\n"}, {"A.TXT", "UPPER\n"}});
  std::vector<std::string> listed;
  for (const std::string& row : Level(archive)) listed.push_back(row.substr(0, row.find(' ')));
  std::vector<std::string> expected;
  for (const auto& [host, alias] : names83::AliasDirectory({"a.txt", "A.TXT"})) {
    expected.push_back(alias);
    EXPECT_EQ(Contents(archive + "\\" + alias), host == "a.txt" ? "lower\n" : "UPPER\n") << alias;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  EXPECT_NE(expected[0].find('~') + expected[1].find('~'), 2 * std::string::npos);
}

}  // namespace

namespace {

// A member 180 characters deep: each level lists its one subdirectory, and the member at the
// bottom opens (lines used to be cut at 159 characters, which made a bogus file of the cut).
TEST_P(EachArchiveKind, DeepMemberPathsListEveryLevel) {
  if (std::string(GetParam().extension) == "ARC") GTEST_SKIP() << "ARC keeps no directories";
  std::string dir;
  std::vector<std::string> levels;
  for (int i = 0; i < 20; ++i) {
    levels.push_back("LEVEL_" + std::to_string(10 + i));
    dir += (dir.empty() ? "" : "/") + levels.back();
    MakeDir(dir);
  }
  ASSERT_GT(dir.size(), 159u);
  std::string archive = Build("DEEP", {{dir + "/END.TXT", "bottom\n"}});
  std::string path = archive;
  for (const std::string& level : levels) {
    EXPECT_EQ(Level(path), (std::vector<std::string>{level + " 16 0 1980-00-00 00:00"})) << path;
    path += "\\" + level;
  }
  ASSERT_EQ(Level(path).size(), 1u);
  EXPECT_EQ(Level(path)[0].substr(0, 10), "END.TXT 0 ");
  EXPECT_EQ(Contents(path + "\\END.TXT"), "bottom\n");
}

}  // namespace

namespace {

// Two-digit years as the archivers print them: 80-99 are 1980-1999 and 00-79 are 2000-2079,
// read through each type's own date columns (ARC and ZIP month-day-year, LZH year-month-day,
// ZOO day, month name, year).
TEST_P(EachArchiveKind, TwoDigitYearsAtTheCenturyEdges) {
  std::string archive = Build("Y", {{"A79.TXT", "a", {2079, 12, 31, 23, 59, 58}},
                                    {"B80.TXT", "bb", {1980, 1, 1, 0, 0, 0}},
                                    {"C99.TXT", "ccc", {1999, 12, 31, 23, 58, 0}},
                                    {"D00.TXT", "dddd", {2000, 1, 2, 3, 4, 0}}});
  EXPECT_EQ(Level(archive), (std::vector<std::string>{"A79.TXT 0 1 2079-12-31 23:59", "B80.TXT 0 2 1980-01-01 00:00",
                                                      "C99.TXT 0 3 1999-12-31 23:58", "D00.TXT 0 4 2000-01-02 03:04"}));
}

}  // namespace

namespace {

// An archive with more members than the heap can hold is unreadable, and says why, instead
// of ending the program with a fatal heap error.
TEST_F(ArchiveTest, AListingTooLargeForTheHeapIsUnreadableNotFatal) {
  Shell("python3 -c \"import zipfile\nz = zipfile.ZipFile('BIG.ZIP', 'w')\n"
        "for i in range(30000): z.writestr('member number %d with a long name.txt' % i, '')\nz.close()\"");
  ChildResult r = RunInChild([&] {
    HeapPackage& heap = TheHeap();
    // What is used now, and 6 MB more: far less than 30,000 entries need.
    heap.SetLimit(heap.Limit() - heap.Room() + (std::size_t(6) << 20));
    Result why = Result::Done();
    Ref<Item> level(ListDirectory(ParsePath("D:\\BIG.ZIP"), 0, "*.*", 0, &why));
    std::printf("%s %s", IsEmptyItem(level.get()) ? "unreadable" : "listed",
                why.error == dos::kNotEnoughMemory ? "no-room" : "room");
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(r.standardOutput, "unreadable no-room");
}

// Members no level shows are told, once per archive and run, when the archive is first read:
// an LZH of nothing but unsafe names is not simply empty, and a ZIP says how many of its
// members hide behind a file of their folder's name.
TEST_F(ArchiveTest, MembersLeftOutOfTheListAreToldOnceWithWhy) {
  ASSERT_TRUE(fixtures::WriteLzhArchive(Host("U.LZH"), {{"../evil.txt", "x"}, {"/etc/abs.txt", "y"}}));
  ASSERT_TRUE(fixtures::WriteZipArchive(Host("H.ZIP"), {{"out", ""}, {"out/under.txt", "u"}, {"c:/drive.txt", "d"},
                                                        {"kept.txt", "k"}}));
  auto shown = [this] {
    std::vector<std::string> texts;
    for (const auto& e : log_.entries)
      if (e.question != -1) texts.push_back(e.text);
    log_.entries.clear();
    return texts;
  };
  EXPECT_EQ(Level("D:\\U.LZH"), std::vector<std::string>{});
  EXPECT_EQ(shown(), std::vector<std::string>{"D:\\U.LZH\nholds 2 members that are not listed:\n2 members whose "
                                              "names would leave the archive's tree (\"..\", a root or a drive)."});
  EXPECT_EQ(Level("D:\\U.LZH"), std::vector<std::string>{});
  EXPECT_EQ(shown(), std::vector<std::string>{});
  EXPECT_EQ(Level("D:\\H.ZIP").size(), 2u);
  EXPECT_EQ(shown(), std::vector<std::string>{"D:\\H.ZIP\nholds 2 members that are not listed:\n1 member whose name "
                                              "would leave the archive's tree (\"..\", a root or a drive)\n1 member "
                                              "hidden by a file or link of its folder's name."});
}

}  // namespace
