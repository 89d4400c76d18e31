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
//   PathTable table(filePane, pathPane);
//   const int c = table.Height(innerWidth, h, wanted);
//   ... in the key handling: if (table.IsCurrent()) result = table.Keys(viewer);
#pragma once

#include <cstdint>

class ListPane;
class Pane;

class PathTable {
 public:
  // The two lists of the viewer (borrowed; the viewer owns them).
  PathTable(ListPane* files, ListPane* paths) : files(files), paths(paths) {}

  // The rows the path table gets of an inner height h when it wants `wanted` (its best
  // height), leaving the file list its heading, its cursor row and the empty row between the
  // two. Remembers whether the table is cut short.
  int Height(int innerWidth, int h, int wanted);
  // True when the last Height cut the table short.
  bool IsCut() const { return cut != 0; }

  // True while the path table has the keys.
  bool IsCurrent() const;
  // Offers Tab "Scroll the path list" in the viewer's job when the table is cut short; the
  // table then has the keys. 0 (the viewer's loop goes on).
  int Offer(Pane* viewer);
  // The viewer's keys while the table has them: Tab or Shift-Tab back to the file list, then
  // the table's movement keys. 0 (the frame gets what is left).
  int Keys(Pane* viewer);
  // Gives the keys back to the file list (nothing when it has them).
  void GiveKeysToFileList();

 private:
  ListPane* files;
  ListPane* paths;
  int16_t cut = 0;  // the table shows fewer rows than it has
};
