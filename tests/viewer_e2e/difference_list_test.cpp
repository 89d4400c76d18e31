// Every difference below (Alt-L) on a real terminal: one window of every entry below the
// level that differs among three trees, with the version marks and keys, moves shown as one
// row, Enter going to the entry in every tree, the list read afresh after a write; inside
// archives; Esc stopping a long reading with nothing shown; and the command refused with a
// reason when fewer than two paths are shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const char kStamp[] = "1998-01-01 00:00:00";
const char kTitle[] = "Every difference below";

// A, B and C: EDIT.TXT longer in B, SUB\DEEP\EXTRA.TXT only in A, OLD\M.TXT of A moved to
// NEW\M.TXT in B and C, SAME\S.TXT the same everywhere.
void BuildTrees(tevtest::TreeFixture& tree) {
  for (const std::string side : {"d/A", "d/B", "d/C"}) {
    tree.TextFile(side + "/EDIT.TXT", side == "d/B" ? "edited text\n" : "text\n", kStamp);
    tree.TextFile(side + "/SAME/S.TXT", "same\n", kStamp);
    tree.TextFile(side + (side == "d/A" ? "/OLD/M.TXT" : "/NEW/M.TXT"), "moved\n", kStamp);
    tree.Dir(side + "/SUB/DEEP", kStamp);
    for (const char* dir : {"/SAME", "/SUB", "/SUB/DEEP", side == "d/A" ? "/OLD" : "/NEW"})
      tree.Stamp(side + dir, kStamp);
  }
  tree.TextFile("d/A/SUB/DEEP/EXTRA.TXT", "extra\n", kStamp);
  tree.Stamp("d/A/SUB/DEEP", kStamp);
}

// The window's rows from its heading on, without the frames.
std::vector<std::string> WindowRows(const tevtest::TmuxSession& tev) {
  std::vector<std::string> rows;
  for (const std::string& row : tev.Screen()) {
    std::vector<std::string> cells = Cells(row);
    std::string inner;
    for (std::size_t i = 2; i + 2 < cells.size(); ++i) inner += cells[i];
    while (!inner.empty() && inner.back() == ' ') inner.pop_back();
    if (!rows.empty() || inner.find("PATH---") != std::string::npos) rows.push_back(inner);
  }
  return rows;
}

bool WaitForWindowRows(const tevtest::TmuxSession& tev, const std::vector<std::string>& expected) {
  return tev.WaitUntil([&](const std::vector<std::string>&) {
    std::vector<std::string> rows = WindowRows(tev);
    if (rows.size() < expected.size() + 1) return false;
    rows.resize(expected.size() + 1);
    std::vector<std::string> want = expected;
    want.push_back("   *** End of Data ***");
    return rows == want;
  });
}

TEST(DifferenceList, ListsEveryDifferenceBelowAndGoesToOne) {
  tevtest::TreeFixture tree("difflist");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  BuildTrees(tree);
  auto tev = StartTev(tree, {"A", "B", "C"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("EDIT.TXT")) << Dump(*tev);
  tev->Keys({"M-l"});
  const std::vector<std::string> rows = {
      " PATH-------------- *** ------SIZE DATE------ TIME---- ATTR",
      " EDIT.TXT           -2- ------- 12 1998-01-01 00:00:00 A---",
      "                    1-3          5 1998-01-01 00:00:00 A---",
      // OLD holds nothing else: the directory moved, one row.
      " moved: OLD \u2192 NEW   -23 <+++DIR++> 1998-01-01 00:00:00 ----",
      "                    1-- <+++DIR++> 1998-01-01 00:00:00 ----",
      "                    same content",
      " SUB\\DEEP\\EXTRA.TXT 1-- -------- 6 1998-01-01 00:00:00 A---",
  };
  ASSERT_TRUE(WaitForWindowRows(*tev, rows)) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), std::string(kTitle) + " (3)"), -1) << Dump(*tev);
  // Enter on the last row walks every tree down to it.
  tev->Keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(WaitGone(*tev, kTitle)) << Dump(*tev);
  for (const char* path : {"D:\\A\\SUB\\DEEP", "D:\\B\\SUB\\DEEP", "D:\\C\\SUB\\DEEP"})
    EXPECT_TRUE(tev->WaitFor(path)) << path << "\n" << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "EXTRA.TXT --- 1-- -------- 6 1998-01-01 00:00:00 A---")) << Dump(*tev);

  // A write, then the list again: it shows the trees as they are now.
  tev->Keys({"M-d"});
  ASSERT_TRUE(tev->WaitFor("Path from which to delete")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Path from which to delete")) << Dump(*tev);
  ASSERT_TRUE(WaitGone(*tev, "EXTRA.TXT")) << Dump(*tev);
  tev->Keys({"Home", "Enter"});
  ASSERT_TRUE(WaitGone(*tev, "\\DEEP")) << Dump(*tev);
  tev->Keys({"Home", "Enter"});
  ASSERT_TRUE(WaitGone(*tev, "\\SUB")) << Dump(*tev);
  tev->Keys({"M-l"});
  ASSERT_TRUE(WaitForWindowRows(*tev, {" PATH------------ *** ------SIZE DATE------ TIME---- ATTR",
                                        " EDIT.TXT         -2- ------- 12 1998-01-01 00:00:00 A---",
                                        "                  1-3          5 1998-01-01 00:00:00 A---",
                                        " moved: OLD \u2192 NEW -23 <+++DIR++> 1998-01-01 00:00:00 ----",
                                        "                  1-- <+++DIR++> 1998-01-01 00:00:00 ----",
                                        "                  same content"}))
      << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, kTitle)) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
  ExpectCleanEnd(tev.get());
}

