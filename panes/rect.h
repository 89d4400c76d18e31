// Rect: a rectangle of character cells, the unit of every screen region.
//
// Panes describe the parts of the screen they may still paint as regions (panes/region.h):
// collections of rectangles. Rectangles are made and dropped in every repaint, so they are
// recycled through the rectangle package's pool instead of going back to the heap. A
// rectangle is never entered in the hash package and holds no items. Coordinates are
// inclusive: a box at column x, row y of width w and height h is (x, y, x + w - 1, y + h - 1),
// so an empty box has right < left or bottom < top.
//
//   Ref<Rect> r(MakeRect(0, 0, 9, 4));          // ten columns, five rows
//   Ref<Rect> moved(OffsetRect(r, 2, 1));        // a second user of r goes in
#pragma once
#include <cstdint>

#include "foundation/global_slot.h"
#include "foundation/hash_package.h"
#include "foundation/recycle_pool.h"
#include "foundation/ref.h"

class Rect : public HashItem {
 public:
  Rect() = default;
  ~Rect() override;
  // Goes back to the rectangle pool.
  void MDisposeV() override;
  UnequalFunction MGetUnequalPFI() override;
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }

  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

// The rectangle layer's package (global object 8): the pool of Rect objects.
class RectPackage : public Package {
 public:
  RectPackage();  // needs the hash package
  ~RectPackage();

  RecyclePool pool{uint16_t(sizeof(Rect))};
};
inline RectPackage& TheRectPackage() { return GlobalSlot<RectPackage>::Get(); }

// A rectangle from the pool (or a new one) with the four values; one user.
Ref<Rect> MakeRect(int left, int top, int right, int bottom);
// A new rectangle moved by dx columns and dy rows.
Ref<Rect> OffsetRect(Ref<Rect> rect, int dx, int dy);
// (max of lefts, max of tops, min of rights, min of bottoms); consumes nothing. Meaningful
// only when the two overlap.
Ref<Rect> IntersectRect(const Rect* a, const Rect* b);
// 1 when the two share at least one cell; consumes nothing.
int RectsOverlap(const Rect* a, const Rect* b);
