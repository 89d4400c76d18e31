// A dialog with line editors on a real terminal: typing a path and reading the field back
// from the screen, the "..." of a field narrower than its text, Tab between two fields,
// Enter and Esc, and the terminal left usable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"

namespace {

const std::string kDemo = TEV_BINARY_DIR "/tests/programs/dialogdemo";

// The dialog stands at the top left, one row down: box on row 1, the prompt on row 3, the
// field on row 4 from column 2.
constexpr int kFieldRow = 4;
constexpr int kFieldColumn = 2;

bool HaveDemo() {
  struct stat st;
  return stat(kDemo.c_str(), &st) == 0;
}

std::string FieldText(const tevtest::TmuxSession& term, int row, int width) {
  std::string line = term.Row(row);
  // Rows are UTF-8; the field holds ASCII only, but the box line before it does not, so
  // find the field after the box's vertical line ("│ ").
  const std::string bar = "\xE2\x94\x82 ";
  size_t at = line.find(bar);
  if (at == std::string::npos) return "";
  std::string field = line.substr(at + bar.size(), size_t(width));
  return field;
}

TEST(DialogTerminal, TypingAPathShowsItInTheFieldAndEnterConfirms) {
  if (!HaveDemo()) GTEST_SKIP() << "build dialogdemo first: " << kDemo;
  tevtest::TmuxSession term({kDemo}, tevtest::TmuxOptions().Size(60, 15));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("Dialog Demo")) << term.ScreenText();
  ASSERT_TRUE(term.WaitFor("Path")) << term.ScreenText();

  term.Type("C:\\WORK\\A.TXT");
  ASSERT_TRUE(term.WaitFor("C:\\WORK\\A.TXT")) << term.ScreenText();
  EXPECT_EQ(FieldText(term, kFieldRow, 13), "C:\\WORK\\A.TXT") << term.ScreenText();
  // The cursor stands after the text, on the field's cursor cell (white on blue).
  EXPECT_EQ(term.CursorY(), kFieldRow);
  EXPECT_EQ(term.CursorX(), kFieldColumn + 13);
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(tevtest::DosAttribute(term.RowColours(kFieldRow)[kFieldColumn + 13]), 0x1F);
  EXPECT_EQ(tevtest::DosAttribute(term.RowColours(kFieldRow)[kFieldColumn]), 0x30);

  // Edit in the middle: four Lefts put the cursor on ".", Backspace takes the "A".
  term.Keys({"Left", "Left", "Left", "Left", "BSpace"});
  ASSERT_TRUE(term.WaitFor("C:\\WORK\\.TXT")) << term.ScreenText();
  EXPECT_EQ(term.CursorX(), kFieldColumn + 8);
  term.Type("B");
  ASSERT_TRUE(term.WaitFor("C:\\WORK\\B.TXT")) << term.ScreenText();

  term.Keys({"Enter"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.ExitStatus(), 0) << term.Stderr();
  EXPECT_EQ(term.Stdout(), "result 1\nconfirmed 1\nfield C:\\WORK\\B.TXT\n");
  EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
}

TEST(DialogTerminal, ALongPathScrollsWithMarksAndEscAbandons) {
  if (!HaveDemo()) GTEST_SKIP() << "build dialogdemo first: " << kDemo;
  tevtest::TmuxSession term({kDemo}, tevtest::TmuxOptions().Size(60, 15));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("Path")) << term.ScreenText();
  // The field is as wide as the frame's legend leaves it (the text was empty when sized).
  const std::string path = "C:\\PROJECTS\\ALPHA\\SOURCE\\MAIN.CPP";
  term.Type(path);
  ASSERT_TRUE(term.WaitFor("MAIN.CPP")) << term.ScreenText();
  // 17 columns: "...", the end of the path, the cursor's cell after it.
  EXPECT_EQ(FieldText(term, kFieldRow, 17), "...URCE\\MAIN.CPP ") << term.ScreenText();
  EXPECT_EQ(term.CursorX(), kFieldColumn + 16);
  term.Keys({"Escape"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.Stdout(), "result 2\nconfirmed 0\nfield " + path + "\n");
  EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
}

TEST(DialogTerminal, TabMovesBetweenTwoFields) {
  if (!HaveDemo()) GTEST_SKIP() << "build dialogdemo first: " << kDemo;
  tevtest::TmuxSession term({kDemo, "D:\\OLD", "Mask"}, tevtest::TmuxOptions().Size(60, 15));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("Mask")) << term.ScreenText();
  ASSERT_TRUE(term.WaitFor("D:\\OLD")) << term.ScreenText();
  term.Type("*.TXT");  // the mask field is on top and has the focus
  term.Keys({"Tab"});
  term.Type("\\NEW");
  ASSERT_TRUE(term.WaitFor("D:\\OLD\\NEW")) << term.ScreenText();
  term.Keys({"BTab"});
  term.Type("X");
  ASSERT_TRUE(term.WaitFor("*.TXTX")) << term.ScreenText();
  term.Keys({"Enter"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.Stdout(), "result 1\nconfirmed 1\nfield D:\\OLD\\NEW\nfield *.TXTX\n");
}

}  // namespace
