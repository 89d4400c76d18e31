// Item images: an item as a tool writes it, fitted into a box and cached.
//
// Every list row, menu entry and message is drawn from the RectImage of its item written by
// its tool into a text-fitting stream of the row's size. Rendering is the expensive part of
// a repaint, so images are memoized under (tool, item, bound) in two memo tables (one per
// fill mode), whose entries live in the LRU heap and go when memory runs short. Keys compare
// by identity, so the bound should be an entered XY (MakeXY) and the item a shared one.
//
// DrawItem puts an image on the screen through a clip region: only cells still in the clip
// are written, and what is written is taken out of it. A full-width image covers its whole
// line inside the bound, so a row needs no separate erasing.
//
//   Ref<XY> size(ItemImageSize(tool, Obligated(item), Adopt(MakeXY(20, 1))));
//   DrawItem(tool, Obligated(item), pane, 0, row, Adopt(MakeXY(20, 1)), clip);
#pragma once

#include "foundation/collection.h"
#include "foundation/rect_image.h"
#include "foundation/ref.h"
#include "foundation/xy.h"

class Pane;
class Tool;

// The image of the item as the tool writes it in a box no larger than bound. fill 1 makes it
// as wide as the bound, 0 as wide as its longest line. Returns the image with one user.
Ref<RectImage> ItemImage(Tool* tool, Ref<Item> item, Ref<XY> bound, int fill);
// The size of ItemImage(tool, item, bound, 0).
Ref<XY> ItemImageSize(Tool* tool, Ref<Item> item, Ref<XY> bound);

// Where DrawImage writes one row segment: count cells of text at (x, y), only where they lie
// inside the clip, taking the written part out of the clip. glyphs, when not null, holds the
// glyph of each cell (CharGrid::GlyphRow).
using SegmentWriter = void (*)(void* target, const char* text, int count, Ref<Collection>& clip,
                               int x, int y, const uint32_t* glyphs);
// Writes every row of the image at (x, y) through the writer.
void DrawImage(const RectImage* image, int x, int y, Ref<Collection>& clip, SegmentWriter writer,
               void* target);
// Draws ItemImage(tool, item, bound, 1) into the pane at (x, y) (the pane's coordinates),
// only inside clip (the pane's visible region, reduced by what is drawn).
void DrawItem(Tool* tool, Ref<Item> item, Pane* pane, int x, int y, Ref<XY> bound, Ref<Collection>& clip);
