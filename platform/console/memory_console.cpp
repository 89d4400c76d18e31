// The in-memory console backend.
#include "platform/console/memory_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/console/cp437.h"
#include "platform/console/glyphs.h"
#include "platform/console/keys.h"

namespace console {

namespace {
// Counts consecutive empty reads only: a key that ReadKey delivers sets the count back to zero,
// and the read that reaches the limit aborts.
constexpr int kEmptyReadLimit = 1000;
}

// The marks are sized from grid_, which works because grid_ is declared before painted_ and so is
// constructed first.
MemoryConsole::MemoryConsole(int width, int height)
    : grid_(width, height), painted_(static_cast<size_t>(grid_.Width()) * grid_.Height(), 0) {}

// Clear marks the whole grid as painted, so a test that wants only later paints calls
// ResetPaintMarks() after this.
void MemoryConsole::TakeOver() {
  if (taken_over_) return;
  taken_over_ = true;
  ++take_overs_;
  Clear(0x07);
  shape_ = CursorShape::kHidden;
}

void MemoryConsole::GiveBack() {
  if (!taken_over_) return;
  taken_over_ = false;
  ++give_backs_;
  shape_ = CursorShape::kNormal;
}

// Row-major index without a bounds check, so callers pass cells on the grid: on an 80-column grid,
// (3, 2) is mark 163.
void MemoryConsole::Mark(int x, int y) {
  painted_[static_cast<size_t>(y) * grid_.Width() + x] = 1;
}

// A cell is marked even if it already held the same value, so marks show what was written, not
// what changed.
void MemoryConsole::PutText(int x, int y, int width, int height, const Cell* cells) {
  grid_.ForEachOnGrid(x, y, width, height, [&](int sx, int sy, size_t i) {
    grid_.Set(sx, sy, cells[i]);
    Mark(sx, sy);
  });
}

void MemoryConsole::GetText(int x, int y, int width, int height, Cell* out) const {
  grid_.Get(x, y, width, height, out);
}

void MemoryConsole::Clear(uint8_t attr) {
  grid_.Fill(Cell{' ', attr});
  std::fill(painted_.begin(), painted_.end(), 1);
}

// The inner max keeps the upper bound at 0 for an empty grid; std::clamp is undefined when its
// upper bound is below the lower one.
void MemoryConsole::SetCursor(int x, int y) {
  cursor_x_ = std::clamp(x, 0, std::max(0, grid_.Width() - 1));
  cursor_y_ = std::clamp(y, 0, std::max(0, grid_.Height() - 1));
}

uint16_t MemoryConsole::ReadKey() {
  NoticeResize();
  if (!keys_.empty()) {
    empty_in_a_row_ = 0;
    uint16_t code = keys_.front();
    keys_.pop_front();
    // Points are matched to mouse codes by order alone, so both queues must advance together.
    if (IsMouseKey(code) && !mouse_points_.empty()) {
      SetLastMousePoint(mouse_points_.front());
      mouse_points_.pop_front();
    }
    if (code == kKeyCharacter && !characters_.empty()) {
      SetLastTypedCharacter(characters_.front());
      characters_.pop_front();
    }
    return code;
  }
  // A terminal would wait here: what was left for later is painted first, and a key typed
  // one by one arrives.
  NotifyIdle();
  if (!typed_later_.empty()) {
    empty_in_a_row_ = 0;
    uint16_t code = typed_later_.front();
    typed_later_.pop_front();
    return code;
  }
  ++empty_reads_;
  if (++empty_in_a_row_ >= kEmptyReadLimit) {
    std::fprintf(stderr,
                 "MemoryConsole::ReadKey: the key queue was empty %d times in a row; "
                 "a loop does not end on Esc\n",
                 kEmptyReadLimit);
    std::abort();
  }
  return kKeyEsc;
}

// Returning before ReadKey's empty path means a poll neither releases a TypeOneByOne key nor
// counts as an empty read.
uint16_t MemoryConsole::PollKey() {
  NoticeResize();
  if (keys_.empty()) return 0;
  return ReadKey();
}

bool MemoryConsole::TakeResize() {
  NoticeResize();
  bool reported = resize_reported_;
  resize_reported_ = false;
  return reported;
}

// The flag is cleared before the handler runs, so a handler that reads a key does not start itself
// again.
void MemoryConsole::NoticeResize() {
  if (!resize_pending_) return;
  resize_pending_ = false;
  NotifyResize();
}

void MemoryConsole::TypeOneByOne(const std::vector<uint16_t>& codes) {
  typed_later_.insert(typed_later_.end(), codes.begin(), codes.end());
}

void MemoryConsole::PushKeys(std::initializer_list<uint16_t> codes) {
  for (uint16_t c : codes) keys_.push_back(c);
}

void MemoryConsole::PushMouse(uint16_t code, int x, int y) {
  keys_.push_back(code);
  mouse_points_.push_back({x, y});
}

// The cast keeps bytes above 0x7F in the low byte; with a signed char, 0xC4 would otherwise become
// 0xFFC4.
void MemoryConsole::PushText(std::string_view text) {
  for (char c : text) keys_.push_back(static_cast<uint8_t>(c));
}

// For "aé" this queues 0x61, then kKeyCharacter with U+00E9 in characters_. Invalid input queues
// nothing.
void MemoryConsole::TypeUtf8(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    const char32_t c = DecodeUtf8(text, at, length);
    if (c < 0x80) {
      keys_.push_back(static_cast<uint16_t>(c));
    } else if (c != kInvalidCharacter) {
      keys_.push_back(kKeyCharacter);
      characters_.push_back(c);
    }
  }
}

