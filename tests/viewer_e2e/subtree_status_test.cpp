// Subtree status (Alt-T) on a real terminal: directory rows marked identical or different
// below after reading every shown tree, the marks of the levels below shown on the way down,
// the differences-only list deciding by them, marks renewed after a write, inside archives
// too, and Esc stopping a long reading with nothing marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const std::string kFileHeading = "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR";
const std::string kDeep = "DEEP -------- 12 <+++DIR++> 1995-01-01 00:00:00 ----";
const std::string kSame = "SAME -------- 12 <+++DIR++> 1995-01-01 00:00:00 ----";
const std::string kStampedB = "STAMPED ----- -2 <+++DIR++> 1996-01-01 00:00:00 ----";
const std::string kStampedA = "              1- <+++DIR++> 1995-01-01 00:00:00 ----";
const std::string kTop = "TOP.TXT ----- 12 -------- 4 1999-01-01 00:00:00 A---";

// A and B: DEEP differs three levels down (DEEP\L1\L2\F.TXT), SAME is the same below,
// STAMPED is the same below though its own stamps differ, TOP.TXT is the same.
void BuildTrees(tevtest::TreeFixture& tree) {
  for (const std::string side : {"d/A", "d/B"}) {
    for (const char* dir : {"/DEEP", "/DEEP/L1", "/DEEP/L1/L2", "/SAME", "/SAME/X", "/STAMPED"})
      tree.Dir(side + dir, "1995-01-01 00:00:00");
    tree.TextFile(side + "/SAME/X/Y.TXT", "same\n", "1998-01-01 00:00:00");
    tree.TextFile(side + "/STAMPED/Z.TXT", "same\n", "1998-01-01 00:00:00");
    tree.TextFile(side + "/TOP.TXT", "top\n", "1999-01-01 00:00:00");
  }
  tree.TextFile("d/A/DEEP/L1/L2/F.TXT", "one\n", "1998-01-01 00:00:00");
  tree.TextFile("d/B/DEEP/L1/L2/F.TXT", "two!\n", "1998-01-01 00:00:00");
  tree.Stamp("d/B/STAMPED", "1996-01-01 00:00:00");
}

class SubtreeStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    BuildTrees(tree);
    tev = StartTev(tree, {"A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("TOP.TXT")) << Dump(*tev);
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }

  tevtest::TreeFixture tree{"subtree"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(SubtreeStatus, MarksEveryDirectoryRowAndTheLevelsBelowOnTheWayDown) {
  // Before the command the rows are as they always were.
  const std::vector<std::string> plain = {kFileHeading, "{ Parent }", kDeep, kSame, kStampedB, kStampedA, kTop};
  ASSERT_TRUE(WaitForList(*tev, plain)) << Dump(*tev);
  tev->Keys({"Down"});
  ASSERT_TRUE(WaitForCursor(*tev, kDeep)) << Dump(*tev);
  tev->Keys({"M-t"});
  ASSERT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", kDeep + " different below: 12",
                                 kSame + " identical below", kStampedB + " identical below", kStampedA, kTop}))
      << Dump(*tev);
  // The cursor stays where it was; walking down, every level on the way to the difference is
  // marked at once.
  ASSERT_TRUE(WaitForCursor(*tev, kDeep + " different below: 12")) << Dump(*tev);
  for (const char* level : {"L1", "L2"}) {
    tev->Keys({"Enter"});
    const std::string row = std::string(level) + " ---------- 12 <+++DIR++> 1995-01-01 00:00:00 ---- different below: 12";
    ASSERT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", row})) << Dump(*tev);
    tev->Keys({"Down"});
    ASSERT_TRUE(WaitForCursor(*tev, row)) << Dump(*tev);
  }
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", "F.TXT ------- -2 -------- 5 1998-01-01 00:00:00 A---",
                                 "              1-          4 1998-01-01 00:00:00 A---"}))
      << Dump(*tev);
}

TEST_F(SubtreeStatus, OnlyDifferencesGoesByWhatLiesBelow) {
  tev->Keys({"M-t"});
  ASSERT_TRUE(tev->WaitFor("identical below")) << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(tev->WaitFor("File Lists Viewer: differences only")) << Dump(*tev);
  // DEEP is shown though its own row is the same everywhere; STAMPED is hidden though its
  // stamps differ.
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", kDeep + " different below: 12"})) << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(WaitGone(*tev, "differences only")) << Dump(*tev);
  tev->Keys({"Home", "C-n"});
  EXPECT_TRUE(WaitForCursor(*tev, kDeep + " different below: 12")) << Dump(*tev);
}

