// A whole run of tev on a real terminal: the command line's failures, the quit flow, what a
// run leaves behind (terminal modes, temporary files, standard output), the menu, the about
// box, the unknown-key message and the manual.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

const std::string kPathHeading = "KEY -----BYTES -FILES PATH FILE-MASK";
const std::string kEnterPrompt = "Press the <Enter> key to continue.";

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    BuildTwoTrees(tree);
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
      // Quitting prints nothing; only "Exit to directory" writes to standard output.
      EXPECT_EQ(tev->Stdout(), "");
    }
  }
  void StartOnBothTrees() {
    tev = StartTev(tree, {"A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1       1330      4 D:\\A *.*",
                                    "  2       1296      3 D:\\B *.*"}))
        << Dump(*tev);
    ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  }
  // Waits until no row contains `text`.
  bool WaitGone(const std::string& text) {
    return tev->WaitUntil(
        [&](const std::vector<std::string>& rows) { return FindContaining(rows, text) < 0; });
  }

  tevtest::TreeFixture tree{"run"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

// The first unreadable argument ends the run after its message: the later ones are never
// read and the event loop is never entered. The run ends with status 1, and standard error
// repeats the message with the system's reason.
TEST_F(ProgramRun, AnUnreadableArgumentIsReportedAndTheProgramEndsWithOne) {
  tree.Dir("elsewhere");  // outside every drive: its DOS path is on C:
  const struct {
    const char* cwd;
    const char* start;  // the message up to the path's last component
  } cases[] = {
      {"d", "Path D:\\NOSUCH"},
      {"elsewhere", "Path C:\\"},
  };
  for (const auto& c : cases) {
    tev = StartTev(tree, {"NOSUCH", "A"}, c.cwd);
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("NOSUCH is unreadable.")) << c.cwd << Dump(*tev);
    ASSERT_TRUE(tev->WaitFor(kEnterPrompt)) << c.cwd << Dump(*tev);
    std::vector<std::string> rows = tev->Screen();
    int y = FindContaining(rows, "\\NOSUCH is unreadable.");
    ASSERT_GE(y, 0) << Dump(*tev);
    EXPECT_NE(rows[y].find(c.start), std::string::npos) << c.cwd << Dump(*tev);
    EXPECT_GE(FindContaining(rows, "Confirmation"), 0) << c.cwd << Dump(*tev);

    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitForExit()) << c.cwd << Dump(*tev);
    EXPECT_EQ(tev->ExitStatus(), 1) << c.cwd << Dump(*tev);
    EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
    EXPECT_EQ(tev->Stdout(), "") << c.cwd;
    const std::string err = tev->Stderr();
    EXPECT_EQ(err.rfind(std::string("tev: ") + c.start, 0), 0u) << err;  // the drive's path
    const std::string end = "\\NOSUCH is unreadable: 'NOSUCH': No such file or directory\n";
    EXPECT_TRUE(err.size() > end.size() && err.compare(err.size() - end.size(), end.size(), end) == 0) << err;
  }
}

