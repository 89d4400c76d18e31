// Differences at a glance on a real terminal: only the rows that differ, the title that says
// so, and the moves from one difference to the next with their wrap-around messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

// Drives the viewer over small trees and checks what it shows about copies that differ: the
// filtered list, the jumps between differences, the update of older copies and the comparison of
// two copies. The fixture tests share one pair of trees and the row constants, while the last two
// tests build trees of their own. Keys are sent one step at a time, with a wait for the screen
// between steps, because a key sent too early would act on the previous state.
const std::string kFileHeading = "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR";
// ONLY exists under the first path alone, which is what makes a directory count as a difference.
// SUB, present under both, does not.
const std::string kOnly = "ONLY -------- 1- <+++DIR++> 1995-03-04 05:06:08 ----";
const std::string kReadme = "README.TXT -- 1- ----- 1234 1994-05-01 12:30:44 A---";
const std::string kSame = "SAME.DAT ---- 12 ------- 96 1993-02-03 04:05:06 A---";

class Differences : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    BuildTwoTrees(tree);
    tev = StartTev(tree, {"A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    // SUB is the last row of the full list, so once it shows, the rows above it can be expected
    // too.
    ASSERT_TRUE(tev->WaitFor("SUB --------- 12")) << Dump(*tev);
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  // This member hides the namespace function of the same name inside the class, so the call has to
  // be qualified to reach it.
  bool WaitGone(const std::string& text) { return viewertest::WaitGone(*tev, text); }

  tevtest::TreeFixture tree{"differences"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(Differences, OnlyTheRowsThatDifferAndBackWithTheCursorKept) {
  ASSERT_TRUE(MoveCursorTo(*tev, "SAME.DAT")) << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(tev->WaitFor("File Lists Viewer: differences only")) << Dump(*tev);
  // README.TXT stays with both of its rows, 1234 bytes under A and 1200 under B. SAME.DAT and SUB,
  // both marked 12, drop out.
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", kOnly, kReadme,
                                 "              -2       1200 1994-01-01 10:00:00 A---"}))
      << Dump(*tev);
  // SAME.DAT is not shown; no row after it is, so the cursor stands on the last one shown.
  EXPECT_EQ(FindContaining(tev->Screen(), "SAME.DAT"), -1) << Dump(*tev);
  ASSERT_TRUE(WaitForCursor(*tev, kReadme)) << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(WaitGone("differences only")) << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", kOnly, kReadme,
                                 "              -2       1200 1994-01-01 10:00:00 A---", kSame,
                                 "SUB --------- 12 <+++DIR++> 1995-02-03 04:05:06 ----"}))
      << Dump(*tev);
  // The cursor does not return to SAME.DAT: it keeps the row it had in the filtered list.
  EXPECT_TRUE(WaitForCursor(*tev, kReadme)) << Dump(*tev);
}

TEST_F(Differences, NextAndPreviousDifferenceWrapWithAMessage) {
  tev->Keys({"C-n"});
  ASSERT_TRUE(WaitForCursor(*tev, kOnly)) << Dump(*tev);
  tev->Keys({"C-n"});
  ASSERT_TRUE(WaitForCursor(*tev, kReadme)) << Dump(*tev);
  // README.TXT is the last difference. Its second row is not a stop of its own, and SAME.DAT and
  // SUB below it do not differ, so the search has to wrap.
  tev->Keys({"C-n"});
  ASSERT_TRUE(tev->WaitFor("No difference below this row: on from the first one.")) << Dump(*tev);
  // The jump is complete only after the message is closed, so the cursor is checked after that.
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone("No difference below")) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, kOnly)) << Dump(*tev);
  // ONLY is the first difference, so going up from it wraps at once to README.TXT.
  tev->Keys({"C-p"});
  ASSERT_TRUE(tev->WaitFor("No difference above this row: on from the last one.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone("No difference above")) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, kReadme)) << Dump(*tev);
}

TEST(BringUpToDate, TheNewestCopyGoesToEveryPathThatLacksItOrHoldsAnother) {
  tevtest::TreeFixture tree("uptodate");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/notes.txt", "the newest notes\n", "1999-05-05 05:05:06");
  tree.TextFile("d/B/notes.txt", "old\n", "1995-01-01 00:00:00");
  tree.Dir("d/C", "1995-01-01 00:00:00");
  auto tev = StartTev(tree, {"A", "B", "C"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("NOTES.TXT --- 1--")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "NOTES.TXT")) << Dump(*tev);
  tev->Keys({"M-u"});
  // Each copy is named by the row's host name, with the stamps and sizes the decision used.
  ASSERT_TRUE(tev->WaitFor("The newest copy, D:\\A\\notes.txt")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("of 1999-05-05 05:05:06.000000000, 17 bytes, goes to:")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("D:\\B\\notes.txt  (replaced: 1995-01-01 00:00:00.000000000, 4 bytes)")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("D:\\C\\notes.txt  (created)")) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("NOTES.TXT --- 123 ------- 17 1999-05-05 05:05:06 A---")) << Dump(*tev);
  // The copies are the newest one's bytes, under its own host name.
  for (const char* side : {"d/B", "d/C"}) {
    EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host(side)), (std::vector<std::string>{"notes.txt"})) << side;
  }
  ExpectCleanEnd(tev.get());
}

