/*
 * Keeps a rectangle of bytes in one buffer: both constructors size it through Allocate, which
 * records in inHeap_ where the memory came from, so the destructor returns it to the same
 * allocator.
 */
#include "foundation/char_grid.h"

#include <cstring>

#include "foundation/block_heap.h"

void CharGrid::Allocate(int width, int height) {
  if (width <= 0 || height <= 0) width = height = 0;
  width_ = width;
  height_ = height;
  std::size_t bytes = std::size_t(width) * std::size_t(height);
  if (bytes == 0) return;
  inHeap_ = bytes + 3 < HeapPackage::kMaxBlock;
  buffer_ = inHeap_ ? static_cast<uint8_t*>(AllocText(bytes)) : new uint8_t[bytes];
}

CharGrid::CharGrid(int width, int height) {
  Allocate(width, height);
  if (buffer_) std::memset(buffer_, ' ', std::size_t(width_) * std::size_t(height_));
}

// The end corner is exclusive: x1 = 2, x2 = 5 copies three columns. The rectangle must lie inside
// source.
CharGrid::CharGrid(const CharGrid& source, int x1, int y1, int x2, int y2) {
  Allocate(x2 - x1, y2 - y1);
  for (int r = 0; r < height_; ++r) std::memcpy(Cell(0, r), source.Cell(x1, y1 + r), std::size_t(width_));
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
  // Empty grids have null buffers, so memcmp is skipped for them.
  return width_ == 0 || std::memcmp(buffer_, other.buffer_, std::size_t(width_) * std::size_t(height_)) == 0;
}
