// Cutting, shifting and intersecting regions of rectangles.
#include "text/region.h"

#include "foundation/cursor.h"
#include "foundation/tool.h"

// Cuts, moves, intersects and measures regions held as collections of rectangles with inclusive
// edges. SubtractRect() splits what lies outside a rectangle into at most four pieces, and
// ClipRegion() uses it to replace each overlapped rectangle with its remainder while gathering the
// common parts. Since InsertAt() takes the list over, its result must always be stored back.
Collection* SubtractRect(const Rect* a, const Rect* b, Collection* list) {
  int top = b->top;
  int bottom = b->bottom;
  if (a->top < b->top) {
    list = InsertAt(MakeRect(a->left, a->top, a->right, b->top - 1), list, 0);
  } else {
    top = a->top;
  }
  if (b->bottom < a->bottom) {
    list = InsertAt(MakeRect(a->left, b->bottom + 1, a->right, a->bottom), list, 0);
  } else {
    bottom = a->bottom;
  }
  if (bottom < top) return list;  // the rectangles share no row
  // The side pieces span only the shared rows, so they never overlap the full-width ones. Taking
  // columns 10-19, rows 5-9 out of an 80 by 25 screen leaves 400 + 1200 + 50 + 300 = 1950 cells.
  if (a->left < b->left) list = InsertAt(MakeRect(a->left, top, b->left - 1, bottom), list, 0);
  if (b->right < a->right) {
    list = InsertAt(MakeRect(b->right + 1, top, a->right, bottom), list, 0);
  }
  return list;
}

Collection* OffsetRegion(Collection* region, int dx, int dy) {
  Collection* moved = EmptyCollection();
  ForEachItem(region, [&](Item* item) {
    moved = InsertAt(OffsetRect(Obligate(static_cast<Rect*>(item)), dx, dy), moved, 0);
  });
  Release(region);
  return moved;
}

Collection* ClipRegion(Collection*& region, Rect* rect) {
  Collection* inside = EmptyCollection();
  CollectionCursor cursor(region, Obligate(&TheInsertionOrderTool()));
  while (cursor.Forward(1) == 1) {
    auto* r = static_cast<Rect*>(cursor.Current());
    if (r == nullptr) break;
    if (RectsOverlap(r, rect) == 0) continue;
    inside = InsertAt(IntersectRect(r, rect), inside, 0);
    // The pieces are computed while r is still in the region; the next call takes it out.
    Collection* pieces = SubtractRect(r, rect, EmptyCollection());
    cursor.RemoveCurrent(1);
    // The pieces take r's place; the cursor ends on the last of them, so none is visited.
    ForEachItem(pieces, [&](Item* piece) { cursor.Insert(Obligate(piece), 1); });
    Release(pieces);
  }
  region = cursor.Result();
  // Released only after the loop, as every pass reads it.
  Release(rect);
  return inside;
}

Collection* RegionOfRect(Rect* rect) { return Single(rect); }

Collection* IntersectRegions(Collection* a, Collection* b) {
  Collection* common = EmptyCollection();
  ForEachItem(a, [&](Item* x) {
    ForEachItem(b, [&](Item* y) {
      auto* p = static_cast<Rect*>(x);
      auto* q = static_cast<Rect*>(y);
      // Neither region overlaps itself, so the pairwise intersections do not overlap either.
      if (RectsOverlap(p, q) != 0) common = InsertAt(IntersectRect(p, q), common, 0);
    });
  });
  return common;
}

long RegionArea(Collection* region) {
  long area = 0;
  ForEachItem(region, [&](Item* x) {
    auto* r = static_cast<Rect*>(x);
    if (r->right >= r->left && r->bottom >= r->top) area += long(r->Width()) * r->Height();
  });
  return area;
}
