// The console layer on a real terminal: keyecho inside tmux.
//
// The keyecho program is built with the tests (TEV_BINARY_DIR/tests/programs/keyecho; a full
// build makes it before ctest runs). Each test sends the terminal's own key sequences through
// tmux and reads what keyecho shows, then checks how the terminal is left.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"

namespace {

const std::string kKeyecho = TEV_BINARY_DIR "/tests/programs/keyecho";

// A skip in SetUp keeps the test body from running, so without the keyecho binary these tests are
// reported as skipped, not failed.
class KeyechoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    if (stat(kKeyecho.c_str(), &st) != 0) GTEST_SKIP() << "build keyecho first: " << kKeyecho;
  }
};

// Sends one key and waits for keyecho to show it as key number n; returns the code shown.
std::string SendAndRead(tevtest::TmuxSession& term, const std::string& key, int n) {
  term.Keys({key});
  // The number is followed by " 0x" so that waiting for key 1 cannot be satisfied by "#10" or
  // "#12".
  const std::string mark = "#" + std::to_string(n) + " 0x";
  // The text returned here can never equal a code, so the caller's comparison fails and prints the
  // screen as it was.
  if (!term.WaitFor(mark)) return "(nothing for " + key + ")\n" + term.ScreenText();
  // Row 3 is where keyecho shows the latest key; older ones move to the rows below it.
  std::string row = term.Row(3);
  size_t at = row.find(mark);
  // Stepping back 2 keeps the "0x" that ends the mark. For key 1 the mark is 5 long, so 6
  // characters from offset 3 give "0x2D00".
  return at == std::string::npos ? row : row.substr(at + mark.size() - 2, 6);
}