// A directory too large for the heap is an unreadable path with the reason, not the end of
// the program: 40,000 names, half of them some 200 bytes long, do not fit a heap of 16 MiB.
// A heap size that is not one is refused before the screen opens.
TEST_F(ProgramRun, AHeapTooSmallForADirectoryMakesItUnreadableAndABadHeapSizeIsRefused) {
  tree.Dir("d/BIG");
  const std::string longer(160, 'x');
  for (int i = 0; i < 40000; ++i) {
    std::string name = i % 2 == 0 ? "holiday photos from the summer " + longer + std::to_string(i) + ".jpeg"
                                  : "F" + std::to_string(1000000 + i) + ".TXT";
    std::ofstream(tree.Host("d/BIG/" + name));
  }
  tev = StartTev(tree, {"--heap=16M", "BIG"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("Path D:\\BIG is unreadable: the heap is full", 20000)) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 1) << Dump(*tev);
  EXPECT_EQ(tev->Stderr(), "tev: Path D:\\BIG is unreadable: the heap is full (a larger one: --heap or TEV_HEAP).\n");
  EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();

  for (const char* bad : {"--heap=lots", "--heap=12X"}) {
    tev = StartTev(tree, {bad, "A"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitForExit()) << bad << Dump(*tev);
    EXPECT_EQ(tev->ExitStatus(), 2) << bad;
    EXPECT_NE(tev->Stderr().find("--heap needs a heap size such as 512M or 2G"), std::string::npos)
        << bad << tev->Stderr();
  }
  tev.reset();
}

// A burst of keys arrives faster than the screen is written out: the screen shows once the
// burst is over, and every key of it has moved the cursor.
TEST_F(ProgramRun, EveryKeyOfABurstTakesEffect) {
  tree.Dir("d/MANY");
  for (int i = 0; i < 400; ++i) std::ofstream(tree.Host("d/MANY/F" + std::to_string(1000 + i) + ".TXT"));
  tev = StartTev(tree, {"MANY"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  auto cursorOn = [&](const std::string& name) {
    return tev->WaitUntil([&](const std::vector<std::string>&) {
      return CursorText(*tev).rfind(name + " ", 0) == 0;
    });
  };
  tev->Keys(std::vector<std::string>(300, "Down"));
  ASSERT_TRUE(cursorOn("F1299.TXT")) << Dump(*tev);
  tev->Keys(std::vector<std::string>(150, "Up"));
  ASSERT_TRUE(cursorOn("F1149.TXT")) << Dump(*tev);
}

TEST_F(ProgramRun, ADuplicateArgumentIsReportedOnceAndDropped) {
  tev = StartTev(tree, {"A", "A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("Duplicate will be removed.")) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  int y = FindContaining(rows, "Attempting to create duplicate path.");
  ASSERT_GE(y, 0) << Dump(*tev);
  ASSERT_LT(y + 4, static_cast<int>(rows.size()));
  EXPECT_NE(rows[y + 2].find("Duplicate will be removed."), std::string::npos) << Dump(*tev);
  EXPECT_NE(rows[y + 4].find(kEnterPrompt), std::string::npos) << Dump(*tev);

  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitForBlock(*tev, {kPathHeading, "  1       1330      4 D:\\A *.*", ""}))
      << Dump(*tev);
  // Once: no second message follows, and the viewer runs.
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_LT(FindContaining(tev->Screen(), "duplicate"), 0) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
}

// Quitting asks first; Esc keeps the viewer; Enter leaves it and the run ends cleanly: exit
// code 0, the terminal as it was, nothing on standard output (it is not a terminal here, and
// only "Exit to directory" prints a directory), and the temporary directory gone.
TEST_F(ProgramRun, QuitAsksEscReturnsEnterLeavesAndNothingIsLeftBehind) {
  BuildArchiveTrees(tree);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(MoveCursorTo(*tev, "ARCH.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\B\\ARCH.ZIP *.*")) << Dump(*tev);
  // The archiver's listing went through the temporary directory, which exists by now.
  EXPECT_FALSE(tevtest::TreeFixture::Entries(tree.TempDir()).empty());

  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitFor("Quitting program.")) << Dump(*tev);
  EXPECT_GE(FindContaining(tev->Screen(), kEnterPrompt), 0) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone("Quitting program.")) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);

  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitFor("Quitting program.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 0) << Dump(*tev);
  EXPECT_EQ(tev->Stdout(), "");
  EXPECT_EQ(tev->Stderr(), "");
  EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
  EXPECT_FALSE(tev->AlternateScreen());
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.TempDir()), std::vector<std::string>{});
}

TEST_F(ProgramRun, ATerminationSignalRestoresTheTerminalAndRemovesTheTemporaryFiles) {
  BuildArchiveTrees(tree);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(MoveCursorTo(*tev, "ARCH.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\B\\ARCH.ZIP *.*")) << Dump(*tev);
  ASSERT_TRUE(tev->Signal(SIGTERM));
  ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
  EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
  EXPECT_FALSE(tev->AlternateScreen());
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.TempDir()), std::vector<std::string>{});
}

