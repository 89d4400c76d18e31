// The path table on a real terminal: with many paths the file list keeps its heading and
// rows of its own, and the paths the table cannot show are reached by scrolling it (Tab);
// a byte total of eleven digits widens its column in every row.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

constexpr int kPaths = 40;

std::string PathName(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "P%02d", i);
  return name;
}

// The row of the path with index i (0 first) in the path table.
std::string PathRow(int i) {
  const char key = char(i <= 8 ? 49 + i : 56 + i);
  return std::string("  ") + key + "         10      1 D:\\" + PathName(i + 1) + " *.*";
}

class PathTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    for (int i = 1; i <= kPaths; ++i) {
      tree.TextFile("d/" + PathName(i) + "/X.TXT", "0123456789", "1994-05-01 12:30:44");
    }
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    std::vector<std::string> args;
    for (int i = 1; i <= kPaths; ++i) args.push_back(PathName(i));
    tev = StartTev(tree, args, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("KEY -----BYTES -FILES PATH FILE-MASK")) << Dump(*tev);
  }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    }
  }

  tevtest::TreeFixture tree{"pathtable"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(PathTable, TheFileListKeepsRowsAndTabScrollsThePaths) {
  // Forty keys make the file list's heading and rows two lines each; the table leaves room
  // for the heading and the cursor row, so "{ Parent }" is there to act on.
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  EXPECT_GE(FindInner(rows, PathRow(0)), 0) << Dump(*tev);
  EXPECT_LT(FindInner(rows, PathRow(kPaths - 1)), 0) << "the last path cannot be shown yet" << Dump(*tev);
  tev->Keys({"Down"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("X.TXT ", 0) == 0;
  })) << Dump(*tev);

  // Tab: the table has the keys and shows its cursor; End scrolls it to the last path.
  tev->Keys({"Tab"});
  ASSERT_TRUE(WaitForCursor(*tev, PathRow(0))) << Dump(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(WaitForCursor(*tev, PathRow(kPaths - 1))) << Dump(*tev);
  // One list has the keys: the file list's cursor row is dimmed meanwhile.
  EXPECT_EQ(CursorRows(*tev).size(), 1u) << Dump(*tev);
  rows = tev->Screen();
  EXPECT_LT(FindInner(rows, PathRow(0)), 0) << Dump(*tev);
  // The file list stays where it was while the table scrolls.
  EXPECT_GE(FindContaining(rows, "X.TXT "), 0) << Dump(*tev);

  // Tab again: the keys are the file list's, its cursor where it was.
  tev->Keys({"Tab"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("X.TXT ", 0) == 0;
  })) << Dump(*tev);
  tev->Keys({"Up"});
  EXPECT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
}

// Ten paths in an inner height of 12 rows: the table takes 9 (its heading and 8 paths), one
// empty row, and the file list the last 2, its heading and "{ Parent }".
TEST(PathTableLayout, TenPathsInTwelveRowsKeepTheClassicSplit) {
  tevtest::TreeFixture tree("pathlayout");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  std::vector<std::string> argv = {TEV_BINARY_DIR "/tev"};
  for (int i = 1; i <= 10; ++i) {
    tree.TextFile("d/" + PathName(i) + "/X.TXT", "0123456789", "1994-05-01 12:30:44");
    argv.push_back(PathName(i));
  }
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tevtest::TmuxSession tev(argv, tree.Options(tevtest::TmuxOptions().Size(kWidth, 16).Cwd(tree.Host("d")),
                                              {{'D', "d"}}));
  ASSERT_TRUE(tev.Started()) << tev.Error();
  ASSERT_TRUE(WaitForCursor(tev, "{ Parent }")) << Dump(tev);
  std::vector<std::string> rows = tev.Screen();
  EXPECT_EQ(Inner(rows[2]), "KEY -----BYTES -FILES PATH FILE-MASK") << Dump(tev);
  EXPECT_EQ(Inner(rows[10]), PathRow(7)) << Dump(tev);
  EXPECT_EQ(Inner(rows[11]), "") << Dump(tev);
  EXPECT_EQ(Inner(rows[12]), "FILE-NAME---- ********** ------SIZE DATE------ TIME---- ATTR") << Dump(tev);
  EXPECT_EQ(Inner(rows[13]), "{ Parent }") << Dump(tev);
  EXPECT_TRUE(Quit(tev)) << Dump(tev);
}

// Keys of so many paths that the file list's heading alone would fill the screen: the key
// column is cut (its last cell the cut mark) so that a row takes at most a third of the
// screen, and the file list keeps its heading and rows to act on.
TEST(PathTableColumns, ThousandsOfKeysAreCutSoTheFileListKeepsItsRows) {
  constexpr int kMany = 1500;
  tevtest::TreeFixture tree("manykeys");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  std::vector<std::string> args;
  for (int i = 1; i <= kMany; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "M%04d", i);
    tree.TextFile(std::string("d/") + name + "/X.TXT", "0123456789", "1994-05-01 12:30:44");
    args.push_back(name);
  }
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  std::unique_ptr<tevtest::TmuxSession> tev = StartTev(tree, args, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("\xc2\xbb ------SIZE DATE------ TIME---- ATTR", 60000)) << Dump(*tev);
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  const std::vector<std::string> rows = tev->Screen();
  const int heading = FindContaining(rows, "FILE-NAME----");
  const int parent = FindContaining(rows, "{ Parent }");
  const int file = FindContaining(rows, "X.TXT ------- ");
  ASSERT_GE(heading, 0) << Dump(*tev);
  EXPECT_LE(parent - heading, 1 + (kHeight - 4) / 3) << Dump(*tev);
  EXPECT_EQ(file, parent + 1) << Dump(*tev);
  EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
}

TEST(PathTableColumns, ElevenDigitBytesWidenTheColumnOfEveryRow) {
  tevtest::TreeFixture tree("pathcolumns");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/BIG.DAT", "", "1994-05-01 12:30:44");
  tree.TextFile("d/B/SMALL.TXT", std::string(512, 'x'), "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  // 11.5 GB without a block of data (a file with a hole).
  ASSERT_EQ(truncate(tree.Host("d/A/BIG.DAT").c_str(), 12345678901), 0);
  std::unique_ptr<tevtest::TmuxSession> tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  EXPECT_TRUE(WaitForBlock(*tev, {
                                     "KEY ------BYTES -FILES PATH FILE-MASK",
                                     "  1 12345678901      1 D:\\A *.*",
                                     "  2         512      1 D:\\B *.*",
                                 }))
      << Dump(*tev);
  EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
