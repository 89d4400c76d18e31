// Keys in a burst on a real terminal: the same keys sent in one go (all waiting when tev reads
// the first) and sent one at a time (each once tev waits again) end on the same screen, the
// same cursor row and the same cursor place, in the File Lists Viewer's file list and in the
// file browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

struct Seen {
  std::vector<std::string> rows;
  std::vector<std::pair<int, std::string>> cursorRows;
  int cursorX = -1, cursorY = -1;
  bool cursorShown = false;
};

class KeyBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    for (int i = 0; i < 120; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "d/L/F%03d.TXT", i);
      tree.TextFile(name, "file " + std::to_string(i) + "\n", "1994-05-01 12:30:44");
    }
    std::string lines;
    for (int i = 0; i < 400; ++i) lines += "LINE" + std::to_string(1000 + i) + (i % 9 ? "" : "\tand a tab") + "\n";
    tree.TextFile("d/L/BIG.LOG", lines, "1994-05-01 12:30:44");
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }

  // Starts tev on D:\L, sends `open` one by one (then waits), then `keys` in one go or one
  // by one, and returns what the terminal shows once tev waits again.
  Seen Run(const std::vector<std::string>& open, const std::vector<std::string>& keys, bool burst,
           const std::string& ready) {
    Seen seen;
    auto tev = StartTev(tree, {"L"}, "d");
    EXPECT_TRUE(tev->Started()) << tev->Error();
    EXPECT_TRUE(tev->WaitFor("F000.TXT")) << Dump(*tev);
    for (const std::string& key : open) {
      tev->Keys({key});
      EXPECT_TRUE(tev->WaitStable(100)) << Dump(*tev);
    }
    EXPECT_TRUE(tev->WaitFor(ready)) << Dump(*tev);
    if (burst) {
      tev->Burst(keys);
      EXPECT_TRUE(tev->WaitStable(300)) << Dump(*tev);
    } else {
      for (const std::string& key : keys) {
        tev->Keys({key});
        EXPECT_TRUE(tev->WaitStable(100)) << Dump(*tev);
      }
    }
    seen.rows = tev->Screen();
    seen.cursorRows = CursorRows(*tev);
    seen.cursorX = tev->CursorX();
    seen.cursorY = tev->CursorY();
    seen.cursorShown = tev->CursorVisible();
    if (tev->ScreenText().find("File Viewer") != std::string::npos) {
      tev->Keys({"Escape"});  // out of the browser
      EXPECT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
    }
    EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    return seen;
  }

  tevtest::TreeFixture tree{"burst"};
};

TEST_F(KeyBurst, KeysSentInOneGoEndWhereTheSameKeysOneByOneEnd) {
  const struct Case {
    const char* label;
    std::vector<std::string> open;  // keys that lead to the place, one by one
    const char* ready;              // shown once there
    std::vector<std::string> keys;  // the keys compared
    const char* cursor;             // the cursor row's text they lead to
  } cases[] = {
      // Stepping and paging the file list, its incremental search and the ends (the list
      // begins with "{ Parent }" and BIG.LOG).
      {"file list",
       {},
       "F000.TXT",
       {"Down", "Down", "Down", "NPage", "Down", "Up", "F", "0", "1", "Down", "Down", "Down", "Down",
        "Down", "Down", "Down", "Down", "Down", "Down", "Down", "5", "Down", "End", "Up", "Home",
        "Down", "Down"},
       "F000.TXT"},
      // "F01" finds F010; moving on beyond F019 shortens the search text to "F0", so the
      // "5" typed then finds F050.
      {"file list, search then move",
       {},
       "F000.TXT",
       {"F", "0", "1", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down",
        "Down", "5", "Down", "Down"},
       "F052.TXT"},
      // The file browser on a file of 400 lines: rows, screens and the ends.
      {"browser",
       {"B", "Enter"},
       "LINE1000",
       {"Down", "Down", "Down", "Down", "Down", "NPage", "NPage", "Up", "Up", "Down", "End", "Up",
        "Up", "PPage", "Down", "Home", "Down", "NPage", "Down", "Down"},
       "LINE10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Seen oneByOne = Run(c.open, c.keys, false, c.ready);
    Seen burst = Run(c.open, c.keys, true, c.ready);
    ASSERT_FALSE(oneByOne.cursorRows.empty());
    EXPECT_EQ(oneByOne.cursorRows.front().second.rfind(c.cursor, 0), 0u)
        << oneByOne.cursorRows.front().second << "\n" << [&] {
             std::string s;
             for (const std::string& r : oneByOne.rows) s += r + "\n";
             return s;
           }();
    EXPECT_EQ(burst.rows, oneByOne.rows);
    EXPECT_EQ(burst.cursorRows, oneByOne.cursorRows);
    EXPECT_EQ(burst.cursorX, oneByOne.cursorX);
    EXPECT_EQ(burst.cursorY, oneByOne.cursorY);
    EXPECT_EQ(burst.cursorShown, oneByOne.cursorShown);
  }
}

}  // namespace
}  // namespace viewertest
