// Directory search: names, attribute masks, "." and "..", attribute bits, stamps, odd entries.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "dos_fixture.h"
#include "platform/names83/names83.h"
#include "tests/support/child_process.h"

namespace {

using DosFind = DosDriveTest;

std::vector<dos::FindRecord> List(const std::string& pattern, unsigned mask) {
  std::vector<dos::FindRecord> out;
  dos::FindData f;
  for (int r = dos::FindFirst(pattern, mask, f); r == 0; r = dos::FindNext(f)) out.push_back(f);
  return out;
}

std::vector<std::string> Names(const std::string& pattern, unsigned mask) {
  std::vector<std::string> out;
  for (const auto& r : List(pattern, mask)) out.push_back(r.name);
  return out;
}

TEST_F(DosFind, SameLongNameAliasesIdenticallyInTwoDirectories) {
  MakeDir("one");
  MakeDir("two");
  MakeFile("one/longfilename.txt");
  MakeFile("one/b");
  MakeFile("two/longfilename.txt");
  MakeFile("two/a long name");
  MakeFile("two/longfilename.txt.bak");
  auto one = Names("D:\\ONE\\*.TXT", 0);
  auto two = Names("D:\\TWO\\*.TXT", 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one, two);
  EXPECT_EQ(one[0], names83::Alias("longfilename.txt"));
}

TEST_F(DosFind, DotEntriesInSubdirectoriesOnly) {
  MakeDir("sub");
  MakeFile("sub/f");
  EXPECT_EQ(Names("D:\\SUB\\*.*", 22), (std::vector<std::string>{".", "..", "F"}));
  EXPECT_EQ(Names("D:\\SUB\\*.*", 0), (std::vector<std::string>{"F"}));
  EXPECT_EQ(Names("D:\\*.*", 22), (std::vector<std::string>{"SUB"}));
  EXPECT_EQ(Names("C:\\*.*", 22).front() != ".", true);
  // An empty subdirectory still holds its two dot entries.
  MakeDir("sub/empty");
  EXPECT_EQ(Names("D:\\SUB\\EMPTY\\*.*", 16), (std::vector<std::string>{".", ".."}));
}

TEST_F(DosFind, AttributeMasksAndBits) {
  MakeFile("plain.txt");
  MakeFile(".hidden");
  MakeDir("dir");
  MakeDir(".hdir");
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere", Host("dangling").c_str()), 0);
  ASSERT_EQ(symlink("dir", Host("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("plain.txt", Host("filelink").c_str()), 0);
  std::string hidden = names83::Alias(".hidden"), hdir = names83::Alias(".hdir");
  struct Case { unsigned mask; std::set<std::string> names; };
  const Case cases[] = {
      {0, {"PLAIN.TXT", "FILELINK"}},
      {2, {"PLAIN.TXT", "FILELINK", hidden}},
      {4, {"PLAIN.TXT", "FILELINK", "PIPE", "DANGLING"}},
      {16, {"PLAIN.TXT", "FILELINK", "DIR", "DIRLINK"}},
      {22, {"PLAIN.TXT", "FILELINK", hidden, "PIPE", "DANGLING", "DIR", "DIRLINK", hdir}},
  };
  for (const Case& c : cases) {
    auto names = Names("D:\\*.*", c.mask);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names) << "mask " << c.mask;
  }
  std::map<std::string, dos::FindRecord> byName;
  for (const auto& r : List("D:\\*.*", 22)) byName[r.name] = r;
  struct Bits { std::string name; unsigned attributes; bool link; };
  const Bits bits[] = {
      {"PLAIN.TXT", 32, false}, {hidden, 32 | 2, false}, {"DIR", 16, false}, {hdir, 16 | 2, false},
      {"PIPE", 4, false},       {"DANGLING", 4, true},   {"DIRLINK", 16, true}, {"FILELINK", 32, true},
  };
  for (const Bits& b : bits) {
    EXPECT_EQ(byName[b.name].attributes, b.attributes) << b.name;
    EXPECT_EQ(byName[b.name].link, b.link) << b.name;
  }
  EXPECT_EQ(byName["DIR"].size, 0u);
  EXPECT_EQ(byName["PLAIN.TXT"].size, 1u);
  EXPECT_EQ(byName["FILELINK"].size, 1u);  // the target's size
}

TEST_F(DosFind, OrderIsByDosName) {
  for (const char* n : {"zeta", "Alpha", "beta.txt", "_under", "9nine"}) MakeFile(n);
  EXPECT_EQ(Names("D:\\*.*", 0), (std::vector<std::string>{"9NINE", "ALPHA", "BETA.TXT", "ZETA", "_UNDER"}));
}

// The aliases of a directory are settled in the bytewise order of its host names: names of one
// family that share long prefixes and clash, names that are prefixes of others, case twins
// and bytes above 127 list with exactly the aliases of the settlement over the sorted names,
// each record carrying its own host name.
TEST_F(DosFind, AliasesAreSettledInTheBytewiseOrderOfTheHostNames) {
  std::vector<std::string> hosts = {"a", "ab", "abc", "A", "AB", "caf\xC3\xA9", "caf\xC3", "caf", "~tilde"};
  for (int i = 0; i < 3000; ++i) {
    hosts.push_back("holiday photos from the summer of " + std::to_string(1990 + i % 30) + " - copy " +
                    std::to_string(i) + ".jpeg");
  }
  for (const std::string& h : hosts) MakeFile(h, h);
  std::map<std::string, std::string> expected;  // alias -> host name
  for (const auto& [host, alias] : names83::AliasDirectory(hosts)) expected[alias] = host;
  std::map<std::string, std::string> listed;
  for (const auto& r : List("D:\\*.*", 0)) listed[r.name] = r.host;
  EXPECT_EQ(listed, expected);
}

// A directory's cached table keeps its sorted host names packed against the name before each:
// names that share long beginnings (up to all but their last byte), names that are beginnings
// of others, case twins, bytes above 127, over several restart blocks. Every name lists with
// its host name, its alias reaches it, its host path gives the alias back, and a long name
// typed in upper case reaches it as a directory.
TEST_F(DosFind, EveryNameOfAPackedTableReachesItsHostEntry) {
  const std::string longest(250, 'q');
  std::vector<std::string> hosts = {"caf", "caf\xC3", "caf\xC3\xA9", "Foo.c", "foo.c", "b", "B.TXT",
                                    longest, longest + "a", longest + "ab", longest.substr(0, 249) + "r"};
  for (int i = 0; i < 80; ++i) hosts.push_back("holiday photos from the summer - copy " + std::to_string(i) + ".jpeg");
  for (const std::string& h : hosts) MakeFile(h, h);
  // Packed against "... copy 69.jpeg" before it.
  MakeDir("holiday photos from the summer - copy 7 album");
  MakeFile("holiday photos from the summer - copy 7 album/inside.txt");
  std::set<std::string> seen;
  for (const auto& r : List("D:\\*.*", dos::kEveryEntry)) {
    SCOPED_TRACE(r.host);
    seen.insert(r.host);
    std::vector<dos::FindRecord> one = List("D:\\" + r.name, dos::kEveryEntry);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].host, r.host);
    EXPECT_EQ(dos::FromHostPath(Host(r.host)), "D:\\" + r.name);
  }
  for (const std::string& h : hosts) EXPECT_EQ(seen.count(h), 1u) << h;
  EXPECT_EQ(Names("D:\\HOLIDAY PHOTOS FROM THE SUMMER - COPY 7 ALBUM\\*.*", 0),
            (std::vector<std::string>{"INSIDE.TXT"}));
}

TEST_F(DosFind, OddNamesListAsDistinctPrintableNames) {
  const std::string odd[] = {"two  blanks", "tab\there", "esc\x1B[2Jclear", "bad\xFF\xFEutf", "caf\xC3\xA9",
                             "Case", "case", "CASE", "new\nline", "-dash", "a.b.c.d", "..."};
  for (const std::string& n : odd) MakeFile(n, n);
  auto records = List("D:\\*.*", 22);
  ASSERT_EQ(records.size(), std::size(odd));
  std::set<std::string> seen, contents;
  for (const auto& r : records) {
    EXPECT_TRUE(names83::IsValid83(r.name)) << r.name;
    for (unsigned char c : r.name) EXPECT_TRUE(c > 32 && c < 127) << r.name;
    EXPECT_TRUE(seen.insert(r.name).second) << r.name;
    contents.insert(ReadDos("D:\\" + r.name));
  }
  EXPECT_EQ(contents, std::set<std::string>(std::begin(odd), std::end(odd)));
}

TEST_F(DosFind, WildcardsFollowDosRules) {
  struct Case { const char* mask; const char* name; bool match; };
  const Case cases[] = {
      {"*.*", "README", true},     {"*.*", "A.TXT", true},     {"*", "README", true},
      {"*", "A.TXT", false},       {"*.TXT", "A.TXT", true},   {"*.TXT", "A.TX", false},
      {"A?C.*", "ABC.X", true},    {"A?C.*", "AC.X", false},   {"AB??", "AB", true},
      {"TEVTMP.$$$", "TEVTMP.$$$", true}, {"README", "README.TXT", false}, {"*.", "README", true},
      {"R*E", "README", true},     {"?", "A", true},           {"*.*", ".", true},
      {"*.*", "..", true},         {".", ".", true},           {"..", ".", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::MatchesDosMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(DosFind, StampsAreClampedToTheDosRange) {
  MakeFile("old");
  MakeFile("future");
  MakeFile("now");
  SetMtime("old", 0);                    // 1970
  SetMtime("future", 7258118400LL);      // 2200
  struct tm t {};
  t.tm_year = 94; t.tm_mon = 2; t.tm_mday = 12; t.tm_hour = 13; t.tm_min = 45; t.tm_sec = 31; t.tm_isdst = -1;
  SetMtime("now", mktime(&t));
  std::map<std::string, dos::FindRecord> byName;
  for (const auto& r : List("D:\\*.*", 0)) byName[r.name] = r;
  EXPECT_EQ(byName["OLD"].date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(byName["OLD"].time, 0);
  EXPECT_EQ(byName["FUTURE"].date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(byName["FUTURE"].time, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(byName["NOW"].date, (14 << 9) | (3 << 5) | 12);
  EXPECT_EQ(byName["NOW"].time, (13 << 11) | (45 << 5) | 15);
}

TEST_F(DosFind, MissingAndEmptyResults) {
  MakeDir("sub");
  EXPECT_EQ(dos::FindFirst("D:\\NOSUCH\\*.*", 22, *std::make_unique<dos::FindData>()), -1);
  EXPECT_EQ(dos::LastError(), 3);
  dos::FindData f;
  EXPECT_EQ(dos::FindFirst("D:\\*.XYZ", 22, f), -1);
  EXPECT_EQ(dos::LastError(), 2);
  ASSERT_EQ(dos::FindFirst("D:\\SUB", 22, f), 0);  // one name looked up in its parent
  EXPECT_EQ(f.name, "SUB");
  EXPECT_EQ(dos::FindNext(f), -1);
  EXPECT_EQ(dos::LastError(), 18);
}

TEST_F(DosFind, FreshEntriesAreSeenAtOnce) {
  MakeDir("sub");
  EXPECT_EQ(Names("D:\\SUB\\*.*", 0).size(), 0u);
  MakeFile("sub/Long File Name.txt", "n");
  auto names = Names("D:\\SUB\\*.*", 0);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(ReadDos("D:\\SUB\\" + names[0]), "n");
}

TEST_F(DosFind, UnreadableDirectoryIsError5) {
  MakeDir("locked");
  MakeFile("locked/f");
  ASSERT_EQ(chmod(Host("locked").c_str(), 0), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  std::string root = root_;
  // Root may read anything: check as an ordinary user in a child.
  ChildResult r = RunInChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    dos::InitFromTable("D=" + root);
    dos::FindData f;
    int result = dos::FindFirst("D:\\LOCKED\\*.*", 22, f);
    _exit(result == -1 ? dos::LastError() : 99);
  });
  EXPECT_EQ(r.exitCode, 5);
}

}  // namespace

namespace {

std::uint64_t reportedEntries = 0;
int reports = 0;
bool stopAtFirst = false;

bool RecordWork(std::uint64_t entries) {
  ++reports;
  reportedEntries = entries;
  return !stopAtFirst;
}

TEST_F(DosFind, ALongReadReportsHowFarItGotAndStopsWhenAsked) {
  for (int i = 0; i < 5000; ++i) MakeFile("quarterly report " + std::to_string(i) + ".text");
  dos::WorkHook previous = dos::SetWorkHook(&RecordWork);
  dos::FindData found;
  int count = 0;
  for (int r = dos::FindFirst("D:\\*.*", dos::kEveryEntry, found); r == 0; r = dos::FindNext(found)) ++count;
  EXPECT_EQ(count, 5000);
  EXPECT_GE(reports, 4);  // the names read, settled and looked at, every 1024 of them
  EXPECT_GT(reportedEntries, 0u);
  // Asked to stop: the search fails, and nothing half read is kept for the next one.
  dos::ForgetNames();
  stopAtFirst = true;
  EXPECT_EQ(dos::FindFirst("D:\\*.*", dos::kEveryEntry, found), -1);
  stopAtFirst = false;
  count = 0;
  for (int r = dos::FindFirst("D:\\*.*", dos::kEveryEntry, found); r == 0; r = dos::FindNext(found)) ++count;
  EXPECT_EQ(count, 5000);
  dos::SetWorkHook(previous);
}

}  // namespace
