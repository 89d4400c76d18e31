#include "foundation/dfstream.h"

#include "foundation/glyph_text.h"
#include "platform/console/glyphs.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr char kWillNotFit[] = "!!! TEXT WILL NOT FIT !!!";

// A cell of a glyph holds its stand-in "?", a word character too.
bool IsWordCharacter(char c) {
  auto u = static_cast<uint8_t>(c);
  return u >= 0x21 && u <= 0x7E;
}

}  // namespace

DFStreamBuffer::DFStreamBuffer(int boxWidth, int boxHeight, bool fullWidth)
    : grid_(std::max(boxWidth, 0) + 1, std::max(boxHeight, 0)), boxWidth_(std::max(boxWidth, 0)) {
  if (fullWidth) widest_ = boxWidth_;
  PlaceRow(0, 0);
}

int DFStreamBuffer::Column() const {
  if (rowStart_ == nullptr) return startColumn_;
  return int(pptr() - rowStart_);
}

// Puts the cursor at (column, row); outside the grid the put area is empty, so the next
// character leads to the text-does-not-fit handling.
void DFStreamBuffer::PlaceRow(int row, int column) {
  row_ = row;
  startColumn_ = column;
  if (row >= 0 && row < grid_.Height() && column >= 0 && column < grid_.Width()) {
    rowStart_ = reinterpret_cast<char*>(grid_.Cell(0, row));
    setp(rowStart_, rowStart_ + grid_.Width());
    pbump(column);
  } else {
    rowStart_ = nullptr;
    setp(nullptr, nullptr);
  }
  scan_ = pptr();
  lastBreak_ = pptr();
}

void DFStreamBuffer::FinishLine(char* end) {
  while (end > rowStart_ && end[-1] == ' ') --end;
  widest_ = std::max(widest_, int(end - rowStart_));
  linesUsed_ = std::max(linesUsed_, row_ + 1);
}

void DFStreamBuffer::BreakAt(char* p) {
  // The two cells of a wide character stay on one row.
  if (p > LineStart() && p < pptr() && grid_.Glyph(CellColumn(p), row_) == console::kGlyphTail) --p;
  char* oldEnd = pptr();
  FinishLine(p);
  int moving = int(oldEnd - p);
  int nextRow = row_ + 1;
  // A start column at or past the box's edge leaves the next row no room inside the box:
  // carrying there would only move the characters down through the extra column.
  if (nextRow >= grid_.Height() || startColumn_ >= boxWidth_) {
    if (moving > 0) {
      DoesNotFit();
      return;
    }
    // Nothing to carry: the next character written finds no room.
    PlaceRow(nextRow, startColumn_);
    return;
  }
  int room = grid_.Width() - startColumn_;
  int carried = std::min(moving, room);
  grid_.CopyCells(CellColumn(p), row_, startColumn_, nextRow, carried);
  grid_.BlankCells(CellColumn(p), row_, moving);
  PlaceRow(nextRow, startColumn_);
  pbump(carried);
  scan_ = LineStart();  // examine the carried characters for breaks on their new row
}

void DFStreamBuffer::DoesNotFit() {
  if (grid_.Height() > 0) {
    int last = grid_.Height() - 1;
    char* row = reinterpret_cast<char*>(grid_.Cell(0, last));
    grid_.BlankCells(0, last, grid_.Width());
    int n = std::min(int(sizeof kWillNotFit - 1), grid_.Width());
    std::memcpy(row, kWillNotFit, std::size_t(n));
    row_ = last;
    rowStart_ = row;
    FinishLine(row + n);
  }
  overflow_ = true;
  rowStart_ = nullptr;
  setp(nullptr, nullptr);
  scan_ = lastBreak_ = nullptr;
}

void DFStreamBuffer::Wrap(bool endOfText) {
  if (overflow_) return;
  // 1. Look for breaks; a newline breaks the line where it stands.
  while (rowStart_ != nullptr && scan_ < pptr()) {
    char* q = scan_++;
    if (IsWordCharacter(*q)) continue;
    if (*q == '\n') {
      *q = ' ';
      lastBreak_ = q + 1;
      BreakAt(q + 1);
      if (overflow_) return;
      continue;
    }
    lastBreak_ = q + 1;
  }
  // 2. A full row: a blank in the extra column is dropped (the break moves onto its cell);
  //    otherwise break at the last break, splitting a word that fills the whole line.
  if (rowStart_ != nullptr && pbase() != epptr() && pptr() == epptr()) {
    if (epptr()[-1] == ' ') {
      pbump(-1);
      lastBreak_ = pptr();
    } else {
      // The break lies inside the box: a break character in the extra column (a control
      // or non-ASCII byte) moves to the next row like the rest of its word would.
      if (lastBreak_ <= LineStart() || lastBreak_ >= epptr()) lastBreak_ = epptr() - 1;
      BreakAt(lastBreak_);
      if (overflow_) return;
    }
  }
  // 3. At the end of the text the current line is finished.
  if (endOfText && rowStart_ != nullptr && pptr() > LineStart()) FinishLine(pptr());
  scan_ = pptr();
}

