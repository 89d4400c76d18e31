// Bring up to date on a real terminal, judged on the copies as they are on disk: the newest by
// host stamp to the nanosecond (never by size), equal stamps with other bytes decided by the
// user, links and directories of the row's name left alone, another host name of the same
// alias taken for another file. Every case compares the whole tree, entry by entry, with what
// it should hold afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "tree_entries.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

// A file with a stamp to the nanosecond.
void StampedFile(tevtest::TreeFixture& tree, const std::string& relative, const std::string& content,
                 const std::string& stamp, long nanoseconds) {
  tree.TextFile(relative, content, stamp);
  ASSERT_TRUE(SetStampNs(tree.Host(relative), stamp, nanoseconds)) << relative;
}

struct Step {
  std::string question;  // a text the question shows
  std::string answer;    // "y" or "n"
};

struct Case {
  const char* name;
  std::function<void(tevtest::TreeFixture&)> build;  // the trees below d/
  std::vector<std::string> paths;
  std::string row;                    // the start of the row's text
  std::vector<std::string> shown;     // texts the first question also shows
  std::vector<Step> steps;            // the questions in order and their answers
  std::vector<std::pair<std::string, std::string>> copies;  // (to, from): to ends as from was
};

// Case names in the test output, not bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kStamp = "2000-01-01 12:00:02";

