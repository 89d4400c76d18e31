// The in-memory console: clipped put/get/move, paint marks, keys and resizes.
#include "platform/console/memory_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keys.h"

namespace console {
namespace {

std::vector<Cell> Text(const std::string& s, uint8_t attr) {
  std::vector<Cell> cells;
  for (char c : s) cells.push_back({static_cast<uint8_t>(c), attr});
  return cells;
}

TEST(MemoryConsole, PutTextIsClippedToTheScreen) {
  MemoryConsole screen(6, 3);
  screen.Clear(0x07);
  std::vector<Cell> block = Text("abcdefgh", 0x1F);  // 4 x 2
  screen.PutText(4, 2, 4, 2, block.data());           // only "ab" of row 0 lands
  screen.PutText(-2, -1, 4, 2, block.data());         // only "gh" of row 1 lands at (0,0)
  EXPECT_EQ(screen.RowText(0), "gh    ");
  EXPECT_EQ(screen.RowText(1), "      ");
  EXPECT_EQ(screen.RowText(2), "    ab");
  EXPECT_EQ(screen.At(4, 2).attr, 0x1F);
  EXPECT_EQ(screen.At(3, 2).attr, 0x07);
  screen.PutText(100, 100, 4, 2, block.data());  // wholly off: nothing, no crash
  screen.PutText(0, 0, 0, 5, block.data());
  EXPECT_EQ(screen.RowText(0), "gh    ");
}

TEST(MemoryConsole, GetTextReadsBlanksOffTheScreen) {
  MemoryConsole screen(3, 2);
  std::vector<Cell> row = Text("xyz", 0x70);
  screen.PutText(0, 0, 3, 1, row.data());
  Cell out[4];
  screen.GetText(1, 0, 2, 2, out);
  EXPECT_EQ(out[0], (Cell{'y', 0x70}));
  EXPECT_EQ(out[1], (Cell{'z', 0x70}));
  EXPECT_EQ(out[2], Cell{});
  screen.GetText(2, -1, 2, 2, out);
  EXPECT_EQ(out[0], Cell{});
  EXPECT_EQ(out[1], Cell{});
  EXPECT_EQ(out[2], (Cell{'z', 0x70}));
  EXPECT_EQ(out[3], Cell{});
}

TEST(MemoryConsole, MoveTextHandlesOverlapAndEdges) {
  MemoryConsole screen(8, 4);
  for (int y = 0; y < 4; ++y) {
    std::vector<Cell> row = Text(std::string(1, char('0' + y)) + "ABCDEFG", 0x07);
    screen.PutText(0, y, 8, 1, row.data());
  }
  // Scroll rows 0-2 down by one (overlapping): rows 1-3 become the old rows 0-2.
  screen.MoveText(0, 0, 8, 3, 0, 1);
  EXPECT_EQ(screen.RowText(0), "0ABCDEFG");
  EXPECT_EQ(screen.RowText(1), "0ABCDEFG");
  EXPECT_EQ(screen.RowText(2), "1ABCDEFG");
  EXPECT_EQ(screen.RowText(3), "2ABCDEFG");
  // Shift left by two within a row (overlapping the other way).
  screen.MoveText(2, 3, 6, 1, 0, 3);
  EXPECT_EQ(screen.RowText(3), "BCDEFGFG");
  // A source partly off the screen moves only its on-screen part; nothing else is blanked.
  screen.MoveText(6, 0, 4, 1, 0, 0);
  EXPECT_EQ(screen.RowText(0), "FGBCDEFG");
  // A destination partly off the screen drops the rest.
  screen.MoveText(0, 1, 8, 1, 5, 1);
  EXPECT_EQ(screen.RowText(1), "0ABCD0AB");
}

TEST(MemoryConsole, PaintMarksShowWhatWasWritten) {
  MemoryConsole screen(5, 2);
  screen.Clear(0x07);
  screen.ResetPaintMarks();
  std::vector<Cell> two = Text("ab", 0x07);
  screen.PutText(1, 1, 2, 1, two.data());
  EXPECT_EQ(screen.PaintMap(0), ".....");
  EXPECT_EQ(screen.PaintMap(1), ".##..");
  EXPECT_EQ(screen.PaintedCount(), 2);
  screen.PutText(1, 1, 2, 1, two.data());  // the same cells again still count as painted
  EXPECT_EQ(screen.PaintedCount(), 2);
  screen.MoveText(1, 1, 2, 1, 3, 0);
  EXPECT_EQ(screen.PaintMap(0), "...##");
}

TEST(MemoryConsole, KeysComeInOrderAndAnEmptyQueueGivesEsc) {
  MemoryConsole screen(10, 2);
  Install(&screen);
  screen.PushKeys({kKeyDown, kKeyEnter});
  screen.PushText("q\x82");
  EXPECT_EQ(PollKey(), kKeyDown);
  EXPECT_EQ(ReadKey(), kKeyEnter);
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(ReadKey(), 0x82);
  EXPECT_EQ(PollKey(), 0);  // never blocks, never invents a key
  EXPECT_EQ(screen.EmptyReads(), 0);
  EXPECT_EQ(ReadKey(), kKeyEsc);
  EXPECT_EQ(ReadKey(), kKeyEsc);
  EXPECT_EQ(screen.EmptyReads(), 2);
  Install(nullptr);
}

TEST(MemoryConsoleDeathTest, EndlessReadsOnAnEmptyQueueFailLoudly) {
  MemoryConsole screen(10, 2);
  EXPECT_DEATH(
      {
        for (;;) screen.ReadKey();
      },
      "key queue was empty");
}

int resize_calls = 0;
void CountResize() { ++resize_calls; }

TEST(MemoryConsole, ResizeIsReportedOnceAndRunsTheHandlerAtTheNextRead) {
  MemoryConsole screen(4, 2);
  std::vector<Cell> row = Text("abcd", 0x1E);
  screen.PutText(0, 0, 4, 1, row.data());
  resize_calls = 0;
  ResizeHandler previous = SetResizeHandler(CountResize);
  screen.Resize(2, 3);
  EXPECT_EQ(screen.Width(), 2);
  EXPECT_EQ(screen.Height(), 3);
  EXPECT_EQ(screen.RowText(0), "ab");  // the overlap is kept
  EXPECT_EQ(resize_calls, 0);          // never from inside Resize (a signal, on a terminal)
  screen.PushKey('x');
  EXPECT_EQ(screen.ReadKey(), 'x');
  EXPECT_EQ(resize_calls, 1);
  EXPECT_TRUE(screen.TakeResize());
  EXPECT_FALSE(screen.TakeResize());
  EXPECT_EQ(resize_calls, 1);
  SetResizeHandler(previous);
}

TEST(MemoryConsole, CursorIsClippedAndTakeOverHidesIt) {
  MemoryConsole screen(10, 5);
  screen.TakeOver();
  EXPECT_TRUE(screen.TakenOver());
  EXPECT_EQ(screen.Shape(), CursorShape::kHidden);
  screen.SetCursor(40, -3);
  EXPECT_EQ(screen.CursorX(), 9);
  EXPECT_EQ(screen.CursorY(), 0);
  screen.GiveBack();
  screen.GiveBack();
  EXPECT_EQ(screen.GiveBacks(), 1);
  EXPECT_EQ(screen.Shape(), CursorShape::kNormal);
}

TEST(MemoryConsole, ZeroSizedScreenTakesEverythingQuietly) {
  MemoryConsole screen(0, 0);
  std::vector<Cell> row = Text("ab", 0x07);
  screen.PutText(0, 0, 2, 1, row.data());
  screen.MoveText(0, 0, 2, 1, 1, 0);
  screen.Clear(0x07);
  screen.SetCursor(3, 3);
  EXPECT_EQ(screen.CursorX(), 0);
  EXPECT_EQ(screen.PaintedCount(), 0);
}

}  // namespace
}  // namespace console
