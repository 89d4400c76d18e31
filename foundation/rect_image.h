// RectImage: a shared rectangle of characters, the rendered form of a list row or a message.
// Images are cached by the tools that render them; equal images compare equal by content.
#pragma once

#include "foundation/char_grid.h"
#include "foundation/hash_package.h"
#include "foundation/xy.h"

class RectImage : public HashItem {
 public:
  RectImage(int width, int height) : grid(width, height) {}
  RectImage(const CharGrid& source, int x1, int y1, int x2, int y2)
      : grid(source, x1, y1, x2, y2) {}
  ~RectImage() override;
  UnequalFunction MGetUnequalPFI() override;

  int Width() const { return grid.Width(); }
  int Height() const { return grid.Height(); }

  CharGrid grid;
};

// A blank image of size.x by size.y (consumes size).
RectImage* MakeBlankImage(XY* size);
// A copy of the cells x1..x2-1, y1..y2-1 of a grid.
RectImage* MakeImageFromGrid(const CharGrid& grid, int x1, int y1, int x2, int y2);
// The image's size (consumes the image).
XY* ImageSize(RectImage* image);
