// Tagged rows on a real terminal: rows of three kinds (a file, a link, a directory) tagged
// with Alt-R, copied and deleted as one set after one question, on two and on three trees;
// every tree is compared byte for byte afterwards, so the set took exactly its entries and
// nothing else changed. A failure in the middle of a set stops it there and says so, with
// the rest left as it was and still tagged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/files/tree_ops_fixture.h"
#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

using Lines = std::vector<std::string>;
const std::set<std::string> kTagged = {"LINK", "ONE.TXT", "SUB"};

// The snapshot's lines (each an entry, by its path below the tree), sorted. The fixture's
// files hold no line feed, so every line is one whole entry.
Lines SnapshotLines(const std::string& hostPath) {
  Lines lines;
  std::istringstream in(TreeOpsTest::Snapshot(hostPath));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The first path component of a snapshot line.
std::string TopName(const std::string& line) { return line.substr(0, line.find_first_of("/ ")); }

// The lines of the entries (and what lies below them) whose top name is in / not in the set.
Lines Only(const Lines& lines, const std::set<std::string>& names, bool inside) {
  Lines kept;
  for (const std::string& line : lines) {
    if ((names.count(TopName(line)) != 0) == inside) kept.push_back(line);
  }
  return kept;
}

std::string Text(const Lines& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

Lines Joined(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

class TaggedRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tree.Dir("d/A", "1995-02-03 04:05:06");
    tree.TextFile("d/A/ONE.TXT", "the first file, in A", "1994-05-01 12:30:44");
    tree.TextFile("d/A/KEEP.TXT", "not tagged", "1994-05-01 12:30:44");
    tree.Dir("d/A/SUB", "1995-02-03 04:05:06");
    tree.TextFile("d/A/SUB/IN.TXT", "inside the directory", "1994-05-01 12:30:44");
    tree.Dir("d/A/SUB/DEEP", "1995-02-03 04:05:06");
    tree.TextFile("d/A/SUB/DEEP/LAST.DAT", std::string(3000, 'x'), "1994-05-01 12:30:44");
    ASSERT_EQ(symlink("ONE.TXT", tree.Host("d/A/LINK").c_str()), 0);
    tree.Dir("d/B", "1995-02-03 04:05:06");
    tree.TextFile("d/B/ONE.TXT", "an older first file", "1993-01-01 10:00:00");
    tree.TextFile("d/B/ONLYB.TXT", "only in B", "1994-05-01 12:30:44");
    tree.Dir("d/C", "1995-02-03 04:05:06");
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  void Start(const std::vector<std::string>& args, int user = -1) {
    tev = StartTev(tree, args, "d", {{'D', "d"}}, user);
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("FILE-NAME----")) << Dump(*tev);
  }
  // Tags the three rows: a link, a file and a directory.
  void TagThree() {
    for (const char* row : {"LINK", "ONE.TXT", "SUB"}) {
      ASSERT_TRUE(MoveCursorTo(*tev, row)) << Dump(*tev);
      tev->Keys({"M-r"});
      ASSERT_TRUE(tev->WaitUntil([&](const Lines& rows) {
        for (const std::string& line : rows) {
          if (Inner(line).rfind(std::string(row) + " ", 0) == 0) return line.find("\u25A0") != std::string::npos;
        }
        return false;
      })) << Dump(*tev);
    }
  }
  int TaggedOnScreen() {
    int n = 0;
    for (const std::string& row : tev->Screen()) n += row.find("\u25A0") != std::string::npos;
    return n;
  }
  // Opens the copy dialog on the tagged rows, from the source row of the path list (0 the first)
  // to the destination typed, and answers the question.
  void Copy(int sourceRow, const std::string& destination, const char* answer) {
    tev->Keys({"M-c"});
    ASSERT_TRUE(tev->WaitFor("<tagged rows>")) << Dump(*tev);
    for (int i = 0; i < sourceRow; ++i) tev->Keys({"Down"});
    tev->Keys({"Tab"});  // to the mask field, then round to the destination field
    tev->Keys({"Tab"});
    tev->Type(destination);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor("will be copied to")) << Dump(*tev);
    question = tev->Screen();
    tev->Keys({answer});
    ASSERT_TRUE(WaitGone(*tev, "will be copied to")) << Dump(*tev);
    if (std::string(answer) == "n") tev->Keys({"Escape"});  // declined, the dialog stays
    // The dialog closes once the copy is done (its title, which no box over it hides).
    ASSERT_TRUE(WaitGone(*tev, "Copy regular or directory files")) << Dump(*tev);
    ASSERT_TRUE(StillRunning(*tev));  // and the screen has settled: the writes are over
  }
  void Delete(int pathRow, const char* answer) {
    tev->Keys({"M-d"});
    ASSERT_TRUE(tev->WaitFor("<tagged rows>")) << Dump(*tev);
    for (int i = 0; i < pathRow; ++i) tev->Keys({"Down"});
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor("will be destroyed!")) << Dump(*tev);
    question = tev->Screen();
    tev->Keys({answer});
    ASSERT_TRUE(WaitGone(*tev, "will be destroyed!")) << Dump(*tev);
    if (std::string(answer) == "n") tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "Delete regular or directory files")) << Dump(*tev);
    ASSERT_TRUE(StillRunning(*tev));
  }

  tevtest::TreeFixture tree{"taggedrows"};
  std::unique_ptr<tevtest::TmuxSession> tev;
  Lines question;
};

