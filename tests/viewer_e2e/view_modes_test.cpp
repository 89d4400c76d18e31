// Viewing from the File Lists Viewer on a real terminal: archives entered in every path, the
// choice of view mode, the choice among copies of a file, and the file browser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

const std::string kPathHeading = "KEY -----BYTES -FILES PATH FILE-MASK";
const std::string kFileHeading = "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR";
// With an archive among two or more paths: times to the minute, no seconds column.
const std::string kArchiveHeading = "FILE-NAME---- ** ------SIZE DATE------ TIME- ATTR";
const std::string kReadmeRow = "README.TXT -- 1- ----- 1234 1994-05-01 12:30:44 A---";

class ViewModes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    }
  }
  // Starts `tev A B` in D:\ and waits until the file list shows `firstRow` after the parent.
  void Start(const std::string& firstRow) {
    tev = StartTev(tree, {"A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }", firstRow})) << Dump(*tev);
  }

  tevtest::TreeFixture tree{"views"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

class ViewArchives : public ViewModes {
 protected:
  void SetUp() override {
    ViewModes::SetUp();
    BuildArchiveTrees(tree);
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
};

class ViewCopies : public ViewModes {
 protected:
  void SetUp() override {
    ViewModes::SetUp();
    BuildTwoTrees(tree);
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
};

// True when a path-list row of key `key` ends with `end` (used where a total depends on the
// size zip gave an archive).
bool HasPathRow(const std::vector<std::string>& rows, const std::string& key, const std::string& end) {
  for (const std::string& row : rows) {
    std::string text = Inner(row);
    if (text.rfind("  " + key + " ", 0) == 0 && text.size() >= end.size() &&
        text.compare(text.size() - end.size(), end.size(), end) == 0)
      return true;
  }
  return false;
}

// Waits for the archive trees; the row after "{ Parent }" is ARCH.ZIP, whose size zip chose.
void WaitForArchiveTrees(tevtest::TmuxSession& tev) {
  ASSERT_TRUE(tev.WaitUntil([](const std::vector<std::string>& rows) {
    int y = FindInner(rows, kFileHeading);
    return y >= 0 && y + 2 < static_cast<int>(rows.size()) && Inner(rows[y + 1]) == "{ Parent }" &&
           Inner(rows[y + 2]).rfind("ARCH.ZIP ---- ", 0) == 0;
  })) << Dump(tev);
}

TEST_F(ViewArchives, EnterOnAZipEntersItInEveryPath) {
  tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_NO_FATAL_FAILURE(WaitForArchiveTrees(*tev));
  ASSERT_TRUE(MoveCursorTo(*tev, "ARCH.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1         10      1 D:\\A\\ARCH.ZIP *.*",
                                  "  2         30      2 D:\\B\\ARCH.ZIP *.*"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kArchiveHeading, "{ Parent }",
                                  "M1.TXT ------ 12 ------- 10 1994-05-01 12:30 ----",
                                  "M2.TXT ------ -2 ------- 20 1994-06-02 08:15 ----"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);

  // Out of the archives again, onto the archive's row.
  tev->Keys({"Enter"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    return HasPathRow(rows, "1", " D:\\A *.*") && HasPathRow(rows, "2", " D:\\B *.*");
  })) << Dump(*tev);
  // B's archive is the newer one: its version comes first.
  EXPECT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("ARCH.ZIP ---- -2 ", 0) == 0;
  })) << Dump(*tev);
}

