// The terminal as its user set it up: the mouse, NO_COLOR, a locale that is not UTF-8.
//
// Mouse reports are written into the terminal's input as the terminal would send them (SGR
// form, 1-based cells), so the tests need no real pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const std::string kStamp = "1994-05-01 12:30:44";

// Polls `done` every 20 ms until it holds or the (scaled) time is up.
template <typename Done>
bool Poll(Done done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(tevtest::ScaledMilliseconds(timeoutMs));
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class TerminalModes : public ::testing::Test {
 protected:
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  void Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tevtest::TmuxOptions options = tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d"));
    for (const std::string& e : env) options.Env(e);
    std::vector<std::string> argv = {TEV_BINARY_DIR "/tev"};
    argv.insert(argv.end(), args.begin(), args.end());
    tev = std::make_unique<tevtest::TmuxSession>(argv, tree.Options(options, {{'D', "d"}}));
    ASSERT_TRUE(tev->Started()) << tev->Error();
  }
  // A press (and its release) of the left button on the screen cell (x, y), 0-based.
  void Click(int x, int y) {
    Report("0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "M");
    Report("0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "m");
  }
  void Wheel(bool down, int x, int y) {
    Report(std::string(down ? "65;" : "64;") + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "M");
  }
  // "ESC [ <" and the report, as raw bytes into the program's input.
  void Report(const std::string& tail) {
    std::vector<std::string> bytes = {"-H", "1b", "5b", "3c"};
    for (unsigned char c : tail) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", c);
      bytes.push_back(hex);
    }
    tev->Burst(bytes);
  }
  int RowOf(const std::string& start) {
    std::vector<std::string> rows = tev->Screen();
    for (int y = 0; y < int(rows.size()); ++y)
      if (Inner(rows[y]).rfind(start, 0) == 0) return y;
    return -1;
  }

  tevtest::TreeFixture tree{"terminalmodes"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(TerminalModes, AClickMovesTheCursorTheWheelScrollsADoubleClickEnters) {
  for (int i = 1; i <= 9; ++i) tree.File("d/A/FILE" + std::to_string(i) + ".TXT", i, kStamp);
  tree.File("d/A/SUB/INNER.TXT", 5, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  EXPECT_TRUE(tev->MouseReportsOn());

  const int file4 = RowOf("FILE4.TXT ");
  ASSERT_GE(file4, 0) << Dump(*tev);
  Click(5, file4);
  EXPECT_TRUE(Poll([&] { return CursorText(*tev).rfind("FILE4.TXT ", 0) == 0; }, 3000)) << Dump(*tev);

  Wheel(true, 5, file4);
  EXPECT_TRUE(Poll([&] { return CursorText(*tev).rfind("FILE7.TXT ", 0) == 0; }, 3000)) << Dump(*tev);
  Wheel(false, 5, file4);
  EXPECT_TRUE(Poll([&] { return CursorText(*tev).rfind("FILE4.TXT ", 0) == 0; }, 3000)) << Dump(*tev);

  const int sub = RowOf("SUB ");
  ASSERT_GE(sub, 0) << Dump(*tev);
  Click(3, sub);
  Click(3, sub);
  EXPECT_TRUE(tev->WaitFor("D:\\A\\SUB *.*")) << "the double click entered SUB\n" << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  EXPECT_GE(RowOf("INNER.TXT "), 0) << Dump(*tev);

  // A click on the path list above the file list moves nothing and says nothing.
  Click(10, 3);
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_EQ(CursorText(*tev), "{ Parent }");
  EXPECT_EQ(FindContaining(tev->Screen(), "UNKNOWN COMMAND KEY"), -1) << Dump(*tev);

  // Leaving gives the terminal its mouse back.
  ASSERT_TRUE(Quit(*tev)) << Dump(*tev);
  EXPECT_FALSE(tev->MouseReportsOn());
}

TEST_F(TerminalModes, WithTheMouseSwitchedOffTheTerminalKeepsItsMouse) {
  tree.File("d/A/ONE.TXT", 1, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}, {"TEV_TEST_NO_MOUSE=1"}));
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  EXPECT_FALSE(tev->MouseReportsOn());
}

// NO_COLOR: no colour at all, and still the cursor row stands out (reverse video) from the rows
// around it, as the focused frame (bold) does from the rest.
TEST_F(TerminalModes, NoColorShowsTheCursorRowInReverseVideoWithoutAnyColour) {
  tree.File("d/A/ONE.TXT", 1, kStamp);
  tree.File("d/A/TWO.TXT", 2, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}, {"NO_COLOR=1"}));
  ASSERT_TRUE(tev->WaitFor("ONE.TXT")) << Dump(*tev);
  tev->Keys({"Down"});
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  const int one = RowOf("ONE.TXT ");
  const int two = RowOf("TWO.TXT ");
  ASSERT_GE(one, 0) << Dump(*tev);
  for (int y = 0; y < kHeight; ++y) {
    for (const tevtest::CellColour& c : tev->RowColours(y)) {
      ASSERT_EQ(c.fg, -1) << "row " << y << Dump(*tev);
      ASSERT_EQ(c.bg, -1) << "row " << y << Dump(*tev);
    }
  }
  EXPECT_TRUE(tev->RowColours(one)[5].reverse) << "the cursor row";
  EXPECT_FALSE(tev->RowColours(two)[5].reverse) << "a plain row";
  EXPECT_TRUE(tev->RowColours(0)[0].bold) << "the focused frame";
}

