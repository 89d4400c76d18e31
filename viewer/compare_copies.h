// Compare two copies: what differs between two copies of one file, in the file browser.
//
// From a file row held by two or more paths, the user picks two copies (at once when there
// are only two; a row of several versions, or of a version content identity split, offers one
// copy per content) and sees the output of `diff -u` of them, titled with both paths. Two
// copies of which one does not read as text (a NUL byte, or many control bytes, near its
// start) are compared with `cmp`, which says where they first differ. Both programs run
// through the program runner with the copies' host paths as words, never through a shell; a
// copy inside an archive is compared through its extracted file.
#pragma once

class ListsViewer;
class NameEntry;

// Whether the entry is a file held by two or more of the viewer's paths.
bool CanCompareCopies(ListsViewer* viewer, NameEntry* entry);

// Lets the user pick two copies and shows their differences. The entry is borrowed.
void CompareCopies(ListsViewer* viewer, NameEntry* entry);
