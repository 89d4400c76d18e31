// Content identity (Alt-B): the bytes of the copies of a file compared, and the file row
// marked with what it found (viewer/row_marks.h).
//
// On a file row the command reads every copy of that file; on "{ Parent }" every file of the
// level that has two or more copies. Copies whose bytes are equal are marked the same
// content, though their stamps differ (a file that was only touched); the copies of one
// version (equal size and stamp) whose bytes differ are split apart onto lines of their own
// and marked. Digests are kept while the files are unchanged, so a second look reads only
// what changed; big files show their progress and Esc stops the reading.
#pragma once

class ListsViewer;
class NameEntry;

// Whether the command is offered on the entry (the current row; may be null).
bool CanCompareContents(ListsViewer* viewer, NameEntry* entry);
// Compares the copies' bytes of the entry, or of every file of the level on "{ Parent }".
void CompareContents(ListsViewer* viewer, NameEntry* entry);
