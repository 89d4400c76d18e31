// The path table of the lists viewer: how many rows it takes above the file list, and how
// the user reaches the paths it cannot show.
//
// The table takes the rows it needs, but never the rows the file list cannot do without:
// the file list's heading and its cursor row, so there is always a row to act on (with a
// one-line heading and one-line rows that is the inner height less 3, the table's classic
// limit). A table cut short this way can be made the current list with Tab: it then shows
// its cursor, the movement keys scroll it to every path, and Tab (or Shift-Tab) gives the
// keys back to the file list. A table that shows all its paths offers no Tab, so the window
// and its menu stay as they were.
//
//   const int c = PathTableHeight(viewer, innerWidth, h, wanted);
//   ... in the key handling: if (PathTableIsCurrent(viewer)) result = PathTableKeys(viewer);
#pragma once

class ListsViewer;

// The rows the path table gets of an inner height h when it wants `wanted` (its best height),
// leaving the file list its heading, its cursor row and the empty row between the two.
int PathTableHeight(ListsViewer* viewer, int innerWidth, int h, int wanted);

// True while the path table has the keys.
bool PathTableIsCurrent(const ListsViewer* viewer);
// Offers Tab "Scroll the path list" when the table is cut short; the table then has the keys.
// 0 (the viewer's loop goes on).
int OfferPathTable(ListsViewer* viewer);
// The keys while the table has them: Tab or Shift-Tab back to the file list, then the table's
// movement keys. 0 (the frame gets what is left).
int PathTableKeys(ListsViewer* viewer);
// Gives the keys back to the file list (nothing when it has them).
void GiveKeysToFileList(ListsViewer* viewer);
