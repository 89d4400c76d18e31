// A file that changes while the browser shows it, on a real terminal: cut below the cursor,
// the next key shows the file as it is now with the cursor on its new last line (no line of
// the old file stays on the screen); grown, End reaches the new end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

std::string Lines(const std::string& word, int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += word + " " + std::to_string(i) + "\n";
  return text;
}

class BrowserChangingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tree.TextFile("d/A/LOG.TXT", Lines("old", 0, 199), "1994-05-01 12:30:44");
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tev = StartTev(tree, {"A"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(MoveCursorTo(*tev, "LOG.TXT ")) << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor("old 0")) << Dump(*tev);
  }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      tev->Keys({"Escape"});
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    }
  }
  // Writes the file in place (the same inode), as a program that rewrites it does.
  void Rewrite(const std::string& content) {
    std::ofstream(tree.Host("d/A/LOG.TXT"), std::ios::binary | std::ios::trunc) << content;
  }
  static bool AnyRowHas(const std::vector<std::string>& rows, const std::string& text) {
    return FindContaining(rows, text) >= 0;
  }

  tevtest::TreeFixture tree{"changing"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(BrowserChangingFile, CutBelowTheCursorThenGrown) {
  tev->Keys({"NPage", "NPage", "NPage"});
  ASSERT_TRUE(tev->WaitFor("old 60")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);

  // Cut to three lines: the next PgDn shows them, the end mark below, the cursor on the
  // last one, and nothing of the old file.
  Rewrite(Lines("new", 0, 2));
  tev->Keys({"NPage"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
    return AnyRowHas(rows, "new 0") && AnyRowHas(rows, "*** End of Data ***");
  })) << Dump(*tev);
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  EXPECT_FALSE(AnyRowHas(rows, "old ")) << Dump(*tev);
  EXPECT_FALSE(AnyRowHas(rows, "!!! TEXT WILL NOT FIT !!!")) << Dump(*tev);
  EXPECT_EQ(CursorText(*tev).substr(0, 6), "new 2") << Dump(*tev);
  const int first = FindContaining(rows, "new 0");
  ASSERT_GE(first, 0);
  EXPECT_NE(rows[std::size_t(first + 1)].find("new 1"), std::string::npos) << Dump(*tev);
  EXPECT_NE(rows[std::size_t(first + 2)].find("new 2"), std::string::npos) << Dump(*tev);
  EXPECT_NE(rows[std::size_t(first + 3)].find("*** End of Data ***"), std::string::npos) << Dump(*tev);

  // Grown to 300 lines: End shows the new end, and Home the new beginning.
  Rewrite(Lines("grown", 0, 299));
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitFor("grown 299")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).substr(0, 9) == "grown 299";
  })) << Dump(*tev);
  tev->Keys({"Home"});
  ASSERT_TRUE(tev->WaitFor("grown 0")) << Dump(*tev);
  EXPECT_FALSE(AnyRowHas(tev->Screen(), "new ")) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