Cell MemoryConsole::At(int x, int y) const {
  Cell c;
  grid_.Get(x, y, 1, 1, &c);
  return c;
}

std::string MemoryConsole::RowBytes(int y) const {
  std::string row;
  for (int x = 0; x < grid_.Width(); ++x) row += static_cast<char>(At(x, y).ch);
  return row;
}

std::string MemoryConsole::RowText(int y) const {
  std::string row;
  for (int x = 0; x < grid_.Width(); ++x) {
    const Cell cell = At(x, y);
    if (cell.glyph == 0) {
      AppendUtf8(row, Cp437ToUnicode(cell.ch));
    } else if (cell.glyph != kGlyphTail) {
      row += GlyphText(cell.glyph);
    }
  }
  return row;
}

bool MemoryConsole::Shows(char32_t c) const { return utf8_ ? Console::Shows(c) : c >= 0x20 && c < 0x7F; }

std::vector<uint8_t> MemoryConsole::RowAttrs(int y) const {
  std::vector<uint8_t> attrs;
  for (int x = 0; x < grid_.Width(); ++x) attrs.push_back(At(x, y).attr);
  return attrs;
}

std::string MemoryConsole::ScreenText() const {
  std::string text;
  for (int y = 0; y < grid_.Height(); ++y) text += RowText(y) + "\n";
  return text;
}

void MemoryConsole::ResetPaintMarks() { std::fill(painted_.begin(), painted_.end(), 0); }

// Without the range check, (-1, 1) on an 80-column grid would read mark 79, the last cell of row
// 0.
bool MemoryConsole::Painted(int x, int y) const {
  if (x < 0 || y < 0 || x >= grid_.Width() || y >= grid_.Height()) return false;
  return painted_[static_cast<size_t>(y) * grid_.Width() + x] != 0;
}

int MemoryConsole::PaintedCount() const {
  return static_cast<int>(std::count(painted_.begin(), painted_.end(), 1));
}

std::string MemoryConsole::PaintMap(int y) const {
  std::string map;
  for (int x = 0; x < grid_.Width(); ++x) map += Painted(x, y) ? '#' : '.';
  return map;
}

// The grid changes first because the marks and the cursor limits come from its new size: going
// from 80x25 to 40x10 moves a cursor at (60, 20) to (39, 9). Old marks are dropped. The two flags
// are cleared separately, so running the handler at a key read still leaves the resize for
// TakeResize to report.
void MemoryConsole::Resize(int width, int height) {
  grid_.Resize(width, height);
  painted_.assign(static_cast<size_t>(grid_.Width()) * grid_.Height(), 0);
  SetCursor(cursor_x_, cursor_y_);
  resize_pending_ = true;
  resize_reported_ = true;
}

}  // namespace console