TEST(DifferenceList, InsideArchivesTheMembersAreCompared) {
  tevtest::TreeFixture tree("difflistzip");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const tevtest::ZipMember same{"KEEP/X/SAME.TXT", "same", "1994-05-01 12:30:44"};
  tree.Zip("d/A/ARC.ZIP", {same, {"CHANGED/X/Y/F.TXT", "one", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  tree.Zip("d/B/ARC.ZIP", {same, {"CHANGED/X/Y/F.TXT", "other", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  auto tev = StartTev(tree, {"A\\ARC.ZIP", "B\\ARC.ZIP"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("KEEP")) << Dump(*tev);
  tev->Keys({"M-l"});
  EXPECT_TRUE(WaitForWindowRows(*tev, {
                                          // Archives beside each other: the order to the minute.
                                          " PATH------------- ** ------SIZE DATE------ TIME- ATTR",
                                          " CHANGED\\X\\Y\\F.TXT -2 -------- 5 1994-05-01 12:30 ----",
                                          "                   1-          3 1994-05-01 12:30  ---",
                                      }))
      << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForCursor(*tev, "F.TXT ------- -2 -------- 5 1994-05-01 12:30 ----")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

// The reading waits at A's SECOND\STALL (the test seam TEV_TEST_STALL_AT) until Esc stops it:
// no window opens, and the viewer is as before.
TEST(DifferenceList, EscStopsALongReadingAndNothingIsShown) {
  tevtest::TreeFixture tree("difflistesc");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (const std::string side : {"d/A", "d/B"}) {
    tree.TextFile(side + "/FIRST/X/F.TXT", side == "d/A" ? "one\n" : "other\n", kStamp);
    tree.Dir(side + "/SECOND/STALL");
  }
  std::vector<std::string> argv = {TEV_BINARY_DIR "/tev", "A", "B"};
  tevtest::TmuxSession tev(argv, tree.Options(tevtest::TmuxOptions()
                                                  .Size(kWidth, kHeight)
                                                  .Cwd(tree.Host("d"))
                                                  .Env("TEV_TEST_STALL_AT=STALL"),
                                              {{'D', "d"}}));
  ASSERT_TRUE(tev.Started()) << tev.Error();
  ASSERT_TRUE(tev.WaitFor("SECOND")) << Dump(tev);
  tev.Keys({"M-l"});
  ASSERT_TRUE(tev.WaitFor("entries read", 10000)) << Dump(tev);
  tev.Keys({"Escape"});
  ASSERT_TRUE(WaitGone(tev, "entries read")) << Dump(tev);
  ASSERT_TRUE(tev.WaitStable()) << Dump(tev);
  EXPECT_EQ(FindContaining(tev.Screen(), kTitle), -1) << Dump(tev);
  EXPECT_EQ(FindContaining(tev.Screen(), "Quitting program."), -1) << Dump(tev);
  EXPECT_TRUE(StillRunning(tev));
  ExpectCleanEnd(&tev);
}

TEST(DifferenceList, OnePathShownSaysWhatTheCommandNeeds) {
  tevtest::TreeFixture tree("difflistone");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/F.TXT", "f\n", kStamp);
  auto tev = StartTev(tree, {"A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("F.TXT")) << Dump(*tev);
  tev->Keys({"M-l"});
  EXPECT_TRUE(tev->WaitFor("The list of every difference needs two or more shown paths.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "needs two or more")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