TEST_F(SubtreeStatus, AWriteBelowRenewsTheMark) {
  tev->Keys({"M-t"});
  ASSERT_TRUE(tev->WaitFor(kDeep + " different below: 12")) << Dump(*tev);
  tev->Keys({"Down"});
  ASSERT_TRUE(WaitForCursor(*tev, kDeep + " different below: 12")) << Dump(*tev);
  for (const char* level : {"L1", "L2"}) {
    tev->Keys({"Enter"});
    const std::string row = std::string(level) + " ---------- 12 <+++DIR++> 1995-01-01 00:00:00 ---- different below: 12";
    ASSERT_TRUE(tev->WaitFor(row)) << Dump(*tev);
    tev->Keys({"Down"});
    ASSERT_TRUE(WaitForCursor(*tev, row)) << Dump(*tev);
  }
  tev->Keys({"Enter"});
  const std::string f = "F.TXT ------- -2 -------- 5 1998-01-01 00:00:00 A---";
  ASSERT_TRUE(tev->WaitFor(f)) << Dump(*tev);
  tev->Keys({"Down"});
  ASSERT_TRUE(WaitForCursor(*tev, f)) << Dump(*tev);
  // The copies have one stamp and other bytes: B's is chosen to win and goes to A, so the
  // trees are the same again.
  tev->Keys({"M-u"});
  ASSERT_TRUE(tev->WaitFor("Shall D:\\A\\DEEP\\L1\\L2\\F.TXT win?")) << Dump(*tev);
  tev->Type("n");
  ASSERT_TRUE(tev->WaitFor("Shall D:\\B\\DEEP\\L1\\L2\\F.TXT win?")) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("goes to:")) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("F.TXT ------- 12 -------- 5 1998-01-01 00:00:00 A---")) << Dump(*tev);
  // Up again: each level's mark is renewed by reading only what the copy changed.
  for (const char* level : {"L2", "L1"}) {
    tev->Keys({"Home", "Enter"});
    EXPECT_TRUE(tev->WaitFor(std::string(level) + " ---------- 12 <+++DIR++> 1995-01-01 00:00:00 ---- identical below"))
        << Dump(*tev);
  }
  tev->Keys({"Home", "Enter"});
  EXPECT_TRUE(tev->WaitFor(kDeep + " identical below")) << Dump(*tev);
}