const Case kCases[] = {
    {"TheLaterSecondOfOneDosStepWinsOverALargerFile",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/f.txt", "older and larger\n", "2000-01-01 12:00:02", 0);
       StampedFile(t, "d/B/f.txt", "newer\n", "2000-01-01 12:00:03", 0);
     },
     {"A", "B"},
     "F.TXT",
     {"of 2000-01-01 12:00:03.000000000, 6 bytes", "D:\\A\\f.txt  (replaced: 2000-01-01 12:00:02.000000000, 17 bytes)"},
     {{"The newest copy, D:\\B\\f.txt", "y"}},
     {{"A/f.txt", "B/f.txt"}}},
    {"TheLaterNanosecondOfOneSecondWinsOverALargerFile",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/f.txt", "older and larger\n", kStamp, 100000000);
       StampedFile(t, "d/B/f.txt", "newer\n", kStamp, 900000000);
     },
     {"A", "B"},
     "F.TXT",
     {"D:\\A\\f.txt  (replaced: 2000-01-01 12:00:02.100000000, 17 bytes)"},
     {{"The newest copy, D:\\B\\f.txt", "y"}},
     {{"A/f.txt", "B/f.txt"}}},
    // Equal stamps, other bytes: one question per copy, which wins; no to each leaves all.
    {"EqualStampsOtherBytesTheFirstCopyChosen",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/f.txt", "mine\n", kStamp, 500000000);
       StampedFile(t, "d/B/f.txt", "theirs\n", kStamp, 500000000);
       t.Dir("d/C");
     },
     {"A", "B", "C"},
     "F.TXT",
     {"f.txt: the newest copies have one time stamp,", "2000-01-01 12:00:02.500000000, but other bytes:",
      "D:\\A\\f.txt  5 bytes", "D:\\B\\f.txt  7 bytes"},
     {{"Shall D:\\A\\f.txt win?", "y"}, {"The copy chosen, D:\\A\\f.txt", "y"}},
     {{"B/f.txt", "A/f.txt"}, {"C/f.txt", "A/f.txt"}}},
    {"EqualStampsOtherBytesTheSecondCopyChosen",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/f.txt", "mine\n", kStamp, 500000000);
       StampedFile(t, "d/B/f.txt", "theirs\n", kStamp, 500000000);
       t.Dir("d/C");
     },
     {"A", "B", "C"},
     "F.TXT",
     {"D:\\A\\f.txt  5 bytes", "D:\\B\\f.txt  7 bytes"},
     {{"Shall D:\\A\\f.txt win?", "n"}, {"Shall D:\\B\\f.txt win?", "y"}, {"The copy chosen, D:\\B\\f.txt", "y"}},
     {{"A/f.txt", "B/f.txt"}, {"C/f.txt", "B/f.txt"}}},
    {"EqualStampsOtherBytesNeitherChosen",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/f.txt", "mine\n", kStamp, 500000000);
       StampedFile(t, "d/B/f.txt", "theirs\n", kStamp, 500000000);
       t.Dir("d/C");
     },
     {"A", "B", "C"},
     "F.TXT",
     {"(No to every copy: none wins, nothing is written.)"},
     {{"Shall D:\\A\\f.txt win?", "n"}, {"Shall D:\\B\\f.txt win?", "n"}},
     {}},
    // A link whose target is newer and larger than every file is no copy of the file: it is
    // neither the newest copy nor replaced.
    {"ALinkNewerThanTheFilesIsLeftAlone",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/f.txt", "old\n", "1995-01-01 00:00:00", 0);
       StampedFile(t, "d/B/f.txt", "newest file\n", "1999-05-05 05:05:06", 0);
       StampedFile(t, "d/T/big.txt", "the link's target, larger and newer\n", "2005-01-01 00:00:00", 0);
       t.Dir("d/C");
       ASSERT_EQ(symlink("../T/big.txt", t.Host("d/C/f.txt").c_str()), 0);
       ASSERT_TRUE(SetStampNs(t.Host("d/C/f.txt"), "2006-01-01 00:00:00", 0));
     },
     {"A", "B", "C"},
     "F.TXT",
     {"D:\\A\\f.txt  (replaced: 1995-01-01 00:00:00.000000000, 4 bytes)", "Left alone, not a regular file here:",
      "D:\\C\\f.txt  (a link)"},
     {{"The newest copy, D:\\B\\f.txt", "y"}},
     {{"A/f.txt", "B/f.txt"}}},
    {"ADirectoryOfTheSameNameIsLeftAlone",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/f.txt", "the file\n", "1999-05-05 05:05:06", 0);
       t.TextFile("d/B/f.txt/inside.txt", "kept\n", "1995-01-01 00:00:00");
       t.Stamp("d/B/f.txt", "2005-01-01 00:00:00");
       t.Dir("d/C");
     },
     {"A", "B", "C"},
     "F.TXT",
     {"D:\\C\\f.txt  (created)", "D:\\B\\f.txt  (a directory)"},
     {{"The newest copy, D:\\A\\f.txt", "y"}},
     {{"C/f.txt", "A/f.txt"}}},
    // foo.txt and FOO.TXT show under one alias but are two files: the row's copy goes beside
    // the other one, named by the row's host name.
    {"AnotherHostNameOfTheSameAliasIsAnotherFile",
     [](tevtest::TreeFixture& t) {
       StampedFile(t, "d/A/foo.txt", "the row's file\n", "1999-05-05 05:05:06", 0);
       StampedFile(t, "d/B/FOO.TXT", "another file\n", "1995-01-01 00:00:00", 0);
     },
     {"A", "B"},
     "FOO.TXT ----2 1-",
     {"D:\\B\\foo.txt  (created)"},
     {{"The newest copy, D:\\A\\foo.txt", "y"}},
     {{"B/foo.txt", "A/foo.txt"}}},
};

class BringUpToDateCases : public ::testing::TestWithParam<Case> {};

TEST_P(BringUpToDateCases, WritesOnlyOlderRegularCopiesWithTheWinnersBytes) {
  const Case& c = GetParam();
  tevtest::TreeFixture tree("uptodate");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  ASSERT_NO_FATAL_FAILURE(c.build(tree));
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const TreeEntries before = EntriesOf(tree.Host("d"));
  auto tev = StartTev(tree, c.paths, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("FILE-NAME")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, c.row)) << Dump(*tev);
  tev->Keys({"M-u"});
  ASSERT_FALSE(c.steps.empty());
  ASSERT_TRUE(tev->WaitFor(c.steps.front().question)) << Dump(*tev);
  for (const std::string& text : c.shown) EXPECT_NE(FindContaining(tev->Screen(), text), -1) << text << Dump(*tev);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    ASSERT_TRUE(tev->WaitFor(c.steps[i].question)) << c.steps[i].question << Dump(*tev);
    tev->Type(c.steps[i].answer);
    ASSERT_TRUE(WaitGone(*tev, c.steps[i].question)) << Dump(*tev);
  }
  ASSERT_TRUE(WaitGone(*tev, "Confirmation")) << Dump(*tev);
  ASSERT_TRUE(StillRunning(*tev)) << Dump(*tev);
  TreeEntries expected = before;
  for (const auto& [to, from] : c.copies) expected[to] = before.at(from);
  EXPECT_EQ(EntriesOf(tree.Host("d")), expected);
  ExpectCleanEnd(tev.get());
}

