// DFStream: text, cursor moves and centring in a box of any size; the fitted size never
// exceeds the box (the overflow row aside), and centring moves each used row's text without changing it.
// Input: box width, box height and a flag byte, then steps. A step byte s: s % 8 == 0 moves
// the cursor to the next two bytes (signed, so negative values keep the column or row), 1
// centres the lines, anything else writes the next s / 8 % 32 + 1 bytes as text.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "foundation/xy.h"
#include "fuzz/fuzz_target.h"
#include "foundation/dfstream.h"

namespace {

std::string RowText(const CharGrid& grid, int row, int width) {
  std::string text(reinterpret_cast<const char*>(grid.Row(row)), size_t(std::min(width, grid.Width())));
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TEV_FUZZ_TARGET(dfstream)(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  int width = input.Byte() % 90;
  int height = input.Byte() % 30;
  bool fullWidth = input.Byte() & 1;
  std::string box = std::to_string(width) + "x" + std::to_string(height);
  DFStream stream(MakeXY(width, height), fullWidth);
  auto checkFit = [&] {
    Ref<XY> fitted(stream.FittedSize());
    // The overflow row is written across the whole grid, one column wider than the box.
    int widest = stream.Overflowed() ? width + 1 : width;
    FUZZ_CHECK(fitted->x <= widest && fitted->y <= height,
               std::to_string(fitted->x) + "x" + std::to_string(fitted->y) + " in " + box);
    FUZZ_CHECK(fitted->x >= 0 && fitted->y >= 0, box);
  };
  while (!input.Empty()) {
    uint8_t s = input.Byte();
    if (s % 8 == 0) {
      int column = int8_t(input.Byte());
      int row = int8_t(input.Byte());
      stream.MoveTo(column, row);
    } else if (s % 8 == 1) {
      Ref<XY> fitted(stream.FittedSize());
      const CharGrid& grid = stream.Grid();
      int rows = std::min(int(fitted->y), grid.Height());
      std::vector<std::string> before;
      for (int r = 0; r < rows; ++r) before.push_back(RowText(grid, r, fitted->x));
      stream.CenterLines();
      for (int r = 0; r < rows; ++r)
        FUZZ_CHECK(RowText(stream.Grid(), r, fitted->x) == before[size_t(r)],
                   "row " + std::to_string(r) + " in " + box);
    } else {
      size_t n = s / 8 % 32 + 1;
      std::string text;
      for (size_t i = 0; i < n && !input.Empty(); ++i) text += char(input.Byte());
      stream << text;
    }
    checkFit();
  }
  checkFit();
  return 0;
}
