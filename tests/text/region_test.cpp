// Rectangles and regions: the cuts, the overlap rule, clipping and shifting.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "panes/rect.h"
#include "panes/region.h"

namespace {

std::string Text(Item* item) {
  std::ostringstream out;
  item->MOutToV(out);
  return out.str();
}

// Inserting at index 0 puts a in front of b. The caller owns the returned pointer and must put it
// in a Ref.
Collection* RegionOf2(Ref<Rect> a, Ref<Rect> b) { return InsertAt(a.Take(), RegionOfRect(std::move(b)).Take(), 0); }

TEST(Rect, SubtractGivesFourPiecesInOrderLastAtFront) {
  Ref<Rect> a(MakeRect(0, 0, 9, 9));
  Ref<Rect> b(MakeRect(3, 3, 5, 5));
  Ref<Collection> pieces(SubtractRect(a.get(), b.get(), Adopt(EmptyCollection())));
  // Corners are inclusive. The full-width bands above and below b are cut first, then the left and
  // right pieces between them; each goes to the front, so the text reads backwards. Areas: 12 + 9
  // + 40 + 30 = 91.
  EXPECT_EQ(Text(pieces.get()), "((6, 3, 9, 5), (0, 3, 2, 5), (0, 6, 9, 9), (0, 0, 9, 2))");
  EXPECT_EQ(RegionArea(pieces.get()), 100 - 9);
}

TEST(Rect, SubtractCases) {
  struct Case {
    int a[4];
    int b[4];
    const char* pieces;
  } cases[] = {
      {{0, 0, 9, 9}, {0, 0, 9, 9}, "()"},                  // covered: nothing left
      {{2, 2, 4, 4}, {0, 0, 9, 9}, "()"},
      {{0, 0, 9, 0}, {3, 0, 5, 0}, "((6, 0, 9, 0), (0, 0, 2, 0))"},  // one row cut in two
      {{0, 0, 9, 9}, {5, -3, 20, 20}, "((0, 0, 4, 9))"},   // b sticks out: only the left part
      {{0, 0, 4, 9}, {-1, 5, 9, 20}, "((0, 0, 4, 4))"},     // bottom band removed
  };
  // Parts of b outside a must not widen a piece: with b from -3 to 20, the left piece still spans
  // only rows 0 to 9.
  for (const Case& c : cases) {
    Ref<Rect> a(MakeRect(c.a[0], c.a[1], c.a[2], c.a[3]));
    Ref<Rect> b(MakeRect(c.b[0], c.b[1], c.b[2], c.b[3]));
    Ref<Collection> pieces(SubtractRect(a.get(), b.get(), Adopt(EmptyCollection())));
    EXPECT_EQ(Text(pieces.get()), c.pieces) << Text(a.get()) << " - " << Text(b.get());
  }
}

TEST(Rect, OverlapNeedsACommonCell) {
  struct Case {
    int a[4];
    int b[4];
    int overlap;
  } cases[] = {
      {{0, 0, 4, 4}, {5, 0, 9, 4}, 0},  // touching edges share no cell
      {{0, 0, 4, 4}, {0, 5, 4, 9}, 0},
      {{0, 0, 4, 4}, {4, 4, 9, 9}, 1},  // one corner cell
      {{0, 0, 9, 9}, {3, 3, 5, 5}, 1},
      {{0, 0, 9, 9}, {-5, -5, -1, 20}, 0},
  };
  for (const Case& c : cases) {
    Ref<Rect> a(MakeRect(c.a[0], c.a[1], c.a[2], c.a[3]));
    Ref<Rect> b(MakeRect(c.b[0], c.b[1], c.b[2], c.b[3]));
    EXPECT_EQ(RectsOverlap(a.get(), b.get()), c.overlap) << Text(a.get()) << Text(b.get());
    // Overlap must not depend on the order of the arguments.
    EXPECT_EQ(RectsOverlap(b.get(), a.get()), c.overlap);
  }
}

TEST(Rect, PoolRecyclesDisposedRectangles) {
  RecyclePool& pool = TheRectPackage().pool;
  // Take gives up the Ref's ownership, so the Release below is what disposes of the rectangle.
  Rect* first = MakeRect(1, 2, 3, 4).Take();
  Ref<Rect> keep(MakeRect(0, 0, 0, 0));  // keeps the pool live, so disposed ones wait
  Release(first);
  EXPECT_EQ(pool.FreeCount(), 1);
  Ref<Rect> again(MakeRect(5, 6, 7, 8));
  // The one waiting rectangle is handed out again; first is only compared here, as it no longer
  // owns anything.
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(Text(again.get()), "(5, 6, 7, 8)");
  Ref<Rect> moved(OffsetRect(again, -5, 2));
  EXPECT_EQ(Text(moved.get()), "(0, 8, 2, 10)");
}

TEST(Region, ClipMissingEverythingChangesNothing) {
  Ref<Collection> region(RegionOf2(MakeRect(0, 0, 4, 4), MakeRect(10, 0, 14, 4)));
  Ref<Collection> before = region;
  // The clip covers columns 5 to 9, exactly the gap between the two rectangles, which end at
  // column 4 and start at column 10.
  Ref<Collection> inside(ClipRegion(region, MakeRect(5, 0, 9, 9)));
  EXPECT_EQ(inside->count, 0);
  EXPECT_EQ(Text(region.get()), Text(before.get()));
}

TEST(Region, ClipSplitsInsideFromOutside) {
  Ref<Collection> region(RegionOf2(MakeRect(0, 0, 9, 9), MakeRect(20, 0, 29, 9)));
  Ref<Collection> inside(ClipRegion(region, MakeRect(5, 5, 24, 14)));
  // Each rectangle gives 5 by 5 cells, 50 in all, and the piece of the later rectangle comes
  // first.
  EXPECT_EQ(Text(inside.get()), "((20, 5, 24, 9), (5, 5, 9, 9))");
  // The cut rectangles' pieces take their places; together the parts cover what was there.
  EXPECT_EQ(RegionArea(region.get()), 200 - 50);
  // ClipRegion changes the region it is given. Each rectangle leaves a full-width band of 50 cells
  // and a side piece of 25, so 150 remain.
  EXPECT_EQ(Text(region.get()), "((0, 5, 4, 9), (0, 0, 9, 4), (25, 5, 29, 9), (20, 0, 29, 4))");
  // Clipping what is left by the same rectangle finds nothing more.
  Ref<Collection> again(ClipRegion(region, MakeRect(5, 5, 24, 14)));
  EXPECT_EQ(again->count, 0);
}

TEST(Region, OffsetMovesEveryRectangleAndReversesTheOrder) {
  Ref<Collection> moved(OffsetRegion(Adopt(RegionOf2(MakeRect(0, 0, 1, 1), MakeRect(5, 5, 6, 6))), 10, -1));
  // The second rectangle comes out first: (5, 5, 6, 6) moved by 10 and -1 is (15, 4, 16, 5).
  EXPECT_EQ(Text(moved.get()), "((15, 4, 16, 5), (10, -1, 11, 0))");
}

TEST(Region, IntersectRegionsKeepsCommonCells) {
  Ref<Collection> a(RegionOf2(MakeRect(0, 0, 4, 4), MakeRect(5, 0, 9, 4)));
  Ref<Collection> b(RegionOfRect(MakeRect(3, 2, 6, 8)));
  Ref<Collection> common(IntersectRegions(a.get(), b.get()));
  // Columns 3 to 6 and rows 2 to 4 are common. They straddle the seam between columns 4 and 5, so
  // each rectangle of a adds 6 cells.
  EXPECT_EQ(RegionArea(common.get()), 4 * 3);
}

}  // namespace