TEST_F(TaggedRows, ASetIsCopiedAndDeletedWholeOnThreeTreesAndNothingElseChanges) {
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B", "C"}));
  ASSERT_NO_FATAL_FAILURE(TagThree());
  const Lines a = SnapshotLines(tree.Host("d/A"));
  const Lines b = SnapshotLines(tree.Host("d/B"));
  ASSERT_EQ(Only(a, kTagged, true).size(), 6u);  // LINK, ONE.TXT, SUB and three below it

  // No: every tree stays as it was.
  ASSERT_NO_FATAL_FAILURE(Copy(0, "D:\\B", "n"));
  EXPECT_EQ(SnapshotLines(tree.Host("d/B")), b);

  // Yes: B gets A's three entries whole (its older ONE.TXT replaced), keeps what only it had.
  ASSERT_NO_FATAL_FAILURE(Copy(0, "D:\\B", "y"));
  EXPECT_NE(FindContaining(question, "3 entries: 4 files and 2 directories, 3040 bytes in all."), -1)
      << Text(question);
  EXPECT_NE(FindContaining(question, "This overwrites:"), -1) << Text(question);
  EXPECT_EQ(SnapshotLines(tree.Host("d/A")), a);
  EXPECT_EQ(SnapshotLines(tree.Host("d/B")), Joined(Only(a, kTagged, true), Only(b, kTagged, false)));
  EXPECT_EQ(SnapshotLines(tree.Host("d/C")), Lines{});
  EXPECT_TRUE(tev->WaitUntil([&](const Lines&) { return TaggedOnScreen() == 3; })) << Dump(*tev);  // the re-read level keeps its tags

  // And into C, which held nothing: the question names nothing overwritten.
  ASSERT_NO_FATAL_FAILURE(Copy(0, "D:\\C", "y"));
  EXPECT_EQ(FindContaining(question, "This overwrites:"), -1) << Text(question);
  EXPECT_EQ(SnapshotLines(tree.Host("d/C")), Only(a, kTagged, true));

  // Deleting the set from B takes exactly the three entries; A and C stay byte for byte.
  ASSERT_NO_FATAL_FAILURE(Delete(1, "y"));
  EXPECT_NE(FindContaining(question, "D:\\B"), -1) << Text(question);
  EXPECT_EQ(SnapshotLines(tree.Host("d/B")), Only(b, kTagged, false));
  EXPECT_EQ(SnapshotLines(tree.Host("d/A")), a);
  EXPECT_EQ(SnapshotLines(tree.Host("d/C")), Only(a, kTagged, true));
  EXPECT_TRUE(tev->WaitUntil([&](const Lines&) { return TaggedOnScreen() == 3; })) << Dump(*tev);  // the rows still exist in A and C

  // Deleted from A and C too, the rows are gone, and their tags with them: the dialogs offer
  // the mask again.
  ASSERT_NO_FATAL_FAILURE(Delete(0, "y"));
  ASSERT_NO_FATAL_FAILURE(Delete(2, "y"));
  EXPECT_EQ(SnapshotLines(tree.Host("d/A")), Only(a, kTagged, false));
  EXPECT_EQ(SnapshotLines(tree.Host("d/C")), Lines{});
  EXPECT_TRUE(tev->WaitUntil([&](const Lines&) { return TaggedOnScreen() == 0; })) << Dump(*tev);
  tev->Keys({"M-d"});
  ASSERT_TRUE(tev->WaitFor("Mask of files to delete")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "<tagged rows>"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(StillRunning(*tev));
}

TEST_F(TaggedRows, OnTwoTreesAFailureStopsTheSetAndSaysWhatWasDone) {
  // A's ONE.TXT cannot be read by the user tev runs as: the set stops there (after LINK, the
  // first in the list's order); SUB is not copied and stays tagged.
  constexpr int kNobody = 65534;
  if (geteuid() == 0) tree.GiveTo(kNobody);
  ASSERT_EQ(chmod(tree.Host("d/A/ONE.TXT").c_str(), 0), 0);
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}, kNobody));
  ASSERT_NO_FATAL_FAILURE(TagThree());
  const Lines a = SnapshotLines(tree.Host("d/A"));
  const Lines b = SnapshotLines(tree.Host("d/B"));
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("<tagged rows>")) << Dump(*tev);
  tev->Keys({"Tab", "Tab"});
  tev->Type("D:\\B");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("will be copied to")) << Dump(*tev);
  tev->Keys({"y"});
  // Whatever the copy itself reports first is continued past, up to the set's own message.
  ASSERT_TRUE(tev->WaitUntil([&](const Lines& rows) {
    if (FindContaining(rows, "Copied 1 of the 3 tagged entries.") != -1) return true;
    if (FindContaining(rows, "Press the <Enter> key") != -1) tev->Keys({"Enter"});
    return false;
  }, 15000)) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "1 other entry was left as it was, still tagged."), -1) << Dump(*tev);
  tev->Keys({"Enter"});
  tev->Keys({"Escape"});  // the dialog stays after a failure
  ASSERT_TRUE(WaitGone(*tev, "Copy regular or directory files")) << Dump(*tev);
  ASSERT_TRUE(StillRunning(*tev));
  EXPECT_EQ(SnapshotLines(tree.Host("d/A")), a);
  EXPECT_EQ(SnapshotLines(tree.Host("d/B")), Joined(Only(a, {"LINK"}, true), b));
  EXPECT_TRUE(tev->WaitUntil([&](const Lines&) { return TaggedOnScreen() == 3; })) << Dump(*tev);
  // Alt-Z untags every row.
  tev->Keys({"M-z"});
  ASSERT_TRUE(tev->WaitUntil([&](const Lines&) { return TaggedOnScreen() == 0; })) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
}

