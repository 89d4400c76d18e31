// The clipped cell grid shared by the backends.
#include "platform/console/cell_grid.h"

#include <algorithm>

namespace console {

// The upper limit keeps a grid to at most 4096 * 4096 = 16,777,216 cells.
int ClampDimension(int n) { return std::clamp(n, 0, 4096); }

CellGrid::CellGrid(int width, int height)
    : width_(ClampDimension(width)),
      height_(ClampDimension(height)),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

// Unlike Put and Get this does no clipping, so x and y must already lie on the grid.
bool CellGrid::Set(int x, int y, const Cell& cell) {
  Cell& slot = cells_[Index(x, y)];
  if (slot == cell) return false;
  slot = cell;
  return true;
}

void CellGrid::Put(int x, int y, int width, int height, const Cell* cells) {
  if (width <= 0 || height <= 0) return;
  // On a grid 80 wide, x = -2 with width 5 gives x0 = 0 and x1 = 3; each source row then starts 2
  // cells in.
  const int x0 = std::max(x, 0), x1 = std::min(x + width, width_);
  const int y0 = std::max(y, 0), y1 = std::min(y + height, height_);
  // An empty column range would give std::copy a negative length. An empty row range needs no
  // test, since the loop simply doesn't run.
  if (x1 <= x0) return;
  for (int sy = y0; sy < y1; ++sy) {
    const Cell* from = cells + static_cast<size_t>(sy - y) * static_cast<size_t>(width) + (x0 - x);
    std::copy(from, from + (x1 - x0), cells_.begin() + static_cast<std::ptrdiff_t>(Index(x0, sy)));
  }
}

void CellGrid::Get(int x, int y, int width, int height, Cell* out) const {
  if (width <= 0 || height <= 0) return;
  // Blanking comes first because ForEachOnGrid skips the cells off the grid, which would otherwise
  // keep the caller's old contents.
  std::fill(out, out + static_cast<size_t>(width) * static_cast<size_t>(height), Cell{});
  ForEachOnGrid(x, y, width, height, [&](int sx, int sy, size_t i) { out[i] = At(sx, sy); });
}

void CellGrid::Fill(const Cell& cell) { std::fill(cells_.begin(), cells_.end(), cell); }

void CellGrid::Resize(int width, int height) {
  width = ClampDimension(width);
  height = ClampDimension(height);
  std::vector<Cell> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x)
      cells[static_cast<size_t>(y) * width + x] = At(x, y);
  // The size changes only after the copy, because At() finds the old cells through the old width_.
  width_ = width;
  height_ = height;
  cells_.swap(cells);
}

}  // namespace console
