// The viewer's commands on a real terminal: which exist when, the dialogs they open, and what
// delete, copy and "Exit to directory" do to the disk, the lists and the program's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

const std::string kUnknownKey = "UNKNOWN COMMAND KEY";
const std::string kFileHeading = "FILE-NAME----";

class ViewerCommands : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
      // Quitting prints nothing; only "Exit to directory" writes to standard output.
      EXPECT_EQ(tev->Stdout(), "");
    }
    // A run that left objects in use ends with a fatal error instead of 0.
    if (tev) {
      EXPECT_EQ(tev->ExitStatus(), 0) << Dump(*tev);
    }
  }
  void Start(const std::vector<std::string>& args, const std::string& cwd = "d",
             const std::vector<std::pair<char, std::string>>& drives = {{'D', "d"}}) {
    tev = StartTev(tree, args, cwd, drives);
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  }
  // The text of the row under the first row containing `label` (a field below its prompt).
  std::string RowBelow(const std::string& label) {
    std::vector<std::string> rows = tev->Screen();
    int y = FindContaining(rows, label);
    return y >= 0 && y + 1 < int(rows.size()) ? rows[y + 1] : std::string();
  }
  bool WaitForRowBelow(const std::string& label, const std::string& text) {
    return tev->WaitUntil([&](const std::vector<std::string>& rows) {
      int y = FindContaining(rows, label);
      return y >= 0 && y + 1 < int(rows.size()) && rows[y + 1].find(text) != std::string::npos;
    });
  }
  bool WaitGone(const std::string& text) {
    return tev->WaitUntil([&](const std::vector<std::string>& rows) {
      return FindContaining(rows, text) < 0;
    });
  }
  // A key that no command takes: the unknown-key message, closed again.
  void ExpectUnknown(const std::string& key) {
    tev->Keys({key});
    ASSERT_TRUE(tev->WaitFor(kUnknownKey)) << key << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(kUnknownKey)) << key << Dump(*tev);
  }
  void Erase(int n) {
    for (int i = 0; i < n; ++i) tev->Keys({"BSpace"});
  }

  tevtest::TreeFixture tree{"commands"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(ViewerCommands, IncludeWithOnePathStartsFromThatPathInTheField) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  tev->Keys({"M-i"});
  ASSERT_TRUE(tev->WaitFor("Include Path")) << Dump(*tev);
  ASSERT_TRUE(WaitForRowBelow("Path to Include", "D:\\A")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "Template Paths"), -1) << Dump(*tev);
  // The keyboard is in the field: editing it and Enter include the edited path.
  Erase(1);
  tev->Type("B");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor(" D:\\B *.*")) << Dump(*tev);
  EXPECT_TRUE(WaitGone("Path to Include")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), " D:\\A *.*"), -1) << Dump(*tev);
}

TEST_F(ViewerCommands, WithoutPathsOnlyMaskAndIncludeAreOffered) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  tev->Keys({"M-e"});
  ASSERT_TRUE(tev->WaitFor("Path to exclude")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(" D:\\A *.*")) << Dump(*tev);
  ASSERT_TRUE(WaitGone("Path to exclude")) << Dump(*tev);

  for (const char* key : {"M-s", "M-e", "M-d", "M-c", "M-n", "M-x"}) {
    ASSERT_NO_FATAL_FAILURE(ExpectUnknown(key));
  }
  tev->Keys({"M-f"});
  ASSERT_TRUE(WaitForRowBelow("New File Mask", "*.*")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone("New File Mask")) << Dump(*tev);
  // Esc closed the dialog only: the viewer did not ask to quit.
  EXPECT_EQ(FindContaining(tev->Screen(), "Quitting program."), -1) << Dump(*tev);

  tev->Keys({"M-i"});
  ASSERT_TRUE(tev->WaitFor("Path to Include")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Template Paths"), -1) << Dump(*tev);
  tev->Type("A");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor(" D:\\A *.*")) << Dump(*tev);
}

TEST_F(ViewerCommands, ChangeFileMaskShowsOnlyMatchingNames) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  tev->Keys({"M-f"});
  ASSERT_TRUE(WaitForRowBelow("New File Mask", "*.*")) << Dump(*tev);
  Erase(3);
  tev->Type("*.txt");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor(" D:\\A *.TXT")) << Dump(*tev);
  EXPECT_TRUE(WaitGone("SAME.DAT")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "README.TXT"), -1) << Dump(*tev);
}

