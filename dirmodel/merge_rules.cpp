// Merging entries, versions and locations, and removing a location.
#include "dirmodel/merge_rules.h"

#include <cstring>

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

namespace {

// The shape every merge of the model shares: the children of the existing object (none when
// the object is new) with the incoming object's children merged in by the tool, or taken out
// for a negative sign. Releases existing. Null when no child is left and the object may go.
Collection* MergeChildren(Tool* tool, Collection* incomingChildren, Item* existing,
                          Collection* existingChildren, int sign, bool keepEmpty) {
  Collection* children = existing != nullptr ? Obligate(existingChildren) : EmptyCollection();
  Release(existing);
  children = MergeCollectionInto(tool, Obligate(incomingChildren), children, sign);
  if (children->IsEmpty() && !keepEmpty) {
    Release(children);
    return nullptr;
  }
  return children;
}

}  // namespace

namespace {

// The names of a row that merges two entries of one host name. A host name that one tree gave
// is kept over an archive's alias-only member; the alias shown is one a sibling moved the name
// to, when any tree did, since its own alias then names another entry in that tree.
EntryNames MergedNames(NameEntry* incoming, NameEntry* existing) {
  EntryNames in = NamesOf(incoming);
  if (existing == nullptr || existing->name == nullptr) return in;
  EntryNames kept = NamesOf(existing);
  EntryNames out = in.hostUnknown && !kept.hostUnknown ? kept : in;
  bool keptMoved = std::strcmp(kept.alias, kept.ownAlias) != 0;
  bool inMoved = std::strcmp(in.alias, in.ownAlias) != 0;
  if (keptMoved && !inMoved) out.alias = kept.alias;
  if (!keptMoved && inMoved) out.alias = in.alias;
  if (out.hostUnknown) out.ownAlias = out.alias;
  return out;
}

}  // namespace

NameEntry* MergeEntries(FileRowTool* tool, NameEntry* incoming, NameEntry* existing, int sign) {
  // The names are made before the merge releases the existing entry.
  Ref<NameEntry> named(existing != nullptr ? Obligate(existing) : nullptr);
  // The rows that are no file ("{ Parent }") stay even without versions.
  Collection* versions = MergeChildren(tool->fileColumns, incoming->versions, existing,
                                       existing != nullptr ? existing->versions : nullptr, sign,
                                       incoming->kind != kFileEntry);
  NameEntry* merged = versions != nullptr ? MakeNameEntry(MergedNames(incoming, named.get()), incoming->attributes,
                                                          versions, incoming->kind)
                                          : nullptr;
  Release(incoming);
  return merged;
}

Version* MergeVersions(ColumnTool* tool, Version* incoming, Version* existing, int sign) {
  Collection* locations;
  {
    Ref<LocationTool> locationTool(new LocationTool(incoming, tool->owner));
    locations = MergeChildren(locationTool.get(), incoming->locations, existing,
                              existing != nullptr ? existing->locations : nullptr, sign, false);
  }
  Version* merged =
      locations != nullptr ? MakeVersion(incoming->stamp, incoming->size, locations, incoming->attributes) : nullptr;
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
  CollectionCursor cursor(names, Obligate<Tool>(fileDir->nameTool));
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
                      : MakeNameEntry(NamesOf(found), found->attributes, kept.Take(), found->kind);
  cursor.Edit(found, replacement, 1);
  return cursor.Result();
}
