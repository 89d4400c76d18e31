// The fixture builder the screen tests stand on: if it sets a stamp, a size or a member wrong,
// every screen expectation built on it is wrong too.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tree_fixture.h"

namespace {

using tevtest::TreeFixture;

// Reads in binary so that line endings come back byte for byte. A file that cannot be opened gives
// an empty string, which then fails the caller's comparison instead of stopping the test.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a command prints on standard output (run by the shell, with TZ=UTC).
std::string Output(const std::string& command) {
  std::string text;
  // The pipe carries standard output alone; the command's error text goes wherever the test's own
  // does. If no pipe can be made the result is empty, the same as for a command that prints
  // nothing.
  FILE* pipe = popen(("TZ=UTC " + command).c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  // The exit status is dropped, so a failing command shows up just through the text it did or did
  // not print.
  pclose(pipe);
  return text;
}

TEST(TreeFixtureStamps, UtcTextsParseToTheirSeconds) {
  // The range runs from the Unix epoch to the last stamp a DOS date can hold. 1980-01-01 is 3652
  // days after the epoch, and 3652 * 86400 = 315532800. The 2107 value is above 4294967295, so 32
  // bits would not hold it. A missing time and a trailing character both have to give -1 rather
  // than a partly parsed value.
  const std::pair<const char*, long long> cases[] = {
      {"1970-01-01 00:00:00", 0},
      {"1980-01-01 00:00:00", 315532800},
      {"1994-05-01 12:30:44", 767795444},
      {"2107-12-31 23:59:58", 4354819198},
      {"1994-05-01", -1},
      {"1994-05-01 12:30:44x", -1},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(TreeFixture::UtcSeconds(text), seconds) << text;
}

TEST(TreeFixtureFiles, SizesContentsAndStampsAreExact) {
  TreeFixture tree("fixture");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const struct {
    const char* path;
    long long size;
    const char* stamp;
  } files[] = {
      {"d/A/EMPTY.DAT", 0, "1980-01-01 00:00:00"},
      {"d/A/SAME.DAT", 96, "1993-02-03 04:05:06"},
      {"d/B/BIG.BIN", 70000, "2010-10-10 10:10:11"},
  };
  for (const auto& f : files) tree.File(f.path, f.size, f.stamp);
  tree.TextFile("d/A/README.TXT", "line 1\r\nline 2\n", "1994-05-01 12:30:44");
  // Checked before the files are examined, so a failed build step is reported with its own error
  // and not as a puzzling wrong size or stamp.
  ASSERT_TRUE(tree.Ok()) << tree.Error();

  for (const auto& f : files) {
    struct stat st;
    ASSERT_EQ(stat(tree.Host(f.path).c_str(), &st), 0) << f.path;
    EXPECT_EQ(st.st_size, f.size) << f.path;
    EXPECT_EQ(st.st_mtime, TreeFixture::UtcSeconds(f.stamp)) << f.path;
  }
  // The text mixes CR LF with a bare LF, so a conversion in either direction would change it.
  EXPECT_EQ(ReadHost(tree.Host("d/A/README.TXT")), "line 1\r\nline 2\n");
  EXPECT_EQ(ReadHost(tree.Host("d/A/SAME.DAT")).substr(0, 12), "0123456789AB");
}

// Making an entry updates the modification time of the directory that holds it. INNER.TXT, DEEP
// and X.ZIP all land in SUB after it was stamped, so its 1995 stamp survives only if the fixture
// puts it back. d/A is stamped after SUB was made in it.
TEST(TreeFixtureFiles, ADirectoryKeepsItsStampWhenEntriesAreMadeInsideLater) {
  TreeFixture tree("fixture");
  tree.Dir("d/A/SUB", "1995-02-03 04:05:06");
  tree.Dir("d/A", "1990-01-01 00:00:00");
  tree.File("d/A/SUB/INNER.TXT", 10, "1996-01-01 00:00:00");
  tree.Dir("d/A/SUB/DEEP/ER");
  tree.Zip("d/A/SUB/X.ZIP", {{"M.TXT", "m", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const std::pair<const char*, const char*> dirs[] = {
      {"d/A/SUB", "1995-02-03 04:05:06"},
      {"d/A", "1990-01-01 00:00:00"},
  };
  for (const auto& [path, stamp] : dirs) {
    struct stat st;
    ASSERT_EQ(stat(tree.Host(path).c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mtime, TreeFixture::UtcSeconds(stamp)) << path;
  }
}

TEST(TreeFixtureFiles, ReadOnlyTakesEveryWriteBitAway) {
  TreeFixture tree("fixture");
  tree.File("d/LOCKED.TXT", 5, "1994-05-01 12:30:44");
  tree.Dir("d/LOCKDIR");
  // The file goes in before the directory is locked, because an ordinary user cannot create
  // entries in a directory without write permission.
  tree.File("d/LOCKDIR/IN.TXT", 1, "1994-05-01 12:30:44");
  tree.ReadOnly("d/LOCKED.TXT");
  tree.ReadOnly("d/LOCKDIR");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (const char* path : {"d/LOCKED.TXT", "d/LOCKDIR"}) {
    struct stat st;
    ASSERT_EQ(stat(tree.Host(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << path;
    EXPECT_NE(st.st_mode & 0444, 0u) << path;
  }
}

TEST(TreeFixtureFiles, EverythingIsRemovedAtTheEndReadOnlyDirectoriesIncluded) {
  std::string root;
  {
    // The inner block ends the fixture's life before the check below. The root path is copied out
    // first, since the fixture can no longer be asked for it.
    TreeFixture tree("fixture");
    root = tree.Root();
    tree.File("d/LOCKDIR/IN.TXT", 1, "1994-05-01 12:30:44");
    // Deleting IN.TXT needs write permission on LOCKDIR, so the cleanup has to give that back
    // before it can empty the directory.
    tree.ReadOnly("d/LOCKDIR");
    tree.Zip("d/A.ZIP", {{"M.TXT", "m", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
  struct stat st;
  EXPECT_NE(stat(root.c_str(), &st), 0) << root << " is still there";
}

TEST(TreeFixtureZip, MembersCarryTheirStampsAndSizesAndNoExtraFields) {
  TreeFixture tree("fixture");
  tree.Zip("d/A/ARCH.ZIP",
           {{"M1.TXT", "0123456789", "1994-05-01 12:30:44"},
            {"SUB/", "", "1995-01-02 03:04:06"},
            {"SUB/M2.TXT", std::string(300, 'x'), "1994-06-02 08:15:00"}},
           "1994-07-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();

  struct stat st;
  ASSERT_EQ(stat(tree.Host("d/A/ARCH.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, TreeFixture::UtcSeconds("1994-07-01 00:00:00"));
  // zipinfo -T: "mode version system size type method yyyymmdd.hhmmss name".
  std::string listing = Output("unzip -Z -T '" + tree.Host("d/A/ARCH.ZIP") + "'");
  std::istringstream lines(listing);
  std::string line;
  std::vector<std::string> members;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string mode, version, system, size, type, method, stamp, name;
    // Reading by words works because the member names here have no spaces. The archive's heading
    // line has too few words and is skipped here.
    if (!(words >> mode >> version >> system >> size >> type >> method >> stamp >> name)) continue;
    // A member line starts with a ten-character mode such as "-rw-r--r--". The closing totals line
    // has enough words to parse but starts with a short count, so it is dropped here.
    if (mode.size() != 10) continue;
    // An upper-case type letter would mean an extra field with host times, which could
    // differ from the DOS stamp.
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(type[0]))) << line;
    members.push_back(name + " " + size + " " + stamp);
  }
  // The order is compared too, and the directory entry counts as a member of size 0. An empty
  // listing fails here as well, so a missing unzip cannot pass unnoticed.
  EXPECT_EQ(members, (std::vector<std::string>{"M1.TXT 10 19940501.123044",
                                               "SUB/ 0 19950102.030406",
                                               "SUB/M2.TXT 300 19940602.081500"}))
      << listing;
}

TEST(TreeFixtureEnvironment, TheProgramGetsItsDrivesZoneAndTemporaryDirectory) {
  TreeFixture tree("fixture");
  // Drives are joined by a semicolon with none at the end, each as letter, equals sign and full
  // host path.
  EXPECT_EQ(tree.DosDrives({{'D', "d"}, {'E', "e/x"}}),
            "DOSDRIVES=D=" + tree.Root() + "/d;E=" + tree.Root() + "/e/x");
  std::vector<std::string> env = tree.ProgramEnv({{'D', "d"}});
  EXPECT_EQ(env, (std::vector<std::string>{"TZ=UTC", "TMPDIR=" + tree.Root() + "/tmp",
                                           "DOSDRIVES=D=" + tree.Root() + "/d"}));
  struct stat st;
  // Shows that the directory exists, so the empty listing expected next describes a real
  // directory.
  EXPECT_EQ(stat(tree.TempDir().c_str(), &st), 0);
  EXPECT_TRUE(TreeFixture::Entries(tree.TempDir()).empty());
}

}  // namespace
