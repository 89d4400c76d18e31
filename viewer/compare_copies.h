// Compare two copies: what differs between two copies of one file, in the file browser.
//
// From a file row that has two or more versions, the user picks two copies (at once when
// there are only two) and sees the output of `diff -u` of them, titled with both paths. Two
// copies of which one does not read as text (a NUL byte, or many control bytes, near its
// start) are compared with `cmp`, which says where they first differ. Both programs run
// through the program runner with the copies' host paths as words, never through a shell; a
// copy inside an archive is compared through its extracted file.
#pragma once

class ListsViewer;
class NameEntry;

// Whether the entry is a file with copies in two or more versions.
bool CanCompareCopies(NameEntry* entry);

// Lets the user pick two copies and shows their differences. The entry is borrowed.
void CompareCopies(ListsViewer* viewer, NameEntry* entry);
