// CharGrid: a rectangle of characters, row after row.
//
// The text-fitting stream writes into one and RectImage keeps one. Each cell is a CP437 byte;
// a cell that shows a character outside CP437 holds the stand-in "?" and, in a second plane
// made only for grids that have such cells, the glyph's number (platform/console/glyphs.h).
// Small grids live in the block heap; a grid too large for a heap block (a box the size of a
// very big terminal) takes its buffer from the C++ allocator instead, since heap blocks stay
// below 32 KB.
#pragma once
#include <cstdint>
#include <memory>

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

  // The glyph a cell shows, 0 for its CP437 byte. Only a cell that still holds the stand-in
  // byte shows a glyph: a byte written over it later wins.
  uint32_t Glyph(int column, int row) const;
  // Makes the cell show the glyph (its byte becomes the stand-in); 0 makes it a plain byte.
  void SetGlyph(int column, int row, uint32_t glyph);
  // The glyph numbers of a row (0 for plain cells), or null when no cell of the grid has one.
  const uint32_t* GlyphRow(int row) const;
  // Copies n cells, bytes and glyphs, within the grid; the ranges may overlap.
  void CopyCells(int fromColumn, int fromRow, int toColumn, int toRow, int n);
  // Makes n cells from (column, row) plain blanks.
  void BlankCells(int column, int row, int n);

 private:
  void Allocate(int width, int height);
  std::size_t Index(int column, int row) const { return std::size_t(row) * std::size_t(width_) + std::size_t(column); }

  int width_ = 0;
  int height_ = 0;
  uint8_t* buffer_ = nullptr;
  bool inHeap_ = false;
  std::unique_ptr<uint32_t[]> glyphs_;  // null until a cell shows a glyph
};
