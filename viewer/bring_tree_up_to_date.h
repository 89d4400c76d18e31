// Bring up to date on a directory row or on { Parent }: every entry below, in every path the
// user chooses, from the other shown paths, by a plan the user sees before anything is
// written.
//
// The command asks which shown paths are written to (every one by default) and whether to
// mirror (delete what only the path written to holds), reads every difference below
// (viewer/difference_list.h), works out the plan of each path (dirmodel/update_plan.h) and
// shows it: what is created, replaced, moved, deleted, and the conflicts. Where the plan found
// moves it offers renames within the path instead of copies. One answer carries the plan out
// (writes/carry_out_plan.h), leaving the conflicts or asking about each; a report at the end
// lists what was done and what was left, and why.
#pragma once
#include <vector>

#include "dirmodel/difference_walk.h"

class ListsViewer;
class NameEntry;

// Whether the row is one the tree command works on: { Parent }, or a directory in every path
// that holds it; with two or more shown paths.
bool IsTreeRow(ListsViewer* viewer, NameEntry* entry);
// Asks, plans, shows the plan, carries it out and reports, for the rows below the row (the
// whole level for { Parent }). The entry is borrowed.
void BringTreeUpToDate(ListsViewer* viewer, NameEntry* entry);
// The same for rows of the list of every difference (their level is the viewer's).
void BringRowsUpToDate(ListsViewer* viewer, const std::vector<DifferenceRow>& rows);
