// A rectangle of screen cells with clipped access: the shadow of the screen.
//
// Both backends keep the screen's cells here, so put-text, get-text and move-text behave the
// same on the terminal and in tests. Every access is clipped: a rectangle partly or wholly off
// the grid touches only the cells that exist.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/console/console.h"

namespace console {

class CellGrid {
 public:
  CellGrid(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }
  // Stores a cell; true when it differs from what was there.
  bool Set(int x, int y, const Cell& cell);

  // Calls f(screen_x, screen_y, source_index) for every cell of the width x height rectangle
  // at (x, y) that lies on the grid; source_index is the cell's place in a row-major block.
  template <typename F>
  void ForEachOnGrid(int x, int y, int width, int height, F&& f) const {
    if (width <= 0 || height <= 0) return;
    for (int row = 0; row < height; ++row) {
      const int sy = y + row;
      if (sy < 0 || sy >= height_) continue;
      for (int col = 0; col < width; ++col) {
        const int sx = x + col;
        if (sx < 0 || sx >= width_) continue;
        f(sx, sy, static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + col);
      }
    }
  }

  // Stores a width x height block of cells (row-major) at (x, y); cells off the grid are
  // dropped.
  void Put(int x, int y, int width, int height, const Cell* cells);
  // Reads a rectangle; cells off the grid read as Cell{}.
  void Get(int x, int y, int width, int height, Cell* out) const;
  void Fill(const Cell& cell);
  // Changes the size, keeping the cells of the overlapping part; new cells are Cell{}.
  void Resize(int width, int height);

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  std::vector<Cell> cells_;
};

// Clamps a size to what a grid can hold (negative becomes 0).
int ClampDimension(int n);

}  // namespace console
