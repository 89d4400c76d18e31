// Host names on a real terminal: rows pair by the names on disk in the 8.3 view, and the
// host-names view (Alt-H, -l) shows, searches and masks those names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/names83/names83.h"
#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const std::string kStamp = "1994-05-01 12:30:44";
const std::string kFileHeading = "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR";

// A file row of the 8.3 view or of a host-names view whose name column is `width` cells: the
// name, a blank, dashes to width + 1, a blank, then the version columns.
std::string Row(const std::string& name, const std::string& versions, int width = 12, int cells = -1) {
  if (cells < 0) cells = int(name.size());
  std::string row = name + " ";
  for (int i = cells + 1; i <= width; ++i) row += '-';
  return row + " " + versions;
}

class HostNames : public ::testing::Test {
 protected:
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  void Start(const std::vector<std::string>& args) {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tev = StartTev(tree, args, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
  }

  tevtest::TreeFixture tree{"hostnames"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

// x holds foo.c; y holds Foo.c and foo.c, so y's foo.c has another alias than x's. The 8.3
// view pairs x's foo.c with y's foo.c, never with Foo.c; Alt-H shows the host names and keeps
// the cursor on the entry it stood on, both ways.
TEST_F(HostNames, CaseTwinsPairByHostNameAndTheViewSwitchesOnTheSameEntry) {
  tree.File("d/X/foo.c", 1, kStamp);
  tree.File("d/Y/Foo.c", 2, kStamp);
  tree.File("d/Y/foo.c", 1, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"X", "Y"}));
  const std::string moved = names83::Alias("foo.c", 1);  // Foo.c sorts first and keeps FOO.C
  const std::string twin = Row("FOO.C", "-2 -------- 2 " + kStamp + " A---");
  const std::string pair = Row(moved, "12 -------- 1 " + kStamp + " A---");
  ASSERT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", twin, pair})) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, moved)) << Dump(*tev);

  tev->Keys({"M-h"});
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", Row("Foo.c", "-2 -------- 2 " + kStamp + " A---"),
                                 Row("foo.c", "12 -------- 1 " + kStamp + " A---")}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, Row("foo.c", "12 -------- 1 " + kStamp + " A---"))) << Dump(*tev);
  EXPECT_GE(FindContaining(tev->Screen(), tree.Host("d/X") + " *.*"), 0) << "host paths in the path list\n"
                                                                         << Dump(*tev);

  tev->Keys({"M-h"});
  EXPECT_TRUE(WaitForCursor(*tev, pair)) << Dump(*tev);
  EXPECT_GE(FindContaining(tev->Screen(), "D:\\X *.*"), 0) << Dump(*tev);
}

// Delete with the mask as it came filled in takes the row's own file in the chosen path: on the
// row of x's foo.c (shown under y's alias for it) in x, x's foo.c; on y's Foo.c (FOO.C) in x,
// where FOO.C is foo.c, nothing.
TEST_F(HostNames, ADeleteOfARowTakesThatRowsFileOnly) {
  tree.File("d/X/foo.c", 1, kStamp);
  tree.File("d/Y/Foo.c", 2, kStamp);
  tree.File("d/Y/foo.c", 1, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"X", "Y"}));
  const std::string moved = names83::Alias("foo.c", 1);
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "FOO.C ")) << Dump(*tev);
  tev->Keys({"M-d"});
  ASSERT_TRUE(tev->WaitFor("Path from which to delete")) << Dump(*tev);
  tev->Keys({"Enter"});  // the first path, D:\X
  ASSERT_TRUE(tev->WaitFor("No files specified by file mask.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "No files specified by file mask.")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Path from which to delete")) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/X")), (std::vector<std::string>{"foo.c"}));

  ASSERT_TRUE(MoveCursorTo(*tev, moved)) << Dump(*tev);
  tev->Keys({"M-d"});
  ASSERT_TRUE(tev->WaitFor("Path from which to delete")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Path from which to delete")) << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", Row("FOO.C", "-2 -------- 2 " + kStamp + " A---"),
                                 Row(moved, "-2 -------- 1 " + kStamp + " A---")}))
      << Dump(*tev);
  EXPECT_TRUE(tevtest::TreeFixture::Entries(tree.Host("d/X")).empty());
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/Y")), (std::vector<std::string>{"Foo.c", "foo.c"}));
}

