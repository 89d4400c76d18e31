// CharGrid: a rectangle of characters, row after row.
//
// The text-fitting stream writes into one and RectImage keeps one. Small grids live in the
// block heap; a grid too large for a heap block (a box the size of a very big terminal)
// takes its buffer from the C++ allocator instead, since heap blocks stay below 32 KB.
#pragma once
#include <cstdint>

class CharGrid {
 public:
  CharGrid() = default;
  CharGrid(int width, int height);  // filled with spaces; a zero side makes both zero
  CharGrid(const CharGrid& source, int x1, int y1, int x2, int y2);  // cells x1..x2-1, y1..y2-1
  ~CharGrid();
  CharGrid(const CharGrid&) = delete;
  CharGrid& operator=(const CharGrid&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint8_t* Cell(int column, int row) { return buffer_ + row * width_ + column; }
  const uint8_t* Cell(int column, int row) const { return buffer_ + row * width_ + column; }
  const uint8_t* Row(int row) const { return Cell(0, row); }
  bool SameCells(const CharGrid& other) const;

 private:
  void Allocate(int width, int height);

  int width_ = 0;
  int height_ = 0;
  uint8_t* buffer_ = nullptr;
  bool inHeap_ = false;
};
