// List panes: the items of a collection one row after another, with a cursor row.
//
// The pane does not know what its items are. It walks them through a cursor and asks the
// cursor's tool to draw each row (rows may span several lines), to turn typed characters
// into a search key, to test a match and to act on keys for the current row. Below the last
// item stands the end mark "  *** End of Data ***", so an empty list still shows something.
// The cursor row moves with the arrow keys, by screens and to the ends; a move within about
// two screens steps row by row and scrolls the screen text, a longer one jumps. Lists that
// have a search text (SetSearchText) also take typed characters as an incremental search.
//
// Geometry: `area` is the list's inner area, `rows` the part of it below the heading; the
// cursor row stands at lines cursorTop .. cursorBottom - 1 (pane coordinates).
//
//   auto* list = new ListPane(parent, new CollectionCursor(names.Take()));
//   SetSearchText(list, "");      // incremental search on
#pragma once
#include <cstdint>

#include "foundation/cursor.h"
#include "panes/blank_pane.h"

class TextItem;
class Tool;

class ListPane : public BlankPane {
 public:
  // Takes over the cursor (owned by the list from now on).
  ListPane(Pane* parent, Cursor* cursor);
  ~ListPane() override;

  void MShowV() override;  // repaints only the cursor row
  void MSetRectV(int left, int top, int right, int bottom) override;
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  int MHandleJobI() override;

  // Lays the list out in the given inner area (pane coordinates): heading, rows, cursor row.
  void SetArea(int left, int top, int right, int bottom);

  int16_t allowEnd = 0;    // the cursor may rest on a position without an item
  int16_t showCursor = 1;  // the cursor row is highlighted
  int16_t lastMove = 1;    // direction of the last movement command
  char* searchText = nullptr;   // heap text; null: no incremental search
  Ref<Item> searchStart;        // current when the present search began
  Ref<Item> heading;            // EmptyItem: no heading
  ScreenRect area{0, 0, -1, -1};
  ScreenRect rows{0, 0, -1, -1};
  Cursor* cursor;  // owned
  int cursorTop = 0;
  int cursorHeight = 0;
  int cursorBottom = -1;
  Ref<TextItem> endText;
  Ref<Tool> endTool;

  Cursor* searchFrom = nullptr;  // owned: where searchStart stands, to return to it
  // The cursor was moved from outside (FindItem, MoveCursor) and its row not placed since:
  // the next painting places it first.
  int16_t cursorMoved = 0;
};

// Moving the cursor from outside the list (SetCursor, FindItem, MoveCursor) paints nothing at
// once, but the list is painted again before the screen is next shown, its cursor row placed
// anew where no PlaceCursorRow followed the move: the highlight cannot stay behind on a row
// the cursor has left, whoever moved it.
//
// Replaces the cursor (the old one is destroyed); the cursor row is placed anew.
void SetCursor(ListPane* list, Cursor* cursor);
// Replaces the search text by a copy (null: the empty text).
void SetSearchText(ListPane* list, const char* text);
// Replaces the heading (null: EmptyItem).
void SetHeading(ListPane* list, Ref<Item> heading);
// The cursor's current item (borrowed), or null on a position without an item.
Item* CurrentItem(ListPane* list);
// The cursor's Find; the found item or null.
Item* FindItem(ListPane* list, Item* item, int direction);
// Moves the cursor by n without repainting.
int MoveCursor(ListPane* list, int n);

// One cursor step: 1 forward, -1 back, 0 when it could not move; keeps cursorTop/Bottom.
int Step(ListPane* list, int direction);
enum MoveKind { kMoveLine = 0, kMoveScreen = 1, kMoveEnds = 2 };
// The movement keys: steps, scrolls the screen text and repaints what is needed.
void MoveRows(ListPane* list, int kind, int direction);
// Puts the cursor row where a fresh look at the list would show it: from the first item if
// it fits on the first screen, else at the bottom.
void PlaceCursorRow(ListPane* list);
// Paints the rows inside the clip (pane coordinates), from the cursor row down, then up.
void DrawRows(ListPane* list, Ref<Collection>& clip);
// The lines the row at the walker's position takes in the list (at least 1).
int RowHeight(ListPane* list, Cursor* walker);

// A mouse report (platform/console/keys.h) at screen cell (x, y) for the focused list under
// it: a click moves the cursor to the row clicked, a double click also presses Enter there,
// the wheel moves the cursor three rows. False when no focused list lies there.
bool HandleMouse(uint16_t key, int x, int y);

// Striped rows for every list of the program; toggled by Alt-M in any list.
bool MulticolourLists();
void SetMulticolourLists(bool on);