TEST_F(ProgramRun, F10ListsTheViewersCommandsForTheCurrentRow) {
  ASSERT_NO_FATAL_FAILURE(StartOnBothTrees());
  ASSERT_TRUE(MoveCursorTo(*tev, "README.TXT ")) << Dump(*tev);
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitFor("File Lists Viewer Menu")) << Dump(*tev);
  // The viewer's own commands, then the frame's.
  for (const char* command : {"About this program", "View this", "View with selectable method",
                              "Abandon present function", "Help"})
    EXPECT_TRUE(tev->WaitFor(command, 2000)) << command << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  EXPECT_LT(FindContaining(rows, "About this program"), FindContaining(rows, "View this"))
      << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone("File Lists Viewer Menu")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("README.TXT ", 0) == 0;
  })) << Dump(*tev);

  // On "{ Parent }" a file's view command is not offered.
  tev->Keys({"Home"});
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitFor("View this")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "View with selectable method"), 0) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone("File Lists Viewer Menu")) << Dump(*tev);
}

TEST_F(ProgramRun, AltAShowsTheProgramAndItsVersion) {
  ASSERT_NO_FATAL_FAILURE(StartOnBothTrees());
  tev->Keys({"M-a"});
  ASSERT_TRUE(tev->WaitFor("TEV (Varno Utility Program) Version 1.02")) << Dump(*tev);
  EXPECT_GE(FindContaining(tev->Screen(), "About this program"), 0) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(WaitGone("Varno Utility Program")) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
}

TEST_F(ProgramRun, AnUnknownKeyOffersTheMenu) {
  ASSERT_NO_FATAL_FAILURE(StartOnBothTrees());
  // Esc closes the message and nothing else happens.
  tev->Keys({"C-t"});
  ASSERT_TRUE(tev->WaitFor("UNKNOWN COMMAND KEY")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("Normally you can display a menu of valid commands")) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone("UNKNOWN COMMAND KEY")) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_LT(FindContaining(tev->Screen(), "File Lists Viewer Menu"), 0) << Dump(*tev);

  // Enter on it opens the menu.
  tev->Keys({"C-t"});
  ASSERT_TRUE(tev->WaitFor("UNKNOWN COMMAND KEY")) << Dump(*tev);
  tev->Keys({"Enter"});
  EXPECT_TRUE(tev->WaitFor("File Lists Viewer Menu")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("About this program")) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone("File Lists Viewer Menu")) << Dump(*tev);
}

TEST_F(ProgramRun, F1ShowsTheManualInstalledBesideTheProgram) {
  std::ifstream manual(TEV_BINARY_DIR "/TEV.DOC");
  std::vector<std::string> lines;
  for (std::string line; std::getline(manual, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  ASSERT_GT(lines.size(), 30u) << "no manual at " TEV_BINARY_DIR "/TEV.DOC";
  const std::string firstLine = lines.front();
  const std::string lastLine = lines.back();

  ASSERT_NO_FATAL_FAILURE(StartOnBothTrees());
  tev->Keys({"F1"});
  ASSERT_TRUE(tev->WaitFor("Help (View User Manual)")) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, firstLine)) << Dump(*tev);
  tev->Keys({"End"});
  EXPECT_TRUE(WaitForCursor(*tev, lastLine)) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), firstLine), 0) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone("Help (View User Manual)")) << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest

// The File Viewer of an 80-column terminal shows 78 columns between its frame: a longer line
// of the manual wraps in the middle of a sentence.
TEST(Manual, EveryLineFitsTheViewerOfAnEightyColumnTerminal) {
  std::ifstream manual(TEV_SOURCE_DIR "/doc/TEV.DOC");
  ASSERT_TRUE(manual.good());
  int number = 0;
  for (std::string line; std::getline(manual, line);) {
    ++number;
    std::size_t columns = 0;
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;  // one column per UTF-8 character
    EXPECT_LE(columns, 78u) << "line " << number << ": " << line;
  }
}