TEST_F(ViewArchives, AltVOffersTheViewModesAndZipReadsAnyFileAsAnArchive) {
  tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_NO_FATAL_FAILURE(WaitForArchiveTrees(*tev));
  ASSERT_TRUE(MoveCursorTo(*tev, "DATA.BIN ")) << Dump(*tev);
  tev->Keys({"M-v"});
  ASSERT_TRUE(tev->WaitFor("Select view mode:")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor(".ZOO")) << Dump(*tev);
  // TEXT first, then the archive types in the order of their table.
  std::vector<std::string> rows = tev->Screen();
  int previous = FindContaining(rows, "Select view mode:");
  for (const char* mode : {"TEXT", ".ARC", ".LZH", ".ZIP", ".ZOO"}) {
    int y = -1;
    for (int i = previous + 1; i < static_cast<int>(rows.size()) && y < 0; ++i)
      if (rows[i].find(mode) != std::string::npos) y = i;
    EXPECT_GT(y, previous) << mode << Dump(*tev);
    previous = y;
  }
  EXPECT_TRUE(WaitForCursor(*tev, "TEXT")) << Dump(*tev);

  // Esc leaves the choice without viewing anything.
  tev->Keys({"Escape"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& r) {
    return FindContaining(r, "Select view mode:") < 0;
  })) << Dump(*tev);
  EXPECT_EQ(CursorText(*tev).rfind("DATA.BIN ", 0), 0u) << Dump(*tev);

  // .ZIP on DATA.BIN lists it as a ZIP archive in both paths, shown with its type.
  tev->Keys({"M-v"});
  ASSERT_TRUE(WaitForCursor(*tev, "TEXT")) << Dump(*tev);
  tev->Keys({"Down", "Down", "Down"});
  ASSERT_TRUE(WaitForCursor(*tev, ".ZIP")) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1          5      1 D:\\A\\DATA.BIN[.ZIP] *.*",
                                  "  2          0      0 D:\\B\\DATA.BIN[.ZIP] [DOES NOT EXIST] *.*"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kArchiveHeading, "{ Parent }",
                                  "INSIDE.TXT -- 1- -------- 5 1994-08-08 08:08 ----"}))
      << Dump(*tev);
}

TEST_F(ViewArchives, AFileInOnePathOnlyOpensTheBrowserAtOnce) {
  tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_NO_FATAL_FAILURE(WaitForArchiveTrees(*tev));
  ASSERT_TRUE(MoveCursorTo(*tev, "SOLO.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "solo line 1")) << Dump(*tev);
  EXPECT_GE(FindContaining(tev->Screen(), "solo line 2"), 0) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "Alternative Files"), 0) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& r) {
    return FindContaining(r, "File Viewer") < 0;
  })) << Dump(*tev);
  EXPECT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("SOLO.TXT ", 0) == 0;
  })) << Dump(*tev);
}

// A named pipe is listed (system attribute) but cannot be opened as a file: the browser says
// so instead of waiting for a writer that never comes.
TEST_F(ViewArchives, AFileThatCannotBeOpenedIsReportedAndTheViewerGoesOn) {
  tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_NO_FATAL_FAILURE(WaitForArchiveTrees(*tev));
  ASSERT_TRUE(MoveCursorTo(*tev, "PIPE.TXT ")) << Dump(*tev);
  EXPECT_EQ(CursorText(*tev), "PIPE.TXT ---- 1- -------- 0 1994-01-01 00:00:00 -S--") << Dump(*tev);
  tev->Keys({"Enter"});
  // The open fails with error 5 (not a regular file), reported first ...
  ASSERT_TRUE(tev->WaitFor("Failure in open().")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("Error code : 5")) << Dump(*tev);
  tev->Keys({"Enter"});
  // ... then the browser's own message: its title "File Viewer", a blank, the path.
  ASSERT_TRUE(tev->WaitFor("Can not open file for browsing.")) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  EXPECT_GE(FindContaining(rows, "File Viewer D:\\A\\PIPE.TXT[TEXT]"), 0) << Dump(*tev);
  EXPECT_GE(FindContaining(rows, "D:\\A\\PIPE.TXT"), 0) << Dump(*tev);
  EXPECT_GE(FindContaining(rows, "Press the <Enter> key to continue."), 0) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& r) {
    return FindContaining(r, "Can not open file for browsing.") < 0;
  })) << Dump(*tev);
  EXPECT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("PIPE.TXT ", 0) == 0;
  })) << Dump(*tev);
}

