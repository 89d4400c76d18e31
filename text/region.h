// Regions: the parts of the screen still to be painted, as collections of rectangles.
//
// Panes overlap, so a repaint carries a region down the pane tree and every pane paints only
// the part of it that lies inside its own rectangle, taking that part out of the region as
// it goes; what is left goes on to the panes behind. A region is a Collection of Rect items
// that do not overlap; their order carries no meaning, and regions are edited with cursors
// of the insertion-order tool (nothing is ever searched for).
//
// Ownership: a region held in a variable carries one user; ClipRegion edits the caller's
// variable in place.
//
//   Collection* clip = RegionOfRect(MakeRect(0, 0, 79, 24));
//   Collection* inside = ClipRegion(clip, MakeRect(10, 5, 19, 9));  // clip keeps the rest
#pragma once

#include "foundation/collection.h"
#include "text/rect.h"

// The parts of a outside b, put at the front of list (consumed) and returned. a and b must
// overlap; borrows both.
Collection* SubtractRect(const Rect* a, const Rect* b, Collection* list);
// A new region of every rectangle moved; consumes the region. The rectangles come out in
// reverse order.
Collection* OffsetRegion(Collection* region, int dx, int dy);
// Splits the region held by the caller's variable: returns the parts inside rect (a new
// region) and leaves the parts outside in the variable. Consumes rect.
Collection* ClipRegion(Collection*& region, Rect* rect);

// A region of one rectangle (consumed).
Collection* RegionOfRect(Rect* rect);
// The cells common to two regions; borrows both.
Collection* IntersectRegions(Collection* a, Collection* b);
// The number of cells a region covers; borrows it.
long RegionArea(Collection* region);