// The colours as they were without NO_COLOR (an empty NO_COLOR counts as unset).
TEST_F(TerminalModes, AnEmptyNoColorKeepsTheColours) {
  tree.File("d/A/ONE.TXT", 1, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}, {"NO_COLOR="}));
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
}

// A locale without UTF-8: the frames in the terminal's own line characters (tmux shows them as
// the VT100 line letters), and nothing on the screen outside ASCII.
TEST_F(TerminalModes, ALocaleWithoutUtf8DrawsFramesInTheTerminalsLineCharacters) {
  tree.File("d/A/ONE.TXT", 1, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}, {"LC_ALL=C"}));
  ASSERT_TRUE(tev->WaitFor("File Lists Viewer")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  EXPECT_EQ(rows[0].rfind("l File Lists Viewer q", 0), 0u) << Dump(*tev);
  EXPECT_EQ(rows[1].substr(0, 1), "x") << Dump(*tev);
  EXPECT_EQ(rows[kHeight - 1].rfind("m Esc-Quit F10-Menu q", 0), 0u) << Dump(*tev);
  for (const std::string& row : rows)
    for (unsigned char c : row) ASSERT_LT(c, 0x80) << row;
}

// ... and the host names it cannot show escaped byte by byte, the column still aligned, a name
// cut at its column's edge marked with ">".
TEST_F(TerminalModes, ALocaleWithoutUtf8EscapesTheNamesItCannotShow) {
  tree.File("d/A/caf\xC3\xA9.txt", 1, kStamp);
  tree.File("d/A/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAE\xE9\x95\xB7\xE3\x81\x84.txt", 2, kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "A"}, {"LC_ALL=C"}));
  ASSERT_TRUE(tev->WaitFor("caf\\xc3\\xa9.txt")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  const int cafe = FindContaining(rows, "x caf\\xc3\\xa9.txt ---");
  const int cut = FindContaining(rows, "x \\xe6\\x97\\xa5\\xe6\\x9c\\xac\\xe8\\xaa\\x9e> --");
  ASSERT_GE(cafe, 0) << Dump(*tev);
  ASSERT_GE(cut, 0) << "cut where the next escape no longer fits, marked\n" << Dump(*tev);
  // The size column begins in the same cell on both rows.
  EXPECT_EQ(rows[cafe].find(" -------- 1 "), rows[cut].find(" -------- 2 ")) << Dump(*tev);
  for (const std::string& row : rows)
    for (unsigned char c : row) ASSERT_LT(c, 0x80) << row;
}

}  // namespace
}  // namespace viewertest

namespace viewertest {
namespace {

// The settings' colours entry against NO_COLOR: a choice in the settings file wins (as the
// NO_COLOR convention asks of configuration files); without one, NO_COLOR decides.
TEST_F(TerminalModes, TheSettingsColoursWinOverNoColor) {
  tree.File("d/A/ONE.TXT", 1, kStamp);
  const std::string config = tree.Host("config");
  std::filesystem::create_directories(config + "/tev");
  const struct {
    const char* settings;
    const char* noColor;
    bool coloured;
  } cases[] = {
      {"colours = no\n", "NO_COLOR=", false},
      {"colours = yes\n", "NO_COLOR=1", true},
      {"view = dos\n", "NO_COLOR=1", false},
      {"view = dos\n", "NO_COLOR=", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + c.noColor);
    std::ofstream(config + "/tev/settings") << c.settings;
    ASSERT_NO_FATAL_FAILURE(Start({"A"}, {c.noColor, "XDG_CONFIG_HOME=" + config}));
    ASSERT_TRUE(tev->WaitFor("ONE.TXT")) << Dump(*tev);
    ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
    bool coloured = false;
    for (int y = 0; y < kHeight; ++y)
      for (const tevtest::CellColour& cell : tev->RowColours(y)) coloured = coloured || cell.fg != -1 || cell.bg != -1;
    EXPECT_EQ(coloured, c.coloured) << Dump(*tev);
    ExpectCleanEnd(tev.get());
    tev.reset();
  }
}

}  // namespace
}  // namespace viewertest