TEST_F(ViewerCommands, ThePathPickerHasNoListOrFileCommandsAndPicksADirectory) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  tev->Keys({"M-i"});
  ASSERT_TRUE(WaitForRowBelow("Path to Include", "D:\\A")) << Dump(*tev);
  tev->Keys({"M-p"});
  ASSERT_TRUE(tev->WaitFor("Path Picker")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor("{ Pick-Present-PATH }")) << Dump(*tev);
  for (const char* key : {"M-f", "M-i", "M-s", "M-e", "M-d", "M-c", "M-n", "M-x"}) {
    ASSERT_NO_FATAL_FAILURE(ExpectUnknown(key));
  }
  // Nor does its menu list them.
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitFor("Path Picker Menu")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Lists Displayed"), -1) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "File Operations"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Path Picker Menu")) << Dump(*tev);

  // Into SUB, then pick it.
  ASSERT_TRUE(MoveCursorTo(*tev, "SUB")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\A\\SUB")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "{ Pick-Present-PATH }")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Path Picker")) << Dump(*tev);
  ASSERT_TRUE(WaitForRowBelow("Path to Include", "D:\\A\\SUB")) << Dump(*tev);

  // Esc in the picker leaves the field as it was.
  tev->Keys({"M-p"});
  ASSERT_TRUE(tev->WaitFor("{ Pick-Present-PATH }")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Path Picker")) << Dump(*tev);
  EXPECT_NE(RowBelow("Path to Include").find("D:\\A\\SUB"), std::string::npos) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Quitting program."), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Path to Include")) << Dump(*tev);
}

// Delete at a drive root, where a search finds no "." and ".." entries.
TEST_F(ViewerCommands, DeletingAllOfOneFileAsksNothingAndOfTwoFilesAsks) {
  struct Case {
    std::vector<std::string> files;
    bool asks;
  };
  const Case cases[] = {{{"ONE.TXT"}, false}, {{"ONE.TXT", "TWO.TXT"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.size());
    tevtest::TreeFixture root("commands-del");
    ASSERT_TRUE(root.Ok()) << root.Error();
    root.Dir("e");
    for (const std::string& name : c.files) root.File("e/" + name, 10, "1994-01-01 10:00:00");
    tev = StartTev(root, {"E:\\"}, "e", {{'E', "e"}});
    ASSERT_TRUE(tev->WaitFor("ONE.TXT")) << Dump(*tev);
    tev->Keys({"M-d"});
    ASSERT_TRUE(tev->WaitFor("Mask of files to delete")) << Dump(*tev);
    Erase(12);
    tev->Type("*.*");
    tev->Keys({"Enter"});
    if (c.asks) {
      ASSERT_TRUE(tev->WaitFor("will be destroyed!")) << Dump(*tev);
      EXPECT_NE(FindContaining(tev->Screen(), "E:\\*.*"), -1) << Dump(*tev);
      tev->Type("n");
      ASSERT_TRUE(WaitGone("will be destroyed!")) << Dump(*tev);
      EXPECT_EQ(tevtest::TreeFixture::Entries(root.Host("e")).size(), c.files.size());
      tev->Keys({"Enter"});
      ASSERT_TRUE(tev->WaitFor("will be destroyed!")) << Dump(*tev);
      tev->Type("y");
    }
    ASSERT_TRUE(WaitGone("ONE.TXT")) << Dump(*tev);
    EXPECT_EQ(FindContaining(tev->Screen(), "will be destroyed!"), -1) << Dump(*tev);
    EXPECT_TRUE(tevtest::TreeFixture::Entries(root.Host("e")).empty());
    ASSERT_TRUE(Quit(*tev)) << Dump(*tev);
    tev.reset();
  }
}

TEST_F(ViewerCommands, CopyingIntoAnArchiveIsRefused) {
  BuildArchiveTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  tev->Keys({"M-c"});
  ASSERT_TRUE(WaitForRowBelow("Destination Path", "D:\\A")) << Dump(*tev);
  tev->Type("\\ARCH.ZIP");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\A\\ARCH.ZIP is in an archive.")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("The contents of an archive can not be changed.")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "does not exist"), -1) << Dump(*tev);
  tev->Keys({"Enter"});
  // The dialog stays for another try; the archive is untouched.
  ASSERT_TRUE(WaitGone("is in an archive.")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "Mask of Files to Copy"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Mask of Files to Copy")) << Dump(*tev);
}

TEST_F(ViewerCommands, ACopyIntoANewDirectoryShowsItInThePathList) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  tev->Keys({"M-c"});
  ASSERT_TRUE(WaitForRowBelow("Destination Path", "D:\\A")) << Dump(*tev);
  EXPECT_NE(RowBelow("Mask of Files to Copy").find("*.*"), std::string::npos) << Dump(*tev);
  Erase(1);
  tev->Type("C");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("does not exist.  It must be created.")) << Dump(*tev);
  tev->Keys({"Enter"});
  // The new directory holds nothing to overwrite: the copy asks nothing more.
  ASSERT_TRUE(tev->WaitFor(" D:\\C *.*")) << Dump(*tev);
  EXPECT_TRUE(WaitGone("Destination Path")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), " D:\\A *.*"), -1) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/C")),
            (std::vector<std::string>{"ONLY", "README.TXT", "SAME.DAT", "SUB"}));
  // Every name is now in both paths.
  EXPECT_TRUE(tev->WaitFor("README.TXT -- 12")) << Dump(*tev);
}

