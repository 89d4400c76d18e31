// Same stamp, other bytes, on a real terminal: a row that content identity split is a
// difference (differences-only shows it, Ctrl-N stops on it), and compare two copies works on
// it, as on any row held by two paths, before the bytes were compared too.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const std::string kHeading = "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR";
const std::string kEqual = "EQUAL.TXT --- 12 -------- 5 1996-01-01 00:00:00 A---";
const std::string kSplit = "SPLIT.TXT --- 12 -------- 5 1997-01-01 00:00:00 A---";
const std::string kSplitA = "SPLIT.TXT --- 1- -------- 5 1997-01-01 00:00:00 A--- split: bytes differ";
const std::string kSplitB = "              -2          5 1997-01-01 00:00:00 A--- split: bytes differ";
const std::string kTouchedA = "TOUCHED.TXT - 1- ------- 11 1999-01-01 00:00:00 A--- same content: 12";
const std::string kTouchedB = "              -2         11 1998-01-01 00:00:00 A--- same content: 12";

class SplitRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    for (const std::string side : {"d/A", "d/B"}) tree.TextFile(side + "/EQUAL.TXT", "same\n", "1996-01-01 00:00:00");
    tree.TextFile("d/A/SPLIT.TXT", "aaaa\n", "1997-01-01 00:00:00");
    tree.TextFile("d/B/SPLIT.TXT", "bbbb\n", "1997-01-01 00:00:00");
    // Only touched: other stamps, the same bytes.
    tree.TextFile("d/A/TOUCHED.TXT", "same bytes\n", "1999-01-01 00:00:00");
    tree.TextFile("d/B/TOUCHED.TXT", "same bytes\n", "1998-01-01 00:00:00");
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tev = StartTev(tree, {"A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("SPLIT.TXT")) << Dump(*tev);
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }

  // Alt-W on the row under the cursor shows the diff of A's copy and B's.
  void ExpectTheDiffOfTheTwoCopies() {
    tev->Keys({"M-w"});
    ASSERT_TRUE(tev->WaitFor("Differences: D:\\A\\SPLIT.TXT and D:\\B\\SPLIT.TXT")) << Dump(*tev);
    for (const char* line : {"--- D:\\A\\SPLIT.TXT", "+++ D:\\B\\SPLIT.TXT", "-aaaa", "+bbbb"})
      EXPECT_NE(FindContaining(tev->Screen(), line), -1) << line << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "Differences:")) << Dump(*tev);
  }

  tevtest::TreeFixture tree{"splitrows"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(SplitRows, ASplitRowIsADifferenceAndItsCopiesCompare) {
  // Before the bytes are compared: one version in two paths, which compare all the same.
  ASSERT_TRUE(MoveCursorTo(*tev, kSplit)) << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(ExpectTheDiffOfTheTwoCopies());

  tev->Keys({"Home", "M-b"});
  ASSERT_TRUE(WaitForBlock(*tev, {kSplitA, kSplitB})) << Dump(*tev);
  // Differences only: the split row stays, and so does the touched one (its stamps differ);
  // only the file the same everywhere goes.
  tev->Keys({"M-o"});
  ASSERT_TRUE(tev->WaitFor("differences only")) << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kHeading, "{ Parent }", kSplitA, kSplitB, kTouchedA, kTouchedB})) << Dump(*tev);
  // Ctrl-N goes from { Parent } to the split row, and Alt-W compares its two parts.
  tev->Keys({"Home", "C-n"});
  ASSERT_TRUE(WaitForCursor(*tev, kSplitA)) << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(ExpectTheDiffOfTheTwoCopies());
}

}  // namespace
}  // namespace viewertest
