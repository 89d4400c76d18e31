/*
 * Images are built from a size or a grid region and compared by their cells alone.
 */
#include "foundation/rect_image.h"

namespace {

int UnequalImages(Item* a, Item* b) {
  return !static_cast<RectImage*>(a)->grid.SameCells(static_cast<RectImage*>(b)->grid);
}

}  // namespace

RectImage::~RectImage() {
  // Only an entered image (hash 0 or above) has to leave the hash package.
  if (hash >= 0) MDeleteV(this);
}

UnequalFunction RectImage::MGetUnequalPFI() { return UnequalImages; }

RectImage* MakeBlankImage(XY* size) {
  auto* image = new RectImage(size->x, size->y);
  Release(size);
  return image;
}

RectImage* MakeImageFromGrid(const CharGrid& grid, int x1, int y1, int x2, int y2) {
  return new RectImage(grid, x1, y1, x2, y2);
}

XY* ImageSize(RectImage* image) {
  XY* size = MakeXY(image->Width(), image->Height());
  // Both numbers must be read before this release.
  Release(image);
  return size;
}
