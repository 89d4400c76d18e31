// The three merge rules through which a FileDir is built and kept current: entries, versions
// and locations.
//
// Merging a directory's listing into a FileDir's names merges each entry with the entry of
// the same name (MergeEntries), each version with the equal version (MergeVersions), and each
// location into the version's locations (MergeLocation), where every location added is
// counted into that directory's total. RemoveLocation takes a directory out of every version
// of one name and subtracts what it takes from the totals.
#pragma once

#include "names/path_name.h"

class Collection;
class ColumnTool;
class FileDir;
class FileRowTool;
class NameEntry;
class Version;

// A path tool for the locations of one version (borrowed); its merge counts each location
// into the FileDir's totals (borrowed).
class LocationTool : public PathTool {
 public:
  LocationTool(Version* version, FileDir* fileDir) : version(version), fileDir(fileDir) {}
  Item* MMergeUHashItem(Item* incoming, Item* existing, int sign) override;  // MergeLocation

  Version* version;
  FileDir* fileDir;
};

// The merge operations are the bodies of the tools' MMergeUHashItem, and take plain pointers
// over as it does: incoming and existing (may be null). They return the merged item with one
// user, or null when it disappears.
NameEntry* MergeEntries(FileRowTool* tool, NameEntry* incoming, NameEntry* existing, int sign);
Version* MergeVersions(ColumnTool* tool, Version* incoming, Version* existing, int sign);
PathName* MergeLocation(LocationTool* tool, PathName* incoming, PathName* existing, int sign);
// The names collection with the first location of the entry's first version taken out of
// every version of the entry's name, counted out of the FileDir's totals.
Ref<Collection> RemoveLocation(NameEntry* entry, Ref<Collection> names, FileDir* fileDir);
