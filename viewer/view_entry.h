// Multitree browsing and the view commands of the file list.
//
// "View this" acts on all shown directories at once: on a directory or "{ Parent }" every
// shown path moves one level down into that directory or one level up, so parallel trees
// are walked in step; on an archive every path enters the archive as if it were a
// directory; on any other file the file is shown in the file browser, after a choice among
// its copies ("Alternative Files") when several shown directories hold it. "View with
// selectable method" first asks how to view a file: as text, or as one of the archive types
// whatever its extension. A name that is a directory in one tree and a file in another is
// walked into as a directory by "View this" (the trees where it is a file are marked as not
// existing); "View with selectable method" views the file's copies.
#pragma once

class ListsViewer;
class NameEntry;

// 0 when the command ran to its end, 1 when it stopped early (an abandoned message, a choice
// left without choosing, or an entry with nothing to view). Borrows entry.
int ViewEntry(ListsViewer* viewer, NameEntry* entry, int selectMode);
