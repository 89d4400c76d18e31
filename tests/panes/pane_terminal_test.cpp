// Panes on a real terminal: painting, a resize that re-places and repaints, leaving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"

namespace {

// The test runs the panedemo program in a tmux session and reads back its text, colours, exit
// status and terminal modes. It checks the first painting, then a larger window, then a normal
// exit, and each stage relies on the one before.
const std::string kDemo = TEV_BINARY_DIR "/tests/programs/panedemo";

TEST(PaneTerminal, ResizeReplacesThePanesAndRepaints) {
  struct stat st;
  if (stat(kDemo.c_str(), &st) != 0) GTEST_SKIP() << "build panedemo first: " << kDemo;
  tevtest::TmuxSession term({kDemo}, tevtest::TmuxOptions().Size(60, 15));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("Pane demo")) << term.ScreenText();
  EXPECT_NE(term.Row(1).find(" Pane demo ."), std::string::npos) << term.ScreenText();
  // The backdrop is black on cyan (ListColours) everywhere but under the note.
  EXPECT_EQ(tevtest::DosAttribute(term.RowColours(14)[59]), 0x30);
  EXPECT_EQ(tevtest::DosAttribute(term.RowColours(1)[3]), 0x7F);  // the focused note
  EXPECT_EQ(term.Row(14), std::string(60, '.'));

  term.Resize(80, 20);
  // The new row count can appear before the program has finished repainting, so the wait for a
  // stable screen must follow this one.
  ASSERT_TRUE(term.WaitUntil([](const std::vector<std::string>& rows) { return rows.size() == 20; }))
      << term.ScreenText();
  ASSERT_TRUE(term.WaitStable());
  EXPECT_NE(term.Row(1).find(" Pane demo ."), std::string::npos) << term.ScreenText();
  // Row 19, column 79 lies outside the former 60 by 15 screen, so its colour shows that the added
  // area was painted.
  EXPECT_EQ(tevtest::DosAttribute(term.RowColours(19)[79]), 0x30) << term.ScreenText();
  EXPECT_EQ(term.Row(19), std::string(80, '.'));

  term.Keys({"q"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.ExitStatus(), 0) << term.Stderr();
  EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
  EXPECT_FALSE(term.AlternateScreen());
}

}  // namespace
