// Tree changes: how a write tells the merged model what it changed on the disk.
//
// Every write (a copy, a delete, a rename, a directory made for a copy, bringing copies up to
// date) reports what it changed through these three calls and no other way, so whichever
// command wrote there, the cached views, and the open files, archive results and subtree
// digests kept at or below the changed place, are forgotten alike and read again when next
// needed.
//
//   TreeChangedUnder(destination);                        // entries there were made or replaced
//   if (TreeChangedElsewhere(destination, shown)) ...     // the shown view must be read again
//   TreeFileDeleted(file, host);                          // its row leaves every live view
#pragma once

class FileDir;
class PathName;

// Entries at or below the path (borrowed) were made, replaced or removed: every cached view
// with a path at or below it is forgotten, and so is what is kept from the files there.
void TreeChangedUnder(PathName* path);
// The same place may be shown through another path (a link, a bind mount, another drive
// letter): every cached view whose paths really lead to it or below it is forgotten. True
// when `shown` (may be null) is one of them.
bool TreeChangedElsewhere(PathName* path, FileDir* shown);
// A file (borrowed) was deleted: it leaves every live view without the disk being read.
// `host` is its host name (null: the one its path names now).
void TreeFileDeleted(PathName* file, const char* host = nullptr);
