// Subtree status (Alt-T): every shown tree read below the current level, and each directory
// row marked as identical below or different below (viewer/row_marks.h).
//
// The reading shows its progress ("entries read") and Esc stops it; a stopped reading marks
// nothing, so no row is ever marked from half a tree. What it read is kept in the memo of
// subtree digests: walking down shows the marks of the levels below at once, and after a
// write only the directories that changed are read again.
#pragma once

class ListsViewer;

// Whether the command is offered: a view of two or more paths.
bool CanReadSubtreeStatus(ListsViewer* viewer);
// Reads the trees below the current level and marks the directory rows; a level without a
// directory row says so.
void ReadSubtreeStatus(ListsViewer* viewer);
