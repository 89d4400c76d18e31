// Cutting, shifting and intersecting regions of rectangles.
#include "panes/region.h"

#include "foundation/cursor.h"
#include "foundation/tool.h"

// Edits regions by building new rectangles instead of changing the ones given. SubtractRect cuts a
// rectangle into at most four strips around another; ClipRegion uses it to replace each rectangle
// it hits with the parts outside, while gathering the parts inside in a second region.
// OffsetRegion and IntersectRegions build fresh collections.
Ref<Collection> SubtractRect(const Rect* a, const Rect* b, Ref<Collection> list) {
  int top = b->top;
  int bottom = b->bottom;
  // The strips above and below take a's full width; those at the sides only the rows from top to
  // bottom, so no cell is listed twice. For a = (0, 0, 9, 9) and b = (3, 2, 5, 4) they are (0, 0,
  // 9, 1), (0, 5, 9, 9), (0, 2, 2, 4) and (6, 2, 9, 4).
  if (a->top < b->top) {
    list.Reset(InsertAt(MakeRect(a->left, a->top, a->right, b->top - 1).Take(), list.Take(), 0));
  } else {
    top = a->top;
  }
  if (b->bottom < a->bottom) {
    list.Reset(InsertAt(MakeRect(a->left, b->bottom + 1, a->right, a->bottom).Take(), list.Take(), 0));
  } else {
    bottom = a->bottom;
  }
  if (bottom < top) return Ref<Collection>(list.Take());  // the rectangles share no row
  if (a->left < b->left) list.Reset(InsertAt(MakeRect(a->left, top, b->left - 1, bottom).Take(), list.Take(), 0));
  if (b->right < a->right) {
    list.Reset(InsertAt(MakeRect(b->right + 1, top, a->right, bottom).Take(), list.Take(), 0));
  }
  return Ref<Collection>(list.Take());
}

Ref<Collection> OffsetRegion(Ref<Collection> region, int dx, int dy) {
  Collection* moved = EmptyCollection();
  ForEachItem(region.get(), [&](Item* item) {
    moved = InsertAt(OffsetRect(Obligated(static_cast<Rect*>(item)), dx, dy).Take(), moved, 0);
  });
  return Ref<Collection>(moved);
}

Ref<Collection> ClipRegion(Ref<Collection>& region, Ref<Rect> rect) {
  Collection* inside = EmptyCollection();
  // The cursor takes the caller's collection over for the loop; the Ref gets the edited one back
  // from Result.
  CollectionCursor cursor(region.Take(), Obligate(&TheInsertionOrderTool()));
  while (cursor.Forward(1) == 1) {
    auto* r = static_cast<Rect*>(cursor.Current());
    if (r == nullptr) break;
    if (RectsOverlap(r, rect.get()) == 0) continue;
    inside = InsertAt(IntersectRect(r, rect.get()).Take(), inside, 0);
    // Cut before RemoveCurrent, since r is only borrowed from the collection.
    Ref<Collection> pieces(SubtractRect(r, rect.get(), Adopt(EmptyCollection())));
    cursor.RemoveCurrent(1);
    // The pieces take r's place; the cursor ends on the last of them, so none is visited.
    ForEachItem(pieces.get(), [&](Item* piece) { cursor.Insert(Obligate(piece), 1); });
  }
  region.Reset(cursor.Result());
  return Ref<Collection>(inside);
}

Ref<Collection> RegionOfRect(Ref<Rect> rect) { return Ref<Collection>(Single(rect.Take())); }

Ref<Collection> IntersectRegions(Collection* a, Collection* b) {
  Collection* common = EmptyCollection();
  ForEachItem(a, [&](Item* x) {
    ForEachItem(b, [&](Item* y) {
      auto* p = static_cast<Rect*>(x);
      auto* q = static_cast<Rect*>(y);
      if (RectsOverlap(p, q) != 0) common = InsertAt(IntersectRect(p, q).Take(), common, 0);
    });
  });
  return Ref<Collection>(common);
}

long RegionArea(Collection* region) {
  long area = 0;
  ForEachItem(region, [&](Item* x) {
    auto* r = static_cast<Rect*>(x);
    // Without this test (5, 5, 2, 2) would count as -2 times -2, or 4 cells.
    if (r->right >= r->left && r->bottom >= r->top) area += long(r->Width()) * r->Height();
  });
  return area;
}
