// Every difference below (Alt-L): one window listing every entry below the current level that
// differs among the shown trees, at any depth, with the file list's version marks and keys.
//
// The command walks every shown tree below the level (files/difference_walk.h) with the
// progress of long work; Esc stops it and shows nothing. Moves are found by content
// (files/difference_moves.h) and show as one row "moved: OLD -> NEW". A row is the path
// relative to the level, then one line per version as the file list writes it (the keys of
// the paths that hold it, size, stamp, attributes), with the subtree and content marks where
// they are known. Enter on a row goes to that entry in the File Lists Viewer, walking every
// shown tree down to it; Alt-U brings the row (a directory's row with all below it) up to
// date from a plan (viewer/bring_tree_up_to_date.h); Esc leaves the window. The list is read afresh each time the command
// runs, so after any write it shows the trees as they are; its cursor comes back to the row it
// last went to.
//
// The rows are data (DifferenceRow: relative path, versions, which trees hold what), for
// commands that act on them.
#pragma once
#include <vector>

#include "dirmodel/difference_walk.h"

class ListsViewer;

// Whether the command is offered: two or more shown paths.
bool CanListDifferences(ListsViewer* viewer);
// The rows of every difference below the viewer's level, moves found; false when the reading
// was abandoned or a shown path could not be read (said to the user).
bool DifferencesBelow(ListsViewer* viewer, std::vector<DifferenceRow>& rows);
// Reads the differences below and shows them in their window.
void ListDifferences(ListsViewer* viewer);
// Walks every shown tree down to the row's entry (its directories in turn, as Enter on them
// does) and puts the file list's cursor on it; false when a step could not be taken.
bool GoToDifference(ListsViewer* viewer, const DifferenceRow& row);