DFStreamBuffer::int_type DFStreamBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (overflow_) return traits_type::eof();
  Wrap(false);
  if (!overflow_ && rowStart_ != nullptr && pptr() < epptr()) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  if (!overflow_) DoesNotFit();
  return traits_type::eof();
}

std::streamsize DFStreamBuffer::xsputn(const char* s, std::streamsize n) {
  const std::string_view text(s, std::size_t(n));
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t mark = text.find(kGlyphMark, done);
    const std::size_t plain = (mark == std::string_view::npos ? text.size() : mark) - done;
    if (plain > 0) {
      const std::streamsize written = std::streambuf::xsputn(s + done, std::streamsize(plain));
      done += std::size_t(written);
      if (written < std::streamsize(plain)) break;
    }
    if (mark == std::string_view::npos) break;
    std::size_t length = 1;
    const uint32_t glyph = GlyphFormAt(text, mark, length);
    if (glyph == 0) {
      // A mark that begins no form is the CP437 byte it is.
      if (traits_type::eq_int_type(sputc(kGlyphMark), traits_type::eof())) break;
    } else if (!PutGlyph(glyph)) {
      break;
    }
    done += length;
  }
  return std::streamsize(done);
}

bool DFStreamBuffer::PutGlyph(uint32_t glyph) {
  const int width = console::GlyphWidth(glyph);
  // A wide character never splits over two rows, so where a row (from the column rows start
  // at after a wrap to the box's edge) is narrower than it, it shows its stand-in alone.
  if (width > boxWidth_ - std::max(startColumn_, 0)) {
    return !traits_type::eq_int_type(sputc(kGlyphStandIn), traits_type::eof());
  }
  for (int i = 0; i < width; ++i) {
    if (traits_type::eq_int_type(sputc(kGlyphStandIn), traits_type::eof())) return false;
    // The cell just written: a wrap on the way carried the cells before it along, glyphs and
    // all, so it is the last one written on the current row.
    if (rowStart_ == nullptr) return false;
    grid_.SetGlyph(CellColumn(pptr() - 1), row_, i == 0 ? glyph : console::kGlyphTail);
  }
  return true;
}

int DFStreamBuffer::sync() {
  Wrap(true);
  return 0;
}

void DFStreamBuffer::MoveTo(int column, int row) {
  Wrap(true);
  if (overflow_) return;
  if (column < 0) column = Column();
  if (row < 0) row = row_;
  PlaceRow(row, column);
}

void DFStreamBuffer::CenterLines() {
  Wrap(true);
  int w = std::min(widest_, grid_.Width());
  // Nothing but blank rows (widest 0): there is nothing to move.
  if (w <= 0) return;
  std::vector<char> copy(static_cast<std::size_t>(w));
  std::vector<uint32_t> glyphs(static_cast<std::size_t>(w));
  for (int r = 0; r < linesUsed_ && r < grid_.Height(); ++r) {
    char* row = reinterpret_cast<char*>(grid_.Cell(0, r));
    int n = w;
    std::memcpy(copy.data(), row, std::size_t(n));
    for (int c = 0; c < n; ++c) glyphs[std::size_t(c)] = grid_.Glyph(c, r);
    int lead = 0;
    while (lead < n && copy[lead] == ' ') ++lead;
    int trail = 0;
    if (lead < n) {
      while (trail < n && copy[n - 1 - trail] == ' ') ++trail;
    }
    grid_.BlankCells(0, r, n);
    int middle = n - lead - trail;
    if (middle > 0) std::memcpy(row + (lead + trail) / 2, copy.data() + lead, std::size_t(middle));
    for (int c = 0; c < middle; ++c)
      if (uint32_t glyph = glyphs[std::size_t(lead + c)]) grid_.SetGlyph((lead + trail) / 2 + c, r, glyph);
  }
}

DFStream::DFStream(XY* size, bool fullWidth)
    : BufferHolder(size->x, size->y, fullWidth), std::ostream(&buffer) {
  Release(size);
}

DFStream::~DFStream() { flush(); }

void DFStream::MoveTo(int column, int row) {
  std::ostream::flush();
  buffer.MoveTo(column, row);
}

void DFStream::PadToTabStop(int stop) {
  if (stop <= 0) return;
  int blanks = (stop - Column() % stop) % stop;
  while (blanks-- > 0 && !Overflowed() && good()) put(' ');
}

XY* DFStream::FittedSize() {
  flush();
  return MakeXY(buffer.Widest(), buffer.LinesUsed());
}

void DFStream::CenterLines() {
  std::ostream::flush();
  buffer.CenterLines();
}

DFStream& operator<<(DFStream& stream, Item& item) {
  item.MOutToV(stream);
  return stream;
}
