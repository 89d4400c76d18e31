// Compare two copies: what differs between two copies of one file, in the file browser.
//
// From a file row held by two or more paths, the user picks two copies (at once when there
// are only two; a row of several versions, or of a version content identity split, offers one
// copy per content). The older copy by its host stamp (on equal stamps, the copy of the
// earlier path key) is always the left one and diff's "---" side. On a terminal of 160
// columns or more the copies show side by side (viewer/side_by_side.h: diff finds the hunks,
// the rows are laid out from both copies); below that as the output of `diff -u`. Either way
// the browser goes from change to change (viewer/diff_browser.h) and searches like any file.
// Two copies of which one does not read as text (a NUL byte, or many control bytes, near its
// start) are compared with `cmp`, which says where they first differ. The programs run
// through the program runner with the copies' host paths as words, never through a shell,
// as long work (Esc stops them); a copy inside an archive is compared through its extracted
// file, and a copy that cannot be read is reported before anything runs.
#pragma once

class ListsViewer;
class NameEntry;

// Whether the entry is a file held by two or more of the viewer's paths.
bool CanCompareCopies(ListsViewer* viewer, NameEntry* entry);

// Lets the user pick two copies and shows their differences. The entry is borrowed.
void CompareCopies(ListsViewer* viewer, NameEntry* entry);
