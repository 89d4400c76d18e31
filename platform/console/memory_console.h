// The in-memory console: a cell grid of a chosen size and a queue of keys, for tests.
//
// Pane and list tests install one, push the keys a user would press, run the program's code
// and then read the exact characters and attributes it painted. Paint marks record every cell
// written since the last ResetPaintMarks(), so a test can tell what was repainted, not only
// what the screen shows.
//
// ReadKey on an empty queue returns Esc (27), so a modal loop a test forgot to close ends the
// way a user would end it; EmptyReads() counts these so a test can check it ran out of keys.
// After 1000 empty reads in a row the process aborts with a message: a loop that ignores Esc
// fails the test loudly instead of hanging it. PollKey on an empty queue returns 0.
//
// Usage:
//   console::MemoryConsole screen(80, 25);
//   console::Install(&screen);
//   screen.PushKeys({console::kKeyDown, console::kKeyEnter});
//   RunSomething();
//   EXPECT_EQ(screen.RowText(3), "┌─ File Lists Viewer ─┐ ...");
//   EXPECT_EQ(screen.At(0, 3).attr, 0x70);
//   console::Install(nullptr);
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/cell_grid.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"

namespace console {

class MemoryConsole : public Console {
 public:
  MemoryConsole(int width = 80, int height = 25);

  void TakeOver() override;
  void GiveBack() override;
  bool TakenOver() const override { return taken_over_; }
  int Width() const override { return grid_.Width(); }
  int Height() const override { return grid_.Height(); }
  void PutText(int x, int y, int width, int height, const Cell* cells) override;
  void GetText(int x, int y, int width, int height, Cell* out) const override;
  void Clear(uint8_t attr) override;
  void SetCursor(int x, int y) override;
  void SetCursorShape(CursorShape shape) override { shape_ = shape; }
  void Flush() override { ++flushes_; }
  uint16_t ReadKey() override;
  uint16_t PollKey() override;
  bool KeyWaiting() override { return !keys_.empty(); }
  bool TakeResize() override;
  bool Shows(char32_t c) const override;
  // As a terminal whose locale is not UTF-8 (plain ASCII): then only ASCII shows.
  void SetUtf8(bool utf8) { utf8_ = utf8; }

  // Keys.
  void PushKey(uint16_t code) { keys_.push_back(code); }
  void PushKeys(std::initializer_list<uint16_t> codes);
  // Pushes a mouse report (keys.h) that happened on the cell (x, y).
  void PushMouse(uint16_t code, int x, int y);
  // Pushes each byte of a CP437 text as a character key.
  void PushText(std::string_view text);
  // Pushes UTF-8 text as a UTF-8 terminal types it: ASCII as character keys, every other
  // character as kKeyCharacter with that character (LastTypedCharacter()).
  void TypeUtf8(std::string_view text);
  // Keys typed one at a time, as a slow typist would: each arrives only when the program
  // waits for a key (ReadKey finds nothing waiting), never while it is busy.
  void TypeOneByOne(const std::vector<uint16_t>& codes);
  size_t PendingKeys() const { return keys_.size(); }
  int EmptyReads() const { return empty_reads_; }

  // What is on the screen.
  Cell At(int x, int y) const;
  std::string RowBytes(int y) const;  // the row's CP437 bytes
  std::string RowText(int y) const;   // the row as UTF-8 glyphs, trailing blanks kept; a wide
                                      // character once (its second cell adds nothing)
  std::vector<uint8_t> RowAttrs(int y) const;
  std::string ScreenText() const;  // all rows as UTF-8, each ended by "\n"

  // What was painted since the last reset: every cell written by PutText, MoveText or Clear.
  void ResetPaintMarks();
  bool Painted(int x, int y) const;
  int PaintedCount() const;
  std::string PaintMap(int y) const;  // '#' for a painted cell, '.' for an untouched one

  int CursorX() const { return cursor_x_; }
  int CursorY() const { return cursor_y_; }
  CursorShape Shape() const { return shape_; }
  int Flushes() const { return flushes_; }
  int TakeOvers() const { return take_overs_; }
  int GiveBacks() const { return give_backs_; }

  // Acts as a terminal resize: the grid takes the new size (keeping the overlapping cells),
  // TakeResize reports it once and the resize handler runs at the next key read or poll.
  void Resize(int width, int height);

 private:
  void Mark(int x, int y);
  void NoticeResize();

  CellGrid grid_;
  std::vector<uint8_t> painted_;
  std::deque<uint16_t> keys_;
  std::deque<uint16_t> typed_later_;    // TypeOneByOne: keys not typed yet
  std::deque<MousePoint> mouse_points_;  // one per mouse report in keys_
  std::deque<char32_t> characters_;      // one per kKeyCharacter in keys_
  int empty_reads_ = 0;
  int empty_in_a_row_ = 0;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  CursorShape shape_ = CursorShape::kNormal;
  bool taken_over_ = false;
  bool utf8_ = true;
  bool resize_pending_ = false;   // Resize() called, handler not yet run
  bool resize_reported_ = false;  // not yet taken by TakeResize
  int flushes_ = 0;
  int take_overs_ = 0;
  int give_backs_ = 0;
};

}  // namespace console
