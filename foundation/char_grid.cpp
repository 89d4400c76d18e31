#include "foundation/char_grid.h"

#include <cstring>

#include "foundation/block_heap.h"
#include "foundation/glyph_text.h"

void CharGrid::Allocate(int width, int height) {
  // A 5 by -2 request becomes 0 by 0, so no negative side reaches the unsigned product and buffer_
  // stays null.
  if (width <= 0 || height <= 0) width = height = 0;
  width_ = width;
  height_ = height;
  std::size_t bytes = std::size_t(width) * std::size_t(height);
  if (bytes == 0) return;
  // The destructor relies on this flag to pair the release with the allocator used.
  inHeap_ = bytes + 3 < HeapPackage::kMaxBlock;
  buffer_ = inHeap_ ? static_cast<uint8_t*>(AllocText(bytes)) : new uint8_t[bytes];
}

CharGrid::CharGrid(int width, int height) {
  Allocate(width, height);
  if (buffer_) std::memset(buffer_, ' ', std::size_t(width_) * std::size_t(height_));
}

// The caller keeps the rectangle inside source; columns 2 to 5 give width 3.
CharGrid::CharGrid(const CharGrid& source, int x1, int y1, int x2, int y2) {
  Allocate(x2 - x1, y2 - y1);
  for (int r = 0; r < height_; ++r) std::memcpy(Cell(0, r), source.Cell(x1, y1 + r), std::size_t(width_));
  if (source.glyphs_ == nullptr) return;
  for (int r = 0; r < height_; ++r)
    for (int c = 0; c < width_; ++c)
      if (uint32_t glyph = source.Glyph(x1 + c, y1 + r)) SetGlyph(c, r, glyph);
}

CharGrid::~CharGrid() {
  if (buffer_ == nullptr) return;
  if (inHeap_) {
    FreeBlock(buffer_);
  } else {
    delete[] buffer_;
  }
}

bool CharGrid::SameCells(const CharGrid& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  if (width_ != 0 && std::memcmp(buffer_, other.buffer_, std::size_t(width_) * std::size_t(height_)) != 0) return false;
  if (glyphs_ == nullptr && other.glyphs_ == nullptr) return true;
  // Compared through Glyph, not memcmp, because numbers left under overwritten bytes must not
  // count.
  for (int r = 0; r < height_; ++r)
    for (int c = 0; c < width_; ++c)
      if (Glyph(c, r) != other.Glyph(c, r)) return false;
  return true;
}

uint32_t CharGrid::Glyph(int column, int row) const {
  if (glyphs_ == nullptr) return 0;
  const std::size_t i = Index(column, row);
  return buffer_[i] == uint8_t(kGlyphStandIn) ? glyphs_[i] : 0;
}

void CharGrid::SetGlyph(int column, int row, uint32_t glyph) {
  const std::size_t i = Index(column, row);
  if (glyph == 0) {
    if (glyphs_ != nullptr) glyphs_[i] = 0;
    return;
  }
  if (glyphs_ == nullptr) {
    const std::size_t n = std::size_t(width_) * std::size_t(height_);
    glyphs_ = std::make_unique<uint32_t[]>(n);  // zeroed: no cell shows a glyph yet
  }
  buffer_[i] = uint8_t(kGlyphStandIn);
  glyphs_[i] = glyph;
}

const uint32_t* CharGrid::GlyphRow(int row) const {
  return glyphs_ == nullptr ? nullptr : glyphs_.get() + Index(0, row);
}

void CharGrid::CopyCells(int fromColumn, int fromRow, int toColumn, int toRow, int n) {
  if (n <= 0) return;
  std::memmove(Cell(toColumn, toRow), Cell(fromColumn, fromRow), std::size_t(n));
  if (glyphs_ != nullptr)
    std::memmove(&glyphs_[Index(toColumn, toRow)], &glyphs_[Index(fromColumn, fromRow)], std::size_t(n) * sizeof(uint32_t));
}

// The run is contiguous and may cross rows: at width 10, four cells from column 8 blank two here
// and two below.
void CharGrid::BlankCells(int column, int row, int n) {
  if (n <= 0) return;
  std::memset(Cell(column, row), ' ', std::size_t(n));
  if (glyphs_ != nullptr) std::memset(&glyphs_[Index(column, row)], 0, std::size_t(n) * sizeof(uint32_t));
}
