// Bring up to date: the newest copy of a file copied to every shown path that lacks the file
// or holds an older copy of it.
//
// The list's versions only say whether the command is offered. At the moment of the command
// each shown path's entry of the row's host name is looked at on disk, and age is judged on
// those host stamps to the nanosecond, never on size: a copy of another host name is another
// file, and a copy that is not a regular file (a link, a directory ...) is neither a source
// nor a target; the question names such paths as left alone. Copies of the newest stamp that
// hold different bytes are a conflict the user decides, copy by copy, or leaves as it is.
// The user sees which paths will be written, with the stamps and sizes, before anything is
// written; what the question showed is looked at again after the answer, and a change in
// between writes nothing. The copies are the safe ones of the file copy (written beside and
// renamed into place, the row's host name kept), and every changed path is read again.
// Paths inside an archive, and paths that do not exist, take no part.
//
// On a directory row or { Parent } the command brings the whole tree below up to date, from a
// plan shown first (viewer/bring_tree_up_to_date.h).
#pragma once

class ListsViewer;
class NameEntry;

// Whether the entry is a file that some shown path lacks or holds in another version, or
// whose copies content identity found to differ; or a directory row or { Parent }, whose
// whole tree is brought up to date from a plan (viewer/bring_tree_up_to_date.h).
bool CanBringUpToDate(ListsViewer* viewer, NameEntry* entry);

// Looks, asks, copies, and shows the result. The entry is borrowed.
void BringUpToDate(ListsViewer* viewer, NameEntry* entry);