TEST(CompareCopies, TheDiffOfTwoCopiesAndWhereBinaryCopiesFirstDiffer) {
  tevtest::TreeFixture tree("compare");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/notes.txt", "one\ntwo\nthree\n", "1999-05-05 05:05:06");
  tree.TextFile("d/B/notes.txt", "one\nTWO\nthree\n", "1995-01-01 00:00:00");
  tree.TextFile("d/A/data.bin", std::string("\0\1\2abc", 6), "1999-05-05 05:05:06");
  tree.TextFile("d/B/data.bin", std::string("\0\1\3abc", 6), "1995-01-01 00:00:00");
  // Two archives whose members differ: compared as the files they are, never as listings.
  tree.Zip("d/A/pack.zip", {{"M.TXT", "first", "1994-05-01 12:30:44"}}, "1999-05-05 05:05:06");
  tree.Zip("d/B/pack.zip", {{"M.TXT", "other", "1994-05-01 12:30:44"}}, "1995-01-01 00:00:00");
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(MoveCursorTo(*tev, "DATA.BIN")) << Dump(*tev);
  tev->Keys({"M-w"});
  EXPECT_TRUE(tev->WaitFor("differ: byte 3, line 1")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Differences:")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "NOTES.TXT")) << Dump(*tev);
  tev->Keys({"M-w"});
  ASSERT_TRUE(tev->WaitFor("Differences: D:\\B\\NOTES.TXT and D:\\A\\NOTES.TXT")) << Dump(*tev);
  // The older copy (in B) on the "---" side.
  EXPECT_TRUE(tev->WaitFor("@@ -1,3 +1,3 @@")) << Dump(*tev);
  for (const char* line : {"--- D:\\B\\NOTES.TXT", "+++ D:\\A\\NOTES.TXT", " -TWO", " +two"}) {
    EXPECT_NE(FindContaining(tev->Screen(), line), -1) << line << Dump(*tev);
  }
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Differences:")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "PACK.ZIP")) << Dump(*tev);
  tev->Keys({"M-w"});
  ASSERT_TRUE(tev->WaitFor("Differences: D:\\B\\PACK.ZIP and D:\\A\\PACK.ZIP")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor(" differ: byte ")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Searching ZIP"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Differences:")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

// Whether copies are text is decided by their bytes: binary copies without a NUL byte say
// where they first differ, and a DOS text in its own code page (no UTF-8) is still a diff.
TEST(CompareCopies, TextIsDecidedByTheBytesNotOnlyByNulBytes) {
  std::string junk;
  for (int i = 0; i < 600; ++i) junk += char(1 + i % 255);  // every byte but NUL
  std::string otherJunk = junk;
  otherJunk[299] = char(otherJunk[299] ^ 0x40);
  struct Case {
    const char* name;  // the host name, as the 8.3 row shows it
    std::string a, b;
    const char* shown;  // what the compare shows
  } cases[] = {
      {"JUNK.BIN", junk, otherJunk, " differ: byte 300, line "},
      {"DOSTEXT.TXT", "caf\x82 au lait\r\nline two\r\n", "caf\x82 au lait\r\nline 2\r\n", "@@ -1,2 +1,2 @@"},
      {"MANPAGE.TXT", "N\bNA\bAM\bME\bE\nls - list\n", "N\bNA\bAM\bME\bE\nls - lists\n", "@@ -1,2 +1,2 @@"},
  };
  tevtest::TreeFixture tree("comparetext");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (const Case& c : cases) {
    tree.TextFile(std::string("d/A/") + c.name, c.a, "1999-05-05 05:05:06");
    tree.TextFile(std::string("d/B/") + c.name, c.b, "1995-01-01 00:00:00");
  }
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  for (const Case& c : cases) {
    tev->Keys({"Home"});
    ASSERT_TRUE(MoveCursorTo(*tev, c.name)) << c.name << Dump(*tev);
    tev->Keys({"M-w"});
    ASSERT_TRUE(tev->WaitFor(std::string("Differences: D:\\B\\") + c.name)) << c.name << Dump(*tev);
    EXPECT_TRUE(tev->WaitFor(c.shown)) << c.name << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "Differences:")) << c.name << Dump(*tev);
  }
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
