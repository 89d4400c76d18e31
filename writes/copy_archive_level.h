// Copying out of an archive: a source level inside an archive is read from the archive's
// listing and its files are extracted, never read from the disk.
//
//   std::vector<dos::FindRecord> members;
//   if (ReadArchiveLevel(source, "*.*", members))
//     ExtractArchiveFiles(source, destination, to, "*.*", members, 0, &copied);
//
// Every PathName argument is borrowed.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/result.h"
#include "platform/dos/dos.h"

class PathName;

// The members of the archive level `source` that the masks name, as search records: false
// when the level cannot be read.
bool ReadArchiveLevel(PathName* source, const char* masks, std::vector<dos::FindRecord>& entries);

// Whether the members of the archive level `source` are known by their aliases alone (a
// listing without stored names): then a member lands on the destination's entry that shows
// under its alias, whatever that entry's host name; otherwise only on an entry of exactly its
// stored name, as a file of the disk does.
bool ArchiveLevelByAlias(PathName* source);

// Extracts the files among `entries` of the archive level `source` into a temporary directory
// of the open destination directory `to` (shown as `destination`), then moves each over its
// destination; counts the files extracted. Done, or failed with the system's error and the
// path of what failed (most failures are reported first; marked abandoned when the user left
// a report with Esc).
Result ExtractArchiveFiles(PathName* source, PathName* destination, int to, const char* masks,
                           const std::vector<dos::FindRecord>& entries, int quiet, int32_t* copied);
