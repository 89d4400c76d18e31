// Merging entries, versions and locations, and removing a location.
#include "dirmodel/merge_rules.h"

#include "dirmodel/column_tool.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/name_entry.h"
#include "dirmodel/name_tool.h"
#include "dirmodel/path_total.h"
#include "dirmodel/version.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"

Item* LocationTool::MMergeUHashItem(Item* incoming, Item* existing, int sign) {
  return MergeLocation(this, static_cast<PathName*>(incoming), static_cast<PathName*>(existing),
                       sign);
}

NameEntry* MergeEntries(FileRowTool* tool, NameEntry* incoming, NameEntry* existing, int sign) {
  Collection* versions = existing != nullptr ? Obligate(existing->versions) : EmptyCollection();
  Release(existing);
  versions = MergeCollectionInto(tool->fileColumns, Obligate(incoming->versions), versions, sign);
  if (versions->IsEmpty() && incoming->kind == kFileEntry) {
    Release(versions);
    Release(incoming);
    return nullptr;
  }
  NameEntry* merged = MakeNameEntry(incoming->name, incoming->attributes, versions, incoming->kind);
  Release(incoming);
  return merged;
}

Version* MergeVersions(ColumnTool* tool, Version* incoming, Version* existing, int sign) {
  Collection* locations = existing != nullptr ? Obligate(existing->locations) : EmptyCollection();
  Release(existing);
  {
    Ref<LocationTool> locationTool(new LocationTool(incoming, tool->owner));
    locations = MergeCollectionInto(locationTool.get(), Obligate(incoming->locations), locations,
                                    sign);
  }
  if (locations->IsEmpty()) {
    Release(locations);
    Release(incoming);
    return nullptr;
  }
  Version* merged = MakeVersion(incoming->stamp, incoming->size, locations, incoming->attributes);
  Release(incoming);
  return merged;
}

PathName* MergeLocation(LocationTool* tool, PathName* incoming, PathName* existing, int sign) {
  Release(existing);
  CountLocation(tool->fileDir, tool->version, Obligate(incoming), sign);
  if (sign < 0) {
    // Taking a location away removes it, as its count was just taken away.
    Release(incoming);
    return nullptr;
  }
  return incoming;
}

Collection* RemoveLocation(NameEntry* entry, Collection* names, FileDir* fileDir) {
  Version* first = static_cast<Version*>(ItemAt(entry->versions, 0));
  PathName* d = static_cast<PathName*>(ItemAt(first->locations, 0));
  CollectionCursor cursor(names, MakeNameTool());
  NameEntry* found = static_cast<NameEntry*>(cursor.Find(entry, 1));
  if (found == nullptr) return cursor.Result();
  Ref<Collection> versions(Obligate(found->versions));
  bool changed = false;
  Ref<Collection> kept(EmptyCollection());
  ForEachItem(versions.get(), [&](Item* item) {
    Version* v = static_cast<Version*>(item);
    CollectionCursor locations(Obligate(v->locations), MakePathTool());
    if (locations.Find(d, 1) == nullptr) {
      kept.Reset(InsertAt(Obligate(item), kept.Take(), kept->count));
      return;
    }
    changed = true;
    CountLocation(fileDir, v, Obligate(d), -1);
    locations.RemoveCurrent(1);
    Ref<Collection> rest(locations.Result());
    if (!rest->IsEmpty()) {
      kept.Reset(InsertAt(MakeVersion(v->stamp, v->size, rest.Take(), v->attributes), kept.Take(),
                          kept->count));
    }
  });
  if (!changed) return cursor.Result();
  NameEntry* replacement =
      kept->IsEmpty() ? nullptr
                      : MakeNameEntry(found->name, found->attributes, kept.Take(), found->kind);
  cursor.Edit(found, replacement, 1);
  return cursor.Result();
}
