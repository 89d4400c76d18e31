// Differences at a glance: the file list with only the rows that differ, and the cursor moved
// from one difference to the next.
//
// An entry is the same everywhere when it has exactly one version and every shown path holds
// that version; every other entry is a difference (another version somewhere, or a path
// without it), and so is a file whose copies of one version content identity found to hold
// different bytes (a split row). A row of several versions stays a difference though content
// identity found their bytes the same: its stamps still differ, and bring up to date would
// still copy it. For a directory that subtree status has read, what lies below decides: one
// identical below in every path is none (its own stamps may differ), one different below is. "{ Parent }" and "{ Pick-Present-PATH }" are never differences and always
// shown.
#pragma once

#include "foundation/collection.h"
#include "foundation/ref.h"

class FileDir;
class ListsViewer;
class NameEntry;
struct RowMarks;

// Whether the entry is the same in every one of `paths` shown paths.
bool IsSameEverywhere(const NameEntry* entry, int paths);
// Whether the entry is a difference: a split row (the marks, may be null, say so); for a
// directory whose subtree status the marks know, whether it is different below; else whether
// it is not the same everywhere.
bool IsDifference(const NameEntry* entry, int paths, const RowMarks* marks);

// The FileDir's entries without those that are no difference (a new collection, one user
// handed over).
Ref<Collection> DifferingEntries(FileDir* fileDir, const RowMarks* marks);

// Turns the differences-only list on or off: the frame's title says so, and the cursor stays
// on the same entry, or the next one shown.
void ToggleDifferencesOnly(ListsViewer* viewer);

// Moves the file list's cursor to the next (direction 1) or previous (-1) difference, going
// on from the other end with a message when there is none that way; a message alone when
// there is none at all.
void MoveToDifference(ListsViewer* viewer, int direction);