TEST_F(KeyechoTerminal, TerminalSequencesArriveAsPcCodes) {
  tevtest::TmuxSession term({kKeyecho});
  ASSERT_TRUE(term.Started()) << term.Error();
  // Keys are sent only once the first screen is up; by then keyecho has taken over the terminal.
  ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();

  const std::pair<std::string, std::string> cases[] = {
      {"M-x", "0x2D00"},   {"F1", "0x3B00"},    {"F10", "0x4400"},  {"BTab", "0x0F00"},
      {"Up", "0x4800"},    {"Down", "0x5000"},  {"Left", "0x4B00"}, {"Right", "0x4D00"},
      {"NPage", "0x5100"}, {"PPage", "0x4900"}, {"Home", "0x4700"}, {"End", "0x4F00"},
      {"Escape", "0x001B"}, {"BSpace", "0x0008"}, {"Enter", "0x000D"}, {"C-c", "0x0003"},
      {"Tab", "0x0009"},   {"F12", "0x8600"},   {"DC", "0x5300"},   {"IC", "0x5200"},
      {"M-a", "0x1E00"},   {"C-h", "0x0008"},   {"C-j", "0x000D"},  {"a", "0x0061"},
  };
  int n = 0;
  // n must go up once per key sent, in step with keyecho's own count. A lost or doubled key would
  // upset the cases after it too.
  for (const auto& [key, code] : cases) EXPECT_EQ(SendAndRead(term, key, ++n), code) << key;

  // Ctrl-C was a key, not a signal: the program is still there.
  EXPECT_FALSE(term.Exited());
  term.Keys({"C-q"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.ExitStatus(), 0) << term.Stderr();
  // Ctrl-Q is counted as well: 24 cases and the quitting key make 25.
  EXPECT_EQ(term.Stdout(), "keyecho: " + std::to_string(n + 1) + " keys\n");
}

TEST_F(KeyechoTerminal, Cp437BoxAndControlBytesShowAsGlyphsInTheirColours) {
  tevtest::TmuxSession term({kKeyecho}, tevtest::TmuxOptions().Size(60, 12));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();
  std::vector<std::string> rows = term.Screen();
  // The box is 30 cells wide, two corners and 28 lines. "─" takes three bytes in UTF-8, so the
  // string is built by appending, not with a repeated char.
  EXPECT_EQ(rows[0], "┌" + [] { std::string s; for (int i = 0; i < 28; ++i) s += "─"; return s; }() + "┐");
  // ESC, BEL and 0x9B drawn as ← • ¢, and the row is not torn by them.
  EXPECT_EQ(rows[1].substr(0, std::string("│ keyecho ←•¢ ☺").size()), "│ keyecho ←•¢ ☺");
  EXPECT_NE(rows[1].find("│ SIZE 60x12"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[2].substr(0, std::string("└─").size()), "└─");
  // Sizes are in bytes, so this compares the last two glyphs. It holds only while the row's text
  // ends at the box, without blanks after it.
  EXPECT_EQ(rows[2].substr(rows[2].size() - std::string("─┘").size()), "─┘");

  std::vector<tevtest::CellColour> box = term.RowColours(1);
  // Colours are indexed by column, not by byte: 0 and 29 are the box's side borders, 35 is beyond
  // the box.
  EXPECT_EQ(tevtest::DosAttribute(box[0]), 0x1F);
  EXPECT_EQ(tevtest::DosAttribute(box[29]), 0x1F);
  EXPECT_EQ(tevtest::DosAttribute(box[35]), 0x07);
  term.Keys({"x"});
  ASSERT_TRUE(term.WaitFor("#1 0x0078 x"));
  EXPECT_EQ(tevtest::DosAttribute(term.RowColours(3)[0]), 0x70);
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.CursorY(), 3);
  // The text is plain ASCII, so its byte length equals its columns: the cursor stands at column
  // 11, just after the x.
  EXPECT_EQ(term.CursorX(), static_cast<int>(std::string("#1 0x0078 x").size()));
}

TEST_F(KeyechoTerminal, EightColourTerminalShowsBrightAsBold) {
  tevtest::TmuxSession term({kKeyecho}, tevtest::TmuxOptions().Term("screen"));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();
  tevtest::CellColour c = term.RowColours(0)[0];
  // 0x1F is bright white on blue. With 8 colours the white becomes grey 7 plus bold, and DOS blue
  // 1 is ANSI 4; DosAttribute below puts the bold back into 0x1F.
  EXPECT_EQ(c.fg, 7);
  EXPECT_EQ(c.bg, 4);
  EXPECT_TRUE(c.bold);
  EXPECT_EQ(tevtest::DosAttribute(c), 0x1F);
  EXPECT_EQ(term.Row(0).substr(0, std::string("┌─").size()), "┌─");
}

TEST_F(KeyechoTerminal, NormalEndRestoresTheTerminal) {
  tevtest::TmuxSession term({kKeyecho});
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();
  // Checked while keyecho runs, so that the same check being false after the end shows a real
  // change.
  EXPECT_TRUE(term.AlternateScreen());
  term.Keys({"C-q"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.ExitStatus(), 0);
  EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
  EXPECT_FALSE(term.AlternateScreen());
  EXPECT_TRUE(term.CursorVisible());
  // The terminal echoes typed text again.
  term.Type("typed after the end");
  EXPECT_TRUE(term.WaitFor("typed after the end")) << term.ScreenText();
}

TEST_F(KeyechoTerminal, FatalErrorRestoresTheTerminalAndReportsExactly) {
  tevtest::TmuxSession term({kKeyecho});
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();
  term.Keys({"C-f"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.ExitStatus(), 3);
  // Compared whole, with the bell and the closing carriage return, so any change to the wording or
  // line ends of the fatal message fails here.
  EXPECT_EQ(term.Stderr(),
            "\n\aFatal Error: keyecho: fatal key\nAbnormal program termination\r\n");
  EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
  EXPECT_FALSE(term.AlternateScreen());
  EXPECT_TRUE(term.CursorVisible());
  term.Type("typed after the fatal error");
  EXPECT_TRUE(term.WaitFor("typed after the fatal error")) << term.ScreenText();
}

TEST_F(KeyechoTerminal, ExitSignalsRestoreTheTerminalAndRunCleanups) {
  // Each signal ends the program, so every round needs its own session and its own marker file.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    // mkstemp writes the finished name over the X's, so this must be a writable array, set afresh
    // in every round.
    char marker[] = "/tmp/tev-keyecho-cleanup-XXXXXX";
    int fd = mkstemp(marker);
    ASSERT_GE(fd, 0);
    close(fd);
    tevtest::TmuxSession term({kKeyecho, std::string("--cleanup=") + marker});
    ASSERT_TRUE(term.Started()) << term.Error();
    ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();
    ASSERT_TRUE(term.Signal(sig));
    ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
    // Follows the shell's convention for a death by signal: SIGTERM, 15, gives 143 and SIGINT, 2,
    // gives 130.
    EXPECT_EQ(term.ExitStatus(), 128 + sig);
    EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
    EXPECT_FALSE(term.AlternateScreen());
    EXPECT_TRUE(term.CursorVisible());
    struct stat st;
    // mkstemp created the file, so its absence now means keyecho's cleanup removed it.
    EXPECT_NE(stat(marker, &st), 0) << "the exit cleanup did not run";
    std::remove(marker);
  }
}

TEST_F(KeyechoTerminal, ScreenCanBeTakenOverAgainAfterGivingItBack) {
  tevtest::TmuxSession term({kKeyecho});
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();
  term.Keys({"C-g"});
  // Ctrl-G is itself key 1, and its line shows only once the screen is painted again. The keys
  // below therefore count on from 2.
  ASSERT_TRUE(term.WaitFor("#1 0x0007 Ctrl-G")) << term.ScreenText();
  EXPECT_TRUE(term.AlternateScreen());
  EXPECT_EQ(term.Row(0).substr(0, std::string("┌─").size()), "┌─");
  EXPECT_EQ(SendAndRead(term, "F10", 2), "0x4400");
  EXPECT_EQ(SendAndRead(term, "Escape", 3), "0x001B");
  term.Keys({"C-q"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
  EXPECT_FALSE(term.AlternateScreen());
}

TEST_F(KeyechoTerminal, TinyTerminalClipsEverything) {
  tevtest::TmuxSession term({kKeyecho}, tevtest::TmuxOptions().Size(10, 4));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("┌─────────")) << term.ScreenText();  // the box cut at 10 columns
  term.Keys({"a"});
  // Only the start of the line is awaited: "#1 0x0061 a" needs 11 columns and the terminal has 10.
  ASSERT_TRUE(term.WaitFor("#1 0x0061")) << term.ScreenText();
  term.Resize(3, 1);  // row 3 is gone: the key line is painted nowhere
  // Waits for the exact single row, so b is sent only after keyecho has repainted at the new size.
  ASSERT_TRUE(term.WaitUntil([](const std::vector<std::string>& rows) {
    return rows.size() == 1 && rows[0] == "┌──";
  })) << term.ScreenText();
  // This key is pressed while its row does not exist. It must still be counted and kept, since it
  // has to appear as key 2 once the terminal grows to 12 columns, just enough for its 11
  // characters.
  term.Keys({"b"});
  term.Resize(12, 5);
  ASSERT_TRUE(term.WaitFor("#2 0x0062 b")) << term.ScreenText();
  term.Keys({"c"});
  ASSERT_TRUE(term.WaitFor("#3 0x0063 c")) << term.ScreenText();
  term.Keys({"C-q"});
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.ExitStatus(), 0) << term.Stderr();
}

TEST_F(KeyechoTerminal, UnknownTerminalTypeIsAClearMessage) {
  tevtest::TmuxSession term({kKeyecho}, tevtest::TmuxOptions().Env("TERM=no-such-terminal"));
  ASSERT_TRUE(term.Started()) << term.Error();
  // No wait for the first screen here: keyecho must end by itself, before it shows one.
  ASSERT_TRUE(term.WaitForExit()) << term.ScreenText();
  EXPECT_EQ(term.ExitStatus(), 1);
  EXPECT_EQ(term.Stderr(), "Unknown terminal type: no-such-terminal\n");
  EXPECT_TRUE(term.TerminalModesNormal()) << term.TtyModes();
}

TEST_F(KeyechoTerminal, ResizeIsAdoptedAndRepainted) {
  tevtest::TmuxSession term({kKeyecho});
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("SIZE 80x25")) << term.ScreenText();
  term.Resize(50, 10);
  // No key has been sent yet, so the resize alone must bring about the repaint.
  ASSERT_TRUE(term.WaitFor("SIZE 50x10")) << term.ScreenText();
  EXPECT_EQ(term.Row(0).substr(0, std::string("┌─").size()), "┌─");
  term.Keys({"z"});
  // The key is number 1, so the resize was not counted as a key.
  ASSERT_TRUE(term.WaitFor("#1 0x007A z")) << term.ScreenText();
}

TEST_F(KeyechoTerminal, ManyKeysScrollTheHistoryWithMoveText) {
  tevtest::TmuxSession term({kKeyecho}, tevtest::TmuxOptions().Size(40, 8));
  ASSERT_TRUE(term.Started()) << term.Error();
  ASSERT_TRUE(term.WaitFor("keyecho")) << term.ScreenText();
  term.Type("abcdefgh");
  // Waiting for the eighth key makes the rows below settled: h is on row 3, d to g fill the four
  // rows left of the 8, and a to c have scrolled away.
  ASSERT_TRUE(term.WaitFor("#8 0x0068 h")) << term.ScreenText();
  std::vector<std::string> rows = term.Screen();
  // Rows 4-7 hold the four keys before the latest one, oldest first.
  EXPECT_EQ(rows[4], "#4 0x0064 d");
  EXPECT_EQ(rows[5], "#5 0x0065 e");
  EXPECT_EQ(rows[6], "#6 0x0066 f");
  EXPECT_EQ(rows[7], "#7 0x0067 g");
}

}  // namespace