INSTANTIATE_TEST_SUITE_P(BringUpToDate, BringUpToDateCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The question was answered on what it showed: a copy changed while it was open (here a newer
// file put where the older one stood, as another program saves) is never overwritten.
TEST(BringUpToDate, ACopyChangedWhileTheQuestionIsOpenWritesNothing) {
  tevtest::TreeFixture tree("uptodate-race");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  ASSERT_NO_FATAL_FAILURE(StampedFile(tree, "d/A/f.txt", "newest when asked\n", "1999-05-05 05:05:06", 0));
  ASSERT_NO_FATAL_FAILURE(StampedFile(tree, "d/B/f.txt", "old\n", "1995-01-01 00:00:00", 0));
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(MoveCursorTo(*tev, "F.TXT")) << Dump(*tev);
  tev->Keys({"M-u"});
  ASSERT_TRUE(tev->WaitFor("D:\\B\\f.txt  (replaced: 1995-01-01 00:00:00.000000000, 4 bytes)")) << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(StampedFile(tree, "d/B/f.txt", "saved meanwhile, newer\n", "2005-01-01 00:00:00", 0));
  const TreeEntries changed = EntriesOf(tree.Host("d"));
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("f.txt changed while the question was open: nothing was written.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Confirmation")) << Dump(*tev);
  EXPECT_EQ(EntriesOf(tree.Host("d")), changed);
  ExpectCleanEnd(tev.get());
}

// Equal size and stamp, other bytes: one version in the list until content identity splits
// the row; then bring up to date is offered on it and asks which copy wins.
TEST(BringUpToDate, ARowSplitByContentIdentityAsksWhichCopyWins) {
  tevtest::TreeFixture tree("uptodate-split");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/SPLIT.TXT", "aaaa\n", "1997-01-01 00:00:00");
  tree.TextFile("d/B/SPLIT.TXT", "bbbb\n", "1997-01-01 00:00:00");
  const TreeEntries before = EntriesOf(tree.Host("d"));
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(MoveCursorTo(*tev, "SPLIT.TXT --- 12")) << Dump(*tev);
  tev->Keys({"M-b"});
  ASSERT_TRUE(tev->WaitFor("split: bytes differ")) << Dump(*tev);
  tev->Keys({"M-u"});
  ASSERT_TRUE(tev->WaitFor("Shall D:\\A\\SPLIT.TXT win?")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "1997-01-01 00:00:00.000000000, but other bytes:"), -1) << Dump(*tev);
  tev->Type("n");
  ASSERT_TRUE(tev->WaitFor("Shall D:\\B\\SPLIT.TXT win?")) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("D:\\A\\SPLIT.TXT  (replaced: 1997-01-01 00:00:00.000000000, 5 bytes)")) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(WaitGone(*tev, "Confirmation")) << Dump(*tev);
  ASSERT_TRUE(StillRunning(*tev)) << Dump(*tev);
  TreeEntries expected = before;
  expected["A/SPLIT.TXT"] = before.at("B/SPLIT.TXT");
  EXPECT_EQ(EntriesOf(tree.Host("d")), expected);
  ExpectCleanEnd(tev.get());
}