TEST_F(TaggedRows, InTheListOfEveryDifferenceTheTaggedRowsAreDeletedFromThePathPicked) {
  tree.Dir("d/B/SUB", "1995-02-03 04:05:06");
  tree.TextFile("d/B/SUB/IN.TXT", "inside the directory", "1994-05-01 12:30:44");
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}));
  const Lines a = SnapshotLines(tree.Host("d/A"));
  const Lines b = SnapshotLines(tree.Host("d/B"));
  tev->Keys({"M-l"});
  ASSERT_TRUE(tev->WaitFor("Every difference below")) << Dump(*tev);
  // A row two levels down (only in A) and a row inside it, a file that differs, and a file
  // only B holds. The row inside the tagged directory goes with the directory: counted once,
  // and not deleted again after it.
  for (const char* row : {"ONE.TXT", "ONLYB.TXT", "SUB\\DEEP", "SUB\\DEEP\\LAST.DAT"}) {
    for (int i = 0; i < 12 && CursorText(*tev).rfind(row, 0) != 0; ++i) {
      tev->Keys({"Down"});
      tev->WaitUntil([&](const Lines&) { return true; }, 100);
    }
    ASSERT_EQ(CursorText(*tev).rfind(row, 0), 0u) << Dump(*tev);
    tev->Keys({"M-r"});
    ASSERT_TRUE(tev->WaitUntil([&](const Lines&) { return CursorText(*tev).find("\u25A0") != std::string::npos; }))
        << Dump(*tev);
  }
  ASSERT_TRUE(tev->WaitFor("4 tagged")) << Dump(*tev);
  tev->Keys({"M-d"});
  ASSERT_TRUE(tev->WaitFor("Delete the tagged rows from")) << Dump(*tev);
  tev->Keys({"Enter"});  // D:\A, the first
  ASSERT_TRUE(tev->WaitFor("will be destroyed!")) << Dump(*tev);
  const Lines asked = tev->Screen();
  EXPECT_NE(FindContaining(asked, "2 entries: 2 files and 1 directory, 3020 bytes in all."), -1) << Text(asked);
  EXPECT_NE(FindContaining(asked, "1 tagged row is not there and stays as it is."), -1) << Text(asked);
  tev->Keys({"y"});
  ASSERT_TRUE(WaitGone(*tev, "will be destroyed!")) << Dump(*tev);
  // The list is read again: the rows of SUB\DEEP are gone with their tags; ONE.TXT (now B's
  // alone) and ONLYB.TXT keep theirs.
  ASSERT_TRUE(tev->WaitFor("Every difference below (4), 2 tagged")) << Dump(*tev);
  Lines expected;
  for (const std::string& line : a) {
    if (TopName(line) != "ONE.TXT" && line.rfind("SUB/DEEP", 0) != 0) expected.push_back(line);
  }
  EXPECT_EQ(SnapshotLines(tree.Host("d/A")), expected);
  EXPECT_EQ(SnapshotLines(tree.Host("d/B")), b);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Every difference below")) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
}

}  // namespace
}  // namespace viewertest
