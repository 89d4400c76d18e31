// On a real terminal, what the DOS columns alone would show as one: a symbolic link beside what
// it points to, stamps outside the range of DOS words, and names that differ only in case.
// Each shows apart, can be entered or compared as the screen says, and is called missing only
// where it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const std::string kTwoPaths = "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR";
const std::string kThreePaths = "FILE-NAME---- *** ------SIZE DATE------ TIME---- ATTR";
const std::string kPathHeading = "KEY -----BYTES -FILES PATH FILE-MASK";

class ShownApart : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }
  void TearDown() override {
    if (tev) ExpectCleanEnd(tev.get());
  }
  void Start(const std::vector<std::string>& args) {
    tev = StartTev(tree, args, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("FILE-NAME")) << Dump(*tev);
  }
  // A symbolic link with its own stamp (UTC, as the program sees it).
  void Link(const std::string& target, const std::string& relative, const std::string& stamp) {
    ASSERT_EQ(symlink(target.c_str(), tree.Host(relative).c_str()), 0) << relative;
    const struct timespec t[2] = {{tevtest::TreeFixture::UtcSeconds(stamp), 0},
                                  {tevtest::TreeFixture::UtcSeconds(stamp), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Host(relative).c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << relative;
  }

  tevtest::TreeFixture tree{"shownapart"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

// A link to a directory and a directory of one name, and a link to a file beside the file:
// each link is a version of its own with "L", its target in the host-names view; Enter on the
// row still walks into the directory the link points to.
TEST_F(ShownApart, ALinkShowsAsALinkAndEnterWalksIntoItsDirectory) {
  const std::string stamp = "2020-01-01 10:00:00";
  tree.Dir("d/A/REAL", stamp);
  tree.File("d/A/REAL/IN.TXT", 5, stamp);
  tree.Dir("d/B/LNK", stamp);
  tree.File("d/B/LNK/IN.TXT", 5, stamp);
  tree.File("d/A/DATA", 9, stamp);
  ASSERT_NO_FATAL_FAILURE(Link("REAL", "d/A/LNK", stamp));
  ASSERT_NO_FATAL_FAILURE(Link("../A/DATA", "d/B/DATA", stamp));  // as long as DATA itself
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}));
  const std::string linkRow = "LNK --------- 1- <+++DIR++> 2020-01-01 10:00:00 L---";
  EXPECT_TRUE(WaitForList(*tev, {kTwoPaths, "{ Parent }", "DATA -------- 1- -------- 9 2020-01-01 10:00:00 A---",
                                 "              -2          9 2020-01-01 10:00:00 L---", linkRow,
                                 "              -2 <+++DIR++> 2020-01-01 10:00:00 ----",
                                 "REAL -------- 1- <+++DIR++> 2020-01-01 10:00:00 ----"}))
      << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "LNK ")) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1          5      1 D:\\A\\LNK *.*", "  2          5      1 D:\\B\\LNK *.*"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kTwoPaths, "{ Parent }", "IN.TXT ------ 12 -------- 5 2020-01-01 10:00:00 A---"}))
      << Dump(*tev);
  tev->Keys({"Enter"});  // back up, onto the link's row
  ASSERT_TRUE(WaitForCursor(*tev, linkRow)) << Dump(*tev);
  tev->Keys({"M-h"});
  EXPECT_TRUE(WaitForBlock(*tev, {"DATA -------- 1- -------- 9 2020-01-01 10:00:00 A---",
                                  "              -2          9 2020-01-01 10:00:00 L--- -> ../A/DATA",
                                  linkRow + " -> REAL"}))
      << Dump(*tev);
}

// Files stamped 1970-01-02 and 1979-12-31 clamp to one DOS stamp: two versions, each marked
// "<", a difference that differences-only shows; the host-names view shows the real dates.
TEST_F(ShownApart, StampsOutsideTheDosRangeAreTwoVersionsAndADifference) {
  tree.TextFile("d/A/OLD.TXT", "one\n", "1970-01-02 00:00:00");
  tree.TextFile("d/B/OLD.TXT", "two\n", "1979-12-31 00:00:00");
  tree.TextFile("d/A/SAME.TXT", "same\n", "1994-05-01 12:30:44");
  tree.TextFile("d/B/SAME.TXT", "same\n", "1994-05-01 12:30:44");
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}));
  const std::vector<std::string> old = {"OLD.TXT ----- -2 -------- 4<1980-01-01 00:00:00 A---",
                                        "              1-          4<1980-01-01 00:00:00 A---"};
  EXPECT_TRUE(WaitForList(*tev, {kTwoPaths, "{ Parent }", old[0], old[1],
                                 "SAME.TXT ---- 12 -------- 5 1994-05-01 12:30:44 A---"}))
      << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(tev->WaitFor("File Lists Viewer: differences only")) << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kTwoPaths, "{ Parent }", old[0], old[1]})) << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(WaitGone(*tev, "differences only")) << Dump(*tev);
  tev->Keys({"M-h"});
  EXPECT_TRUE(WaitForBlock(*tev, {"OLD.TXT ----- -2 -------- 4 1979-12-31 00:00:00 A---",
                                  "              1-          4 1970-01-02 00:00:00 A---"}))
      << Dump(*tev);
}

