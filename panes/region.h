// Regions: the parts of the screen still to be painted, as collections of rectangles.
//
// Panes overlap, so a repaint carries a region down the pane tree and every pane paints only
// the part of it that lies inside its own rectangle, taking that part out of the region as
// it goes; what is left goes on to the panes behind. A region is a Collection of Rect items
// that do not overlap; their order carries no meaning, and regions are edited with cursors
// of the insertion-order tool (nothing is ever searched for).
//
// Ownership: a region is held in a Ref; ClipRegion edits the caller's Ref in place.
//
//   Ref<Collection> clip(RegionOfRect(MakeRect(0, 0, 79, 24)));
//   Ref<Collection> inside(ClipRegion(clip, MakeRect(10, 5, 19, 9)));  // clip keeps the rest
#pragma once

#include "foundation/collection.h"
#include "panes/rect.h"

// The parts of a outside b, put at the front of list and returned. a and b must overlap.
Ref<Collection> SubtractRect(const Rect* a, const Rect* b, Ref<Collection> list);
// A new region of every rectangle moved. The rectangles come out in reverse order.
Ref<Collection> OffsetRegion(Ref<Collection> region, int dx, int dy);
// Splits the region the caller holds: returns the parts inside rect (a new region) and
// leaves the parts outside in the caller's Ref.
Ref<Collection> ClipRegion(Ref<Collection>& region, Ref<Rect> rect);

// A region of one rectangle.
Ref<Collection> RegionOfRect(Ref<Rect> rect);
// The cells common to two regions; borrows both.
Ref<Collection> IntersectRegions(Collection* a, Collection* b);
// The number of cells a region covers; borrows it.
long RegionArea(Collection* region);
