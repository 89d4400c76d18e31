// ListDirectory: the one routine that reads a directory, on disk or inside an archive, into a
// sorted collection of name entries.
//
// A disk directory is read through the DOS directory search with hidden, system and
// directory entries included; names pass the mask by MatchName, and subdirectories whose
// names begin with "." (the "." and ".." entries) are left out. A path inside an archive is
// read from the archive's listing (listings/archive_listing.h). The result is EmptyItem when
// the path cannot be read; an empty collection is a readable, empty directory. Each entry
// read is a step of the current work (tools/work_progress.h); when the user abandons that
// work the result is EmptyItem too, and the caller asks the work whether it was abandoned.
// When the heap runs short of room while reading (after the caches have given theirs
// back), the reading stops with EmptyItem as well, and its result says so (error 8, not
// enough memory): a directory too large for the heap is unreadable, never the end of the
// program.
//
//   Ref<Item> listing(ListDirectory(path, 0, "*.*"));
//   Result why = Result::Done();
//   Ref<Item> listing(ListDirectory(path, 0, "*.*", 0, &why));  // why: what made it EmptyItem
#pragma once
#include <cstddef>

#include "names/path_name.h"
#include "foundation/ref.h"
#include "foundation/result.h"

// A collection of NameEntry items in name order, or EmptyItem(). With directoriesOnly
// non-zero only subdirectories are taken. With hostNames non-zero (the host-names view) the
// entries stand in that view's order and the mask matches the host names, letters folded to
// upper case. When `why` is given it is set to how the reading ended: done, or failed with
// the path and the system's error (kNotEnoughMemory when the heap ran short, 0 when the
// user abandoned the reading or the path is no directory).
Ref<Item> ListDirectory(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames = 0,
                        Result* why = nullptr);

class EntrySink;

// The same reading with every entry handed to the sink as it is read (disk directories in
// DOS-name order, archive levels in their listing's order), for a caller that merges them as
// they come. Done, or failed ("reading", the system's error, the path) when the path cannot
// be read, the reading was abandoned (marked abandoned) or the heap ran short (error
// kNotEnoughMemory); the sink may then have taken part of the entries.
Result ReadDirectoryInto(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames, EntrySink& sink);