TEST_F(ViewerCommands, ACopyIntoAShownDirectoryShowsItsNewContent) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}));
  ASSERT_TRUE(tev->WaitFor("              -2       1200 1994-01-01 10:00:00 A---")) << Dump(*tev);
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("Destination Path Templates")) << Dump(*tev);
  // Source D:\A has the keyboard; the second template becomes the destination.
  tev->Keys({"BTab", "Down", "Enter"});
  ASSERT_TRUE(WaitForRowBelow("Destination Path", "D:\\B")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("will be overwritten!")) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(WaitGone("Destination Path")) << Dump(*tev);
  // B was read again: A's README.TXT and ONLY are in both now, B's old README.TXT is gone.
  EXPECT_TRUE(tev->WaitFor("README.TXT -- 12 ----- 1234")) << Dump(*tev);
  // Copied directories keep their source's stamps: ONLY is in B now, as the same version.
  EXPECT_TRUE(tev->WaitFor("ONLY -------- 12 <+++DIR++>")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "1200 1994-01-01"), -1) << Dump(*tev);
}

TEST_F(ViewerCommands, ExitToADirectoryThatCannotBeMadeCurrentKeepsTheViewer) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}));
  // B must have been read before it goes: the screen shows A's list while B is being read.
  ASSERT_TRUE(tev->WaitFor("D:\\B *.*")) << Dump(*tev);
  std::filesystem::remove_all(tree.Host("d/B"));
  tev->Keys({"M-x"});
  ASSERT_TRUE(tev->WaitFor("Directory on exit")) << Dump(*tev);
  tev->Keys({"Down", "Enter"});
  ASSERT_TRUE(tev->WaitFor("setting default directory to")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone("setting default directory to")) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_NE(FindContaining(tev->Screen(), "Directory on exit"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Directory on exit")) << Dump(*tev);
}

// A path inside an archive is no directory to leave to: a plain message says so (no failure
// of the system's), the dialog stays for another choice, and nothing is printed.
TEST_F(ViewerCommands, ExitToAPathInAnArchiveSaysSoAndKeepsTheDialog) {
  tree.Zip("d/A/ARCH.ZIP", {{"SUB/M1.TXT", "0123456789", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  tree.Dir("d/B");
  ASSERT_NO_FATAL_FAILURE(Start({"A\\ARCH.ZIP\\SUB", "B"}));
  ASSERT_TRUE(tev->WaitFor("D:\\B *.*")) << Dump(*tev);
  tev->Keys({"M-x"});
  ASSERT_TRUE(tev->WaitFor("Directory on exit")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\A\\ARCH.ZIP\\SUB is in an archive.")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "TEV can be left only to a directory on disk."), -1) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "setting default directory"), -1) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone("is in an archive.")) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_NE(FindContaining(tev->Screen(), "Directory on exit"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Directory on exit")) << Dump(*tev);
}

TEST_F(ViewerCommands, ExitToDirectoryPrintsItsHostPathWithoutAskingToQuit) {
  BuildTwoTrees(tree);
  ASSERT_NO_FATAL_FAILURE(Start({"A", "B"}));
  tev->Keys({"M-x"});
  ASSERT_TRUE(tev->WaitFor("Directory on exit")) << Dump(*tev);
  tev->Keys({"Down", "Enter"});
  ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 0);
  EXPECT_EQ(tev->Stdout(), tree.Host("d/B") + "\n");
}

}  // namespace
}  // namespace viewertest
