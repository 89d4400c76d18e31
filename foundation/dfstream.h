// DFStream: an output text stream whose characters land in a character grid, wrapped to
// fit a box.
//
// Messages, list rows and menu entries are composed with ordinary stream output and must
// then fit a box of a given width and height. The stream stores characters straight into
// the current row of its grid; when a row is full, and at every flush, the wrap step breaks
// the line at its last blank (or splits a word longer than the row), moves the rest to the
// next row, and keeps the widest line and the number of lines used. The grid is one column
// wider than the box, so a blank that lands in that extra column is absorbed instead of
// forcing a wrap. Text that needs more rows than the box has ends in
// "!!! TEXT WILL NOT FIT !!!" on the last row, and everything after it is dropped.
// A character outside CP437 in the glyph form (glyph_text.h) becomes the cells of its glyph
// when it is written as part of a string (not byte by byte): a word character, one cell or
// two, and a wide one is never split over two rows.
//
//   DFStream s(MakeXY(10, 2));
//   s << "hello world";
//   Ref<XY> size(s.FittedSize());   // (5, 2): "hello" / "world"
//   Ref<RectImage> image(MakeImageFromGrid(s.Grid(), 0, 0, size->x, size->y));
#pragma once
#include <cstdint>
#include <ostream>
#include <streambuf>

#include "foundation/char_grid.h"
#include "foundation/item.h"
#include "foundation/xy.h"

// The buffer behind a DFStream: the grid and the wrap state.
class DFStreamBuffer : public std::streambuf {
 public:
  DFStreamBuffer(int boxWidth, int boxHeight, bool fullWidth);

  void Wrap(bool endOfText);
  void MoveTo(int column, int row);
  void CenterLines();

  const CharGrid& Grid() const { return grid_; }
  int Widest() const { return widest_; }
  int LinesUsed() const { return linesUsed_; }
  bool Overflowed() const { return overflow_; }
  int Column() const;  // the current column in the current row
  int Row() const { return row_; }
  int BoxWidth() const { return boxWidth_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void PlaceRow(int row, int column);
  void BreakAt(char* p);
  void FinishLine(char* end);
  void DoesNotFit();
  bool PutGlyph(uint32_t glyph);  // its cells; false once the stream refuses characters
  int CellColumn(const char* p) const { return int(p - rowStart_); }
  char* LineStart() const { return rowStart_ + startColumn_; }

  CharGrid grid_;
  int boxWidth_;
  bool overflow_ = false;
  int widest_ = 0;
  int linesUsed_ = 0;
  int startColumn_ = 0;
  int row_ = 0;
  char* rowStart_ = nullptr;   // cell (0, row); null when the row lies outside the grid
  char* scan_ = nullptr;       // first character not yet examined for breaks
  char* lastBreak_ = nullptr;  // just after the last blank or control character of the row
};

namespace dfstream_detail {
// Holds the buffer so that it is built before the stream that writes into it.
struct BufferHolder {
  BufferHolder(int w, int h, bool full) : buffer(w, h, full) {}
  DFStreamBuffer buffer;
};
}  // namespace dfstream_detail

class DFStream : private dfstream_detail::BufferHolder, public std::ostream {
 public:
  // A box of size.x columns by size.y rows (consumes size). With fullWidth the widest line
  // starts at the box width, so FittedSize and CenterLines use the whole box width.
  explicit DFStream(XY* size, bool fullWidth = false);
  ~DFStream() override;

  // Flushes, then places the cursor; negative values keep the current column or row. The
  // column is also where the following wrapped lines begin.
  void MoveTo(int column, int row);
  // Flushes and returns (widest, lines used) with one user.
  XY* FittedSize();
  // Flushes and centres every used row within the widest width.
  void CenterLines();

  // Writes blanks up to the next column that is a multiple of `stop` (none when the column
  // is one already): at most stop - 1 of them, and none once the stream refuses characters.
  // A row's last column may be one no blank reaches (a blank there is absorbed), so the
  // count is fixed before writing, never waited for.
  void PadToTabStop(int stop);

  const CharGrid& Grid() { flush(); return buffer.Grid(); }
  int Column() const { return buffer.Column(); }
  // The width of the box the text is fitted into.
  int BoxWidth() const { return buffer.BoxWidth(); }
  bool Overflowed() const { return buffer.Overflowed(); }
};

// Writing an item on a DFStream uses its DFStream form.
DFStream& operator<<(DFStream& stream, Item& item);