// On { Parent }: only the path chosen is written, from a plan shown first; with a mirror what
// only that path holds goes; a conflict is written only after its own question.
TEST(BringUpToDate, OnParentThePlanOfTheChosenPathIsCarriedOut) {
  tevtest::TreeFixture tree("uptodate-tree");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/new.txt", "newer\n", "1999-01-01 00:00:00");
  tree.TextFile("d/B/new.txt", "old\n", "1995-01-01 00:00:00");
  tree.TextFile("d/C/add/x.txt", "added in C\n", "1996-01-01 00:00:00");
  tree.TextFile("d/B/gone.txt", "only in B\n", "1996-01-01 00:00:00");
  for (const char* t : {"A", "C"}) tree.TextFile(std::string("d/") + t + "/same.txt", "abcd\n", "1997-01-01 00:00:00");
  tree.TextFile("d/B/same.txt", "ab\n", "1997-01-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const TreeEntries before = EntriesOf(tree.Host("d"));
  auto tev = StartTev(tree, {"A", "B", "C"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("FILE-NAME")) << Dump(*tev);
  tev->Keys({"M-u"});
  const std::vector<Step> steps{{"write to every shown path, from the others?", "n"},
                                {"write to D:\\A?", "n"},
                                {"write to D:\\B?", "y"},
                                {"write to D:\\C?", "n"},
                                {"Mirror: also delete", "y"}};
  for (const Step& step : steps) {
    ASSERT_TRUE(tev->WaitFor(step.question)) << step.question << Dump(*tev);
    tev->Type(step.answer);
    ASSERT_TRUE(WaitGone(*tev, step.question)) << Dump(*tev);
  }
  ASSERT_TRUE(tev->WaitFor("Press Y, A or N")) << Dump(*tev);
  for (const char* line : {"Into D:\\B:", "1 to create, 1 to replace, 0 to move, 1 conflicts, 1 to delete",
                           "create    ADD (directory, with all it holds)", "replace   NEW.TXT", "delete    GONE.TXT",
                           "conflict  SAME.TXT (equal stamps, other bytes)"})
    EXPECT_NE(FindContaining(tev->Screen(), line), -1) << line << Dump(*tev);
  tev->Type("a");
  ASSERT_TRUE(tev->WaitFor("Conflict in D:\\B:")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "Write the copy of D:\\A over it?"), -1) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("Bring up to date: 4 done, 0 left.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Confirmation")) << Dump(*tev);
  TreeEntries expected = before;
  expected["B/new.txt"] = before.at("A/new.txt");
  expected["B/add"] = before.at("C/add");
  expected["B/add/x.txt"] = before.at("C/add/x.txt");
  expected["B/same.txt"] = before.at("A/same.txt");
  expected.erase("B/gone.txt");
  EXPECT_EQ(EntriesOf(tree.Host("d")), expected);
  ExpectCleanEnd(tev.get());
}

// In the list of every difference, Alt-U brings the row under the cursor up to date and
// nothing else; in A, which holds the newer copy, that copy is a conflict left as it is.
TEST(BringUpToDate, OnARowOfTheListOfEveryDifferenceOnlyThatRowIsWritten) {
  tevtest::TreeFixture tree("uptodate-row");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/other.txt", "newer\n", "1999-01-01 00:00:00");
  tree.TextFile("d/B/other.txt", "old\n", "1995-01-01 00:00:00");
  tree.TextFile("d/A/sub/x.txt", "newer x\n", "1999-01-01 00:00:00");
  tree.TextFile("d/B/sub/x.txt", "old x\n", "1995-01-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const TreeEntries before = EntriesOf(tree.Host("d"));
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("FILE-NAME")) << Dump(*tev);
  tev->Keys({"M-l"});
  ASSERT_TRUE(tev->WaitFor("Every difference below (2)")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "SUB\\X.TXT")) << Dump(*tev);
  tev->Keys({"M-u"});
  ASSERT_TRUE(tev->WaitFor("Bring up to date SUB\\X.TXT:")) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("Mirror: also delete")) << Dump(*tev);
  tev->Type("n");
  ASSERT_TRUE(tev->WaitFor("Press Y, A or N")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "0 to create, 1 to replace, 0 to move, 0 conflicts"), -1) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "OTHER.TXT"), -1) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("Bring up to date: 1 done, 1 left.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Confirmation")) << Dump(*tev);
  // The list is read again after the write: the row brought up to date is gone from it.
  ASSERT_TRUE(tev->WaitFor("Every difference below (1)")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Every difference below")) << Dump(*tev);
  TreeEntries expected = before;
  expected["B/sub/x.txt"] = before.at("A/sub/x.txt");
  EXPECT_EQ(EntriesOf(tree.Host("d")), expected);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
