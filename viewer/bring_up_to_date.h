// Bring up to date: the newest version of a file copied to every shown path that lacks the
// file or holds another version of it.
//
// The user sees first which paths will be written, each with "replaced" or "created"; the
// copies are the safe ones of the tree copy (written beside and renamed into place, host
// names kept), and every changed path is read again afterwards. Paths inside an archive, and
// paths that do not exist, are left as they are.
#pragma once

class ListsViewer;
class NameEntry;

// Whether the entry is a file with a newest version that some shown path lacks.
bool CanBringUpToDate(ListsViewer* viewer, NameEntry* entry);

// Asks, copies, and shows the result. The entry is borrowed.
void BringUpToDate(ListsViewer* viewer, NameEntry* entry);