TEST_F(ViewCopies, ATextFileInTwoPathsOffersTheCopiesAndBrowsesTheChosenOne) {
  Start("ONLY -------- 1- <+++DIR++> 1995-03-04 05:06:08 ----");
  ASSERT_TRUE(MoveCursorTo(*tev, "README.TXT ")) << Dump(*tev);
  ASSERT_EQ(CursorText(*tev), kReadmeRow) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("Alternative Files")) << Dump(*tev);
  // Each copy is its path with the view type in brackets, in path order.
  ASSERT_TRUE(tev->WaitFor("D:\\B\\README.TXT[TEXT]")) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  int first = FindContaining(rows, "D:\\A\\README.TXT[TEXT]");
  int second = FindContaining(rows, "D:\\B\\README.TXT[TEXT]");
  EXPECT_GE(first, 0) << Dump(*tev);
  EXPECT_GT(second, first) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "D:\\A\\README.TXT[TEXT]")) << Dump(*tev);

  // The second copy is the one browsed.
  tev->Keys({"Down"});
  ASSERT_TRUE(WaitForCursor(*tev, "D:\\B\\README.TXT[TEXT]")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
  ASSERT_TRUE(WaitForCursor(*tev, "README two line 001")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "README one"), 0) << Dump(*tev);

  // PgDn moves a screenful on: the first line scrolls away and the cursor is further down.
  tev->Keys({"NPage"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& r) {
    return FindContaining(r, "README two line 001") < 0;
  })) << Dump(*tev);
  std::string paged = CursorText(*tev);
  EXPECT_EQ(paged.rfind("README two line ", 0), 0u) << Dump(*tev);
  EXPECT_GT(std::atoi(paged.substr(std::string("README two line ").size()).c_str()), 1) << paged;

  // End goes to the last line.
  tev->Keys({"End"});
  EXPECT_TRUE(WaitForCursor(*tev, "README two line 060")) << Dump(*tev);

  // Esc returns to the copies, Esc again to the viewer, on the same row.
  tev->Keys({"Escape"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& r) {
    return FindContaining(r, "File Viewer") < 0 && FindContaining(r, "Alternative Files") >= 0;
  })) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& r) {
    return FindContaining(r, "Alternative Files") < 0;
  })) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, kReadmeRow)) << Dump(*tev);
}

// MIX is a file in A and a directory in B: one row, each version in its own columns; Enter
// walks into B's directory with A's path marked as not existing, and Alt-V TEXT browses A's
// file.
class ViewMixed : public ViewModes {
 protected:
  void SetUp() override {
    ViewModes::SetUp();
    tree.TextFile("d/A/MIX", "mixed file line 1\nmixed file line 2\n", "1999-01-02 03:04:06");
    tree.TextFile("d/B/MIX/INNER.TXT", "inner\n", "1998-01-01 00:00:00");
    tree.Dir("d/B/MIX", "2000-06-07 08:09:10");
    tree.Stamp("d/A", "1990-01-01 00:00:00");
    tree.Stamp("d/B", "1990-01-01 00:00:00");
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
};

TEST_F(ViewMixed, AFileAndADirectoryOfOneNameAreEachViewedAsWhatTheyAre) {
  const std::string dirLine = "MIX --------- -2 <+++DIR++> 2000-06-07 08:09:10 ----";
  const std::string fileLine = "              1-         36 1999-01-02 03:04:06 A---";
  Start(dirLine);
  ASSERT_TRUE(WaitForBlock(*tev, {"{ Parent }", dirLine, fileLine})) << Dump(*tev);

  tev->Keys({"Down"});
  ASSERT_TRUE(WaitForCursor(*tev, dirLine)) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading,
                                  "  1          0      0 D:\\A\\MIX [DOES NOT EXIST] *.*",
                                  "  2          6      1 D:\\B\\MIX *.*"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }",
                                  "INNER.TXT --- -2 -------- 6 1998-01-01 00:00:00 A---"}))
      << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "unreadable"), 0) << Dump(*tev);

  // Back up onto MIX, then view the file's copy.
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForCursor(*tev, dirLine)) << Dump(*tev);
  tev->Keys({"M-v"});
  ASSERT_TRUE(WaitForCursor(*tev, "TEXT")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "mixed file line 1")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "Alternative Files"), 0) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitForCursor(*tev, dirLine)) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
