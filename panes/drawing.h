// The drawing primitives of panes: painting only what is still to be painted.
//
// Coordinates are the pane's own. A clip is a region (panes/region.h) in the pane's
// coordinates, held by the caller's Ref: each primitive paints only the cells of its
// area that are in the clip and takes them out of it, so a display handler can paint its
// parts in any order and finish with a fill of whatever remains. Every rectangle part goes
// to the console in one put-text call assembled in the screen's shadow buffer; cells off the
// screen are never assembled.
//
//   PaneClip clip(pane);                         // the display job's region
//   SetColours(pane, FocusColours);
//   DrawText(pane, "Title", 5, clip.region, 2, 0);
//   FillChar(pane, Ref<Rect>(PaneRect(pane)).get(), ' ', clip.region);
#pragma once

#include "foundation/collection.h"
#include "foundation/ref.h"
#include "panes/colours.h"
#include "panes/rect.h"

class Pane;

// The console colours and the current attribute (background * 16 + foreground).
void SetColours(Pane* pane, ColourPair pair);
// Moves the console cursor to the cell; with show set and the pane focused, the cursor is to
// be shown there while the next key is awaited.
void GotoPaneXY(Pane* pane, int x, int y, int show);
// count characters at the console cursor in the current attribute (one row, no clip).
void WriteRun(Pane* pane, const char* text, int count);
// The parts of the clip inside rect (borrowed) are taken out of the clip and filled with the
// pattern repeated cell after cell from each part's top left; a null or empty pattern
// paints "NULL STRING!".
void FillPattern(Pane* pane, const Rect* rect, const char* pattern, Ref<Collection>& clip);
void FillChar(Pane* pane, const Rect* rect, char character, Ref<Collection>& clip);
void PutCharAt(Pane* pane, char character, int x, int y, Ref<Collection>& clip);
// count characters on row y from column x, where they lie inside the clip. glyphs, when not
// null, gives each cell's glyph (CharGrid::GlyphRow: a glyph counts where the byte is its
// stand-in).
void DrawText(Pane* pane, const char* text, int count, Ref<Collection>& clip, int x, int y,
              const uint32_t* glyphs = nullptr);
// Moves the screen contents that are to appear inside rect after a shift by (dx, dy), where
// both their old and new places are in the clip, and takes the new places out of the clip.
void ScrollArea(Pane* pane, const Rect* rect, int dx, int dy, Ref<Collection>& clip);
// Copies a block of cells on the screen.
void MoveScreenText(Pane* pane, int x, int y, int toX, int toY, int width, int height);
