// ListDirectory: the one routine that reads a directory, on disk or inside an archive, into a
// sorted collection of name entries.
//
// A disk directory is read through the DOS directory search with hidden, system and
// directory entries included; names pass the mask by MatchName, and subdirectories whose
// names begin with "." (the "." and ".." entries) are left out. A path inside an archive is
// read from the archive's listing (files/archive_listing.h). The result is EmptyItem when
// the path cannot be read; an empty collection is a readable, empty directory. Each entry
// read is a step of the current work (tools/work_progress.h); when the user abandons that
// work the result is EmptyItem too, and the caller asks the work whether it was abandoned.
// When the heap runs short of room while reading (after the caches have given theirs
// back), the reading stops with EmptyItem as well, and ListingRanOutOfRoom says so: a
// directory too large for the heap is unreadable, never the end of the program.
//
//   Ref<Item> listing(ListDirectory(path, 0, "*.*"));
#pragma once
#include <cstddef>

#include "dirmodel/path_name.h"
#include "foundation/ref.h"

// A collection of NameEntry items in name order, or EmptyItem(). With directoriesOnly
// non-zero only subdirectories are taken. With hostNames non-zero (the host-names view) the
// entries stand in that view's order and the mask matches the host names, letters folded to
// upper case.
Item* ListDirectory(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames = 0);

// Whether the last ListDirectory stopped because the heap was short of room.
bool ListingRanOutOfRoom();
// Said by the archive branch when it stops for want of room.
void NoteListingRanOutOfRoom();

