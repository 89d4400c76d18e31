// The File Lists Viewer on a real terminal: the merged view of two trees, row for row, and
// the walk of both trees in step.
#include <unistd.h>

#include <gtest/gtest.h>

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

const std::vector<std::string> kTopPaths = {
    kPathHeading,
    "  1       1330      4 D:\\A *.*",
    "  2       1296      3 D:\\B *.*",
};
const std::vector<std::string> kTopFiles = {
    kFileHeading,
    "{ Parent }",
    "ONLY -------- 1- <+++DIR++> 1995-03-04 05:06:08 ----",
    "README.TXT -- 1- ----- 1234 1994-05-01 12:30:44 A---",
    "              -2       1200 1994-01-01 10:00:00 A---",
    "SAME.DAT ---- 12 ------- 96 1993-02-03 04:05:06 A---",
    "SUB --------- 12 <+++DIR++> 1995-02-03 04:05:06 ----",
};

class ListsViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    BuildTwoTrees(tree);
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
  // Starts `tev A B` in D:\ and waits for its first complete screen.
  void StartOnBothTrees() {
    tev = StartTev(tree, {"A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(WaitForList(*tev, kTopFiles)) << Dump(*tev);
  }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    }
  }

  tevtest::TreeFixture tree{"lists"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(ListsViewer, TwoDirectoriesShowTitlePathListAndMergedFileList) {
  ASSERT_NO_FATAL_FAILURE(StartOnBothTrees());
  std::vector<std::string> rows = tev->Screen();
  // The frame: title on the top line, key legend on the bottom line.
  EXPECT_EQ(Cells(rows[0]).front(), "\u250C") << Dump(*tev);
  EXPECT_NE(rows[0].find("File Lists Viewer"), std::string::npos) << Dump(*tev);
  EXPECT_NE(rows[kHeight - 1].find("Esc-Quit F10-Menu"), std::string::npos) << Dump(*tev);

  int paths = FindBlock(rows, kTopPaths);
  int files = FindList(rows, kTopFiles);
  ASSERT_GE(paths, 0) << Dump(*tev);
  ASSERT_GE(files, 0) << Dump(*tev);
  // The path list stands above the file list with one empty row between them.
  EXPECT_EQ(files, paths + static_cast<int>(kTopPaths.size()) + 1) << Dump(*tev);
  EXPECT_EQ(Inner(rows[files - 1]), "") << Dump(*tev);

  // The cursor starts on "{ Parent }", and the path list shows no cursor of its own.
  EXPECT_EQ(CursorRows(*tev).size(), 1u) << Dump(*tev);
  EXPECT_EQ(CursorText(*tev), "{ Parent }") << Dump(*tev);
}

TEST_F(ListsViewer, EnterWalksBothTreesIntoADirectoryAndParentWalksBack) {
  ASSERT_NO_FATAL_FAILURE(StartOnBothTrees());
  ASSERT_TRUE(MoveCursorTo(*tev, "SUB ")) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1         10      1 D:\\A\\SUB *.*",
                                  "  2         17      2 D:\\B\\SUB *.*"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }",
                                  "EXTRA.DAT --- -2 -------- 7 1996-02-02 02:02:02 A---",
                                  "INNER.TXT --- 12 ------- 10 1996-01-01 00:00:00 A---"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);

  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, kTopPaths)) << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, kTopFiles)) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "SUB --------- 12 <+++DIR++> 1995-02-03 04:05:06 ----"))
      << Dump(*tev);
}

TEST_F(ListsViewer, ADirectoryOfOnePathOnlyMarksTheOtherAsAbsent) {
  ASSERT_NO_FATAL_FAILURE(StartOnBothTrees());
  ASSERT_TRUE(MoveCursorTo(*tev, "ONLY ")) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1         12      1 D:\\A\\ONLY *.*",
                                  "  2          0      0 D:\\B\\ONLY [DOES NOT EXIST] *.*"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }",
                                  "NOTE.TXT ---- 1- ------- 12 1996-03-03 03:03:04 A---"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);

  // Back up: the absent path's parent is the real D:\B again.
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, kTopPaths)) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "ONLY -------- 1- <+++DIR++> 1995-03-04 05:06:08 ----"))
      << Dump(*tev);
}

// How the command line's paths are read: relative to the working directory, "/" as a
// separator, lower case, "..", and "." when there is none.
TEST_F(ListsViewer, CommandLinePathsAreMadeAbsoluteAndUpperCase) {
  const struct {
    std::vector<std::string> args;
    const char* cwd;
    const char* pathRow;
  } cases[] = {
      {{}, "d/A", "  1       1330      4 D:\\A *.*"},
      {{"a/../b"}, "d", "  1       1296      3 D:\\B *.*"},
      {{"..\\a"}, "d/B", "  1       1330      4 D:\\A *.*"},
      {{"d:/b/sub"}, "d/A", "  1         17      2 D:\\B\\SUB *.*"},
  };
  for (const auto& c : cases) {
    std::string label = "cwd " + std::string(c.cwd) + ", args:";
    for (const std::string& a : c.args) label += " " + a;
    std::unique_ptr<tevtest::TmuxSession> one = StartTev(tree, c.args, c.cwd);
    ASSERT_TRUE(one->Started()) << one->Error();
    // One path: no key column in the file list, and one row in the path list.
    EXPECT_TRUE(WaitForBlock(*one, {kPathHeading, c.pathRow, ""})) << label << Dump(*one);
    EXPECT_GE(FindInner(one->Screen(), "FILE-NAME---- ------SIZE DATE------ TIME---- ATTR"), 0)
        << label << Dump(*one);
    EXPECT_TRUE(Quit(*one)) << label << Dump(*one);
    EXPECT_EQ(one->ExitStatus(), 0) << label;
  }
}

// Attributes as the DOS layer gives them: hidden for a leading dot, read-only for a file its
// user may not write. Root may write anything, so under root the program runs as an
// unprivileged user that owns the tree; a file it may write stays without the mark.
TEST_F(ListsViewer, HiddenAndReadOnlyFilesShowTheirAttributes) {
  constexpr int kNobody = 65534;
  tree.File("d/H/.secret", 3, "1994-05-01 12:30:44");
  tree.File("d/H/LOCKED.TXT", 5, "1994-05-01 12:30:44");
  tree.File("d/H/OPEN.TXT", 7, "1994-05-01 12:30:44");
  tree.ReadOnly("d/H/LOCKED.TXT");
  if (geteuid() == 0) tree.GiveTo(kNobody);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tev = StartTev(tree, {"H"}, "d", {{'D', "d"}}, kNobody);
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForBlock(*tev, {"LOCKED.TXT -- -------- 5 1994-05-01 12:30:44 A--R",
                                  "OPEN.TXT ---- -------- 7 1994-05-01 12:30:44 A---"}))
      << Dump(*tev);
  // The hidden file's alias keeps the start of its name, drops the dot and holds "~".
  std::vector<std::string> rows = tev->Screen();
  int y = FindContaining(rows, "3 1994-05-01 12:30:44 A-H-");
  ASSERT_GE(y, 0) << Dump(*tev);
  std::string hidden = Inner(rows[y]);
  EXPECT_EQ(hidden.rfind("SEC", 0), 0u) << hidden;
  EXPECT_NE(hidden.substr(0, 12).find('~'), std::string::npos) << hidden;
}

}  // namespace
}  // namespace viewertest