TEST(SubtreeStatusInArchives, MarksTheDirectoriesOfTwoArchives) {
  tevtest::TreeFixture tree("subtreezip");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const tevtest::ZipMember same{"KEEP/X/SAME.TXT", "same", "1994-05-01 12:30:44"};
  tree.Zip("d/A/ARC.ZIP", {same, {"CHANGED/X/Y/F.TXT", "one", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  tree.Zip("d/B/ARC.ZIP", {same, {"CHANGED/X/Y/F.TXT", "other", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  auto tev = StartTev(tree, {"A\\ARC.ZIP", "B\\ARC.ZIP"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("KEEP")) << Dump(*tev);
  tev->Keys({"M-t"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    return FindContaining(rows, "CHANGED") != -1 && rows[std::size_t(FindContaining(rows, "CHANGED"))].find(
                                                        "different below: 12") != std::string::npos &&
           FindContaining(rows, "KEEP") != -1 &&
           rows[std::size_t(FindContaining(rows, "KEEP"))].find("identical below") != std::string::npos;
  })) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

TEST(ThreeTrees, TheMarksNameThePathsThatDifferFromTheRest) {
  tevtest::TreeFixture tree("threetrees");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (const std::string side : {"d/A", "d/B", "d/C"}) {
    tree.Dir(side + "/DEEP", "1995-01-01 00:00:00");
    tree.Dir(side + "/DEEP/X", "1995-01-01 00:00:00");
    tree.TextFile(side + "/DEEP/X/F.TXT", side == "d/C" ? "changed\n" : "same\n", "1998-01-01 00:00:00");
  }
  for (const std::string side : {"d/A", "d/B"}) tree.Dir(side + "/TWO", "1995-01-01 00:00:00");
  // A and C hold the same bytes under other stamps; B's are its own.
  tree.TextFile("d/A/NOTES.TXT", "notes\n", "1999-01-01 00:00:00");
  tree.TextFile("d/B/NOTES.TXT", "other\n", "1998-01-01 00:00:00");
  tree.TextFile("d/C/NOTES.TXT", "notes\n", "1997-01-01 00:00:00");
  auto tev = StartTev(tree, {"A", "B", "C"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  const std::string heading = "FILE-NAME---- *** ------SIZE DATE------ TIME---- ATTR";
  ASSERT_TRUE(tev->WaitFor("NOTES.TXT")) << Dump(*tev);
  tev->Keys({"M-t"});
  tev->Keys({"M-b"});  // on "{ Parent }": every file of the level
  EXPECT_TRUE(WaitForList(*tev, {heading, "{ Parent }",
                                 "DEEP -------- 123 <+++DIR++> 1995-01-01 00:00:00 ---- different below: --3",
                                 "NOTES.TXT --- 1-- -------- 6 1999-01-01 00:00:00 A--- same content: 1-3",
                                 "              -2-          6 1998-01-01 00:00:00 A--- other content",
                                 "              --3          6 1997-01-01 00:00:00 A--- same content: 1-3",
                                 "TWO --------- 12- <+++DIR++> 1995-01-01 00:00:00 ---- different below: --3"}))
      << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

// The reading waits at A's SECOND\STALL (the test seam TEV_TEST_STALL_AT) until Esc stops it,
// however fast the disk: FIRST, read in full in both trees before, is not marked either, and
// the screen is as before.
TEST(SubtreeStatusStopped, EscStopsALongReadingAndNothingIsMarked) {
  tevtest::TreeFixture tree("subtreeesc");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (const std::string side : {"d/A", "d/B"}) {
    tree.TextFile(side + "/FIRST/X/F.TXT", "same\n", "1998-01-01 00:00:00");
    tree.Dir(side + "/SECOND/STALL");
    for (const char* dir : {"/FIRST/X", "/FIRST", "/SECOND/STALL", "/SECOND"})
      tree.Stamp(side + dir, "1995-01-01 00:00:00");
  }
  std::vector<std::string> argv = {TEV_BINARY_DIR "/tev", "A", "B"};
  tevtest::TmuxSession tev(argv, tree.Options(tevtest::TmuxOptions()
                                                  .Size(kWidth, kHeight)
                                                  .Cwd(tree.Host("d"))
                                                  .Env("TEV_TEST_STALL_AT=STALL"),
                                              {{'D', "d"}}));
  ASSERT_TRUE(tev.Started()) << tev.Error();
  const std::vector<std::string> rows = {kFileHeading, "{ Parent }",
                                         "FIRST ------- 12 <+++DIR++> 1995-01-01 00:00:00 ----",
                                         "SECOND ------ 12 <+++DIR++> 1995-01-01 00:00:00 ----"};
  ASSERT_TRUE(WaitForList(tev, rows)) << Dump(tev);
  tev.Keys({"M-t"});
  // Once the reading shows how far it got, Esc stops it.
  ASSERT_TRUE(tev.WaitFor("entries read", 10000)) << Dump(tev);
  tev.Keys({"Escape"});
  ASSERT_TRUE(WaitGone(tev, "entries read")) << Dump(tev);
  ASSERT_TRUE(tev.WaitStable()) << Dump(tev);
  EXPECT_EQ(FindContaining(tev.Screen(), "Quitting program."), -1) << Dump(tev);
  EXPECT_TRUE(WaitForList(tev, rows)) << Dump(tev);
  EXPECT_EQ(FindContaining(tev.Screen(), "below"), -1) << Dump(tev);
  // Walking down shows no marks of a reading that never completed.
  ASSERT_TRUE(MoveCursorTo(tev, "FIRST ")) << Dump(tev);
  tev.Keys({"Enter"});
  EXPECT_TRUE(WaitForList(tev, {kFileHeading, "{ Parent }", "X ----------- 12 <+++DIR++> 1995-01-01 00:00:00 ----"}))
      << Dump(tev);
  ExpectCleanEnd(&tev);
}

}  // namespace
}  // namespace viewertest