// A directory that a sibling moves to another alias in one tree: Enter walks into it in both
// trees, each by its own alias, and neither is marked as not existing.
TEST_F(HostNames, WalkingDownEntersTheDirectoryOfThatHostNameInEveryTree) {
  tree.Dir("d/X/DOCS", kStamp);
  tree.Dir("d/X/Docs", kStamp);
  tree.File("d/X/Docs/in.txt", 3, kStamp);
  tree.Dir("d/Y/Docs", kStamp);
  tree.File("d/Y/Docs/in.txt", 3, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"X", "Y"}));
  const std::string moved = names83::Alias("Docs", 1);  // DOCS is X's own entry of that name
  ASSERT_TRUE(MoveCursorTo(*tev, moved)) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {"KEY -----BYTES -FILES PATH FILE-MASK", "  1          3      1 D:\\X\\" + moved + " *.*",
                                  "  2          3      1 D:\\Y\\DOCS *.*"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", Row("IN.TXT", "12 -------- 3 " + kStamp + " A---")}))
      << Dump(*tev);
  // And back up: both trees end in the same host name, so no warning, the cursor on it.
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForCursor(*tev, Row(moved, "12 <+++DIR++> " + kStamp + " ----"))) << Dump(*tev);
}

// -l starts in the host-names view: UTF-8 names in the screen's glyphs (a stand-in where it
// has none), blanks, an escape byte that never reaches the terminal, and a name longer than the
// screen cut with a mark; the name column as wide as the longest name allows.
TEST_F(HostNames, TheHostNamesViewShowsEveryNameAsTheScreenCan) {
  const std::string longName = "a name with blanks that goes on and on well past the edge of the screen.txt";
  tree.File("d/H/" + longName, 1, kStamp);
  tree.File("d/H/r\xC3\xA9sum\xC3\xA9_\xCE\xA9mega.txt", 2, kStamp);
  tree.File("d/H/\xE6\x97\xA5\xE6\x9C\xAC.txt", 3, kStamp);
  tree.File("d/H/esc\x1B[31mred", 4, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "H"}));
  // One path: 76 inner columns less 35 for the versions and 2: a column of 39 cells.
  const int width = 39;
  std::string heading = "FILE-NAME";
  while (int(heading.size()) < width + 1) heading += '-';
  const std::string cut = longName.substr(0, width - 1) + "\xC2\xBB";  // ">>" in its last cell
  EXPECT_TRUE(WaitForList(*tev, {heading + " ------SIZE DATE------ TIME---- ATTR", "{ Parent }",
                                 Row(cut, "-------- 1 " + kStamp + " A---", width, width),
                                 Row("esc\\x1b[31mred", "-------- 4 " + kStamp + " A---", width),
                                 Row("r\xC3\xA9sum\xC3\xA9_\xCE\xA9mega.txt", "-------- 2 " + kStamp + " A---", width, 16),
                                 Row("\xE6\x97\xA5\xE6\x9C\xAC.txt", "-------- 3 " + kStamp + " A---", width, 8)}))
      << Dump(*tev);
}

// The subtree marks keep the host-names view: a marked row still shows its host name in the
// view's name column, as wide as the heading says.
TEST_F(HostNames, MarkedRowsKeepTheirHostNamesAndTheColumnsWidth) {
  for (const char* side : {"d/X", "d/Y"}) {
    tree.Dir(std::string(side) + "/source tree/lib", kStamp);
    tree.Dir(std::string(side) + "/source tree", kStamp);
    tree.File(std::string(side) + "/a rather long file name.txt", 1, kStamp);
  }
  tree.File("d/X/source tree/lib/only.c", 2, kStamp);
  tree.Stamp("d/X/source tree/lib", kStamp);
  tree.Stamp("d/Y/source tree/lib", kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "X", "Y"}));
  const int width = 27;  // the longest name
  std::string heading = "FILE-NAME";
  while (int(heading.size()) < width + 1) heading += '-';
  heading += " ** ------SIZE DATE------ TIME---- ATTR";
  const std::string file = Row("a rather long file name.txt", "12 -------- 1 " + kStamp + " A---", width);
  const std::string dir = Row("source tree", "12 <+++DIR++> " + kStamp + " ----", width);
  ASSERT_TRUE(WaitForList(*tev, {heading, "{ Parent }", file, dir})) << Dump(*tev);
  tev->Keys({"M-t"});
  // The mark follows the row, on the next line when the wide name column leaves no room.
  ASSERT_TRUE(tev->WaitFor("different below: 12")) << Dump(*tev);
  for (const std::string& row : {heading, file, dir}) EXPECT_GE(FindContaining(tev->Screen(), row), 0) << row << Dump(*tev);
}

