// Rectangles and their pool.
#include "panes/rect.h"

#include <algorithm>
#include <ostream>

#include "foundation/block_heap.h"

namespace {

// Makes, compares and combines cell rectangles. MakeRect is the single source of them: it reuses
// an object from the package's pool when there is one, and MDisposeV hands it back there.
// OffsetRect and IntersectRect therefore leave their inputs unchanged and return a rectangle of
// their own.
int RectsUnequal(Item* a, Item* b) {
  auto* p = static_cast<Rect*>(a);
  auto* q = static_cast<Rect*>(b);
  return p->left != q->left || p->top != q->top || p->right != q->right ||
         p->bottom != q->bottom;
}

// Screen coordinates stay far inside 16 bits; clamping keeps a wild offset from wrapping.
int16_t Coordinate(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

Rect::~Rect() = default;

void Rect::MDisposeV() { TheRectPackage().pool.GiveBack(this); }

UnequalFunction Rect::MGetUnequalPFI() { return RectsUnequal; }

void Rect::MOutToV(std::ostream& stream) {
  stream << '(' << left << ", " << top << ", " << right << ", " << bottom << ')';
}

RectPackage::RectPackage() { CheckReady(TheHashPackage()); }

RectPackage::~RectPackage() = default;

Ref<Rect> MakeRect(int left, int top, int right, int bottom) {
  // An empty pool gives null and a new object is allocated. A recycled one may still hold old
  // coordinates, so all four are overwritten.
  HashItem* recycled = TheRectPackage().pool.Take();
  Rect* rect = recycled != nullptr ? static_cast<Rect*>(recycled) : new Rect;
  rect->left = Coordinate(left);
  rect->top = Coordinate(top);
  rect->right = Coordinate(right);
  rect->bottom = Coordinate(bottom);
  return Ref<Rect>(rect);
}

Ref<Rect> OffsetRect(Ref<Rect> rect, int dx, int dy) {
  return MakeRect(rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

Ref<Rect> IntersectRect(const Rect* a, const Rect* b) {
  // (0, 0, 9, 4) and (5, 2, 14, 8) give (5, 2, 9, 4).
  return MakeRect(std::max(a->left, b->left), std::max(a->top, b->top),
                  std::min(a->right, b->right), std::min(a->bottom, b->bottom));
}

int RectsOverlap(const Rect* a, const Rect* b) {
  // Edges are inclusive: a bottom of 4 meets a top of 4, but not a top of 5.
  if (b->bottom < a->top || a->bottom < b->top) return 0;
  if (b->right < a->left || a->right < b->left) return 0;
  return 1;
}