// HTTP in two trees and Http in the third: two rows marked 1 and 2. Entering the second walks
// all three trees (the DOS path D:\A\HTTP exists), none called missing; the host-names view
// calls only the host paths that are missing so, by the host name that is missing.
TEST_F(ShownApart, NamesThatDifferInCaseAreMarkedAndCalledMissingOnlyWhereTheyAre) {
  const std::string stamp = "1995-01-01 00:00:00";
  tree.Dir("d/A/HTTP", stamp);
  tree.File("d/A/HTTP/F", 2, stamp);
  tree.Dir("d/B/HTTP", stamp);
  tree.File("d/B/HTTP/F", 2, stamp);
  tree.Dir("d/C/Http", stamp);
  tree.File("d/C/Http/F", 2, stamp);
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B", "C"}));
  const std::string second = "HTTP -------2 --3 <+++DIR++> 1995-01-01 00:00:00 ----";
  EXPECT_TRUE(WaitForList(*tev, {kThreePaths, "{ Parent }", "HTTP -------1 12- <+++DIR++> 1995-01-01 00:00:00 ----",
                                 second}))
      << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "HTTP -------2")) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1          2      1 D:\\A\\HTTP *.*", "  2          2      1 D:\\B\\HTTP *.*",
                                  "  3          2      1 D:\\C\\HTTP *.*"}))
      << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "DOES NOT EXIST"), -1) << Dump(*tev);
  tev->Keys({"Enter"});  // up again: the trees end in one 8.3 name, no warning
  ASSERT_TRUE(WaitForCursor(*tev, "HTTP -------1 12- <+++DIR++> 1995-01-01 00:00:00 ----")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "not identical"), -1) << Dump(*tev);

  tev->Keys({"M-h"});
  ASSERT_TRUE(MoveCursorTo(*tev, "Http ")) << Dump(*tev);
  tev->Keys({"Enter"});
  // The fixture's host paths are long: each path row may wrap before its mask.
  ASSERT_TRUE(tev->WaitFor(tree.Host("d/C/Http") + " *.*")) << Dump(*tev);
  const std::vector<std::string> rows = tev->Screen();
  EXPECT_NE(FindContaining(rows, "  1          0      0 " + tree.Host("d/A/Http") + " [DOES NOT EXIST]"), -1) << Dump(*tev);
  EXPECT_NE(FindContaining(rows, "  2          0      0 " + tree.Host("d/B/Http") + " [DOES NOT EXIST]"), -1) << Dump(*tev);
  EXPECT_NE(FindContaining(rows, "  3          2      1 " + tree.Host("d/C/Http") + " *.*"), -1) << Dump(*tev);
}

// Subtree status reads below directories, never below a link to one: a link to a copy of the
// other tree's directory is not "identical below", and a link to ".." sends no reading round.
TEST_F(ShownApart, SubtreeStatusNeverReadsBelowALink) {
  const std::string stamp = "2020-01-01 10:00:00";
  tree.Dir("d/A/REAL", stamp);
  tree.TextFile("d/A/REAL/X.TXT", "same\n", stamp);
  tree.Dir("d/B/LNK", stamp);
  tree.TextFile("d/B/LNK/X.TXT", "same\n", stamp);
  tree.Dir("d/B/UP", stamp);
  tree.Dir("d/B/REAL", stamp);
  tree.TextFile("d/B/REAL/X.TXT", "same\n", stamp);
  ASSERT_NO_FATAL_FAILURE(Link("REAL", "d/A/LNK", stamp));
  ASSERT_NO_FATAL_FAILURE(Link("..", "d/A/UP", stamp));
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}));
  ASSERT_TRUE(tev->WaitFor("REAL ")) << Dump(*tev);
  tev->Keys({"M-t"});
  EXPECT_TRUE(WaitForList(*tev, {kTwoPaths, "{ Parent }", "LNK --------- 1- <+++DIR++> 2020-01-01 10:00:00 L--- different below: 12",
                                 "              -2 <+++DIR++> 2020-01-01 10:00:00 ----",
                                 "REAL -------- 12 <+++DIR++> 2020-01-01 10:00:00 ---- identical below",
                                 "UP ---------- 1- <+++DIR++> 2020-01-01 10:00:00 L--- different below: 12",
                                 "              -2 <+++DIR++> 2020-01-01 10:00:00 ----"}))
      << Dump(*tev);
}

// A link member of an archive, as its listing says, shows with the same link mark.
TEST_F(ShownApart, ALinkMemberOfAnArchiveShowsAsALink) {
  const std::string stamp = "2020-01-01 10:00:00";
  tree.TextFile("src/FILE.TXT", "data\n", stamp);
  ASSERT_NO_FATAL_FAILURE(Link("FILE.TXT", "src/LINK.TXT", stamp));
  tree.Dir("d/A");
  const std::string zip = "cd '" + tree.Host("src") + "' && zip -q -y '" + tree.Host("d/A/ARCH.ZIP") + "' FILE.TXT LINK.TXT";
  ASSERT_EQ(std::system(zip.c_str()), 0) << zip;
  ASSERT_NO_FATAL_FAILURE(Start({"A\\ARCH.ZIP"}));
  ASSERT_TRUE(tev->WaitFor("LINK.TXT ----")) << Dump(*tev);
  const std::vector<std::string> rows = tev->Screen();
  const int link = FindContaining(rows, "LINK.TXT ----");
  ASSERT_NE(link, -1) << Dump(*tev);
  // The attribute column ends the row: its first cell is the link mark.
  auto attributes = [&](int y) {
    const std::string row = Inner(rows[std::size_t(y)]);
    return row.size() >= 4 ? row.substr(row.size() - 4) : row;
  };
  EXPECT_EQ(attributes(link)[0], 'L') << Dump(*tev);
  const int file = FindContaining(rows, "FILE.TXT ----");
  ASSERT_NE(file, -1) << Dump(*tev);
  EXPECT_NE(attributes(file)[0], 'L') << Dump(*tev);
  tev->Keys({"M-h"});
  EXPECT_TRUE(tev->WaitFor("-> FILE.TXT")) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