// A tree and its archived copy pair name by name: the members carry the names stored in the
// archive, so case twins and a long name meet their own files on disk, one row each with both
// keys, in the 8.3 view (each under the alias its siblings give it) and in the host-names view.
TEST_F(HostNames, ATreeAndItsArchivedCopyPairByTheStoredNames) {
  const std::string stamp = "1994-05-01 12:30:00";  // archives keep no seconds
  tree.File("d/X/Foo.c", 2, stamp);
  tree.File("d/X/foo.c", 1, stamp);
  tree.File("d/X/a long name.txt", 3, stamp);
  tree.Zip("d/X.ZIP", {{"Foo.c", "22", stamp}, {"foo.c", "1", stamp}, {"a long name.txt", "333", stamp}},
           "1994-07-01 00:00:00");
  ASSERT_NO_FATAL_FAILURE(Start({"X", "X.ZIP"}));
  const std::string moved = names83::Alias("foo.c", 1);  // Foo.c sorts first and keeps FOO.C
  const std::string longAlias = names83::Alias("a long name.txt", 0);
  const std::string time = "1994-05-01 12:30";
  // In archive mode times show no seconds and the rows no A.
  const std::string columns = " ** ------SIZE DATE------ TIME- ATTR";
  ASSERT_TRUE(WaitForList(*tev, {"FILE-NAME----" + columns, "{ Parent }", Row(longAlias, "12 -------- 3 " + time + " ----"),
                                 Row("FOO.C", "12 -------- 2 " + time + " ----"),
                                 Row(moved, "12 -------- 1 " + time + " ----")}))
      << Dump(*tev);
  tev->Keys({"M-h"});
  const int width = 15;  // a long name.txt
  std::string heading = "FILE-NAME";
  while (int(heading.size()) < width + 1) heading += '-';
  EXPECT_TRUE(WaitForList(*tev, {heading + columns, "{ Parent }",
                                 Row("a long name.txt", "12 -------- 3 " + time + " ----", width),
                                 Row("Foo.c", "12 -------- 2 " + time + " ----", width),
                                 Row("foo.c", "12 -------- 1 " + time + " ----", width)}))
      << Dump(*tev);
}

// Typing in the host-names view finds a host name ignoring case; the file mask picks host
// names by the whole name.
TEST_F(HostNames, SearchAndMaskMatchHostNames) {
  tree.File("d/H/apt-archive.zip", 1, kStamp);
  tree.File("d/H/apt-cache.txt", 2, kStamp);
  for (int i = 0; i < 3; ++i) tree.File("d/H/file4" + std::to_string(i) + "-report.txt", 5, kStamp);
  tree.File("d/H/other.txt", 6, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"--long-names", "H"}));
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  const int width = 17;  // file40-report.txt
  tev->Type("APT-A");
  EXPECT_TRUE(WaitForCursor(*tev, Row("apt-archive.zip", "-------- 1 " + kStamp + " A---", width))) << Dump(*tev);

  tev->Keys({"M-f"});
  ASSERT_TRUE(tev->WaitFor("New File Mask")) << Dump(*tev);
  for (int i = 0; i < 5; ++i) tev->Keys({"BSpace"});
  tev->Type("file4*.*");
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForList(*tev, {"FILE-NAME--------- ------SIZE DATE------ TIME---- ATTR", "{ Parent }",
                                 Row("file40-report.txt", "-------- 5 " + kStamp + " A---", width),
                                 Row("file41-report.txt", "-------- 5 " + kStamp + " A---", width),
                                 Row("file42-report.txt", "-------- 5 " + kStamp + " A---", width)}))
      << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
