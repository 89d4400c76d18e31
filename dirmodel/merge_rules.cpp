// Merging entries, versions and locations, and removing a location.
#include "dirmodel/merge_rules.h"

#include <cstring>

#include "dirmodel/column_tool.h"
#include "dirmodel/file_dir.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "dirmodel/path_total.h"
#include "names/version.h"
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
// for a negative sign. Lets go of existing first. Null when no child is left and the object
// may go.
Collection* MergeChildren(Tool* tool, Collection* incomingChildren, Ref<Item> existing,
                          Collection* existingChildren, int sign, bool keepEmpty) {
  Ref<Collection> children(existing != nullptr ? Obligate(existingChildren) : EmptyCollection());
  existing = nullptr;
  children.Reset(MergeCollectionInto(tool, Obligate(incomingChildren), children.Take(), sign));
  if (children->IsEmpty() && !keepEmpty) return nullptr;
  return children.Take();
}

}  // namespace

namespace {

// A version of one location that meets no equal version: merging it would build an equal
// copy, so it is taken as it is (after counting its location). Directory listings are made
// of such versions, one per entry.
bool TakenAsIs(Version* incoming, Version* existing, int sign) {
  return existing == nullptr && sign > 0 && incoming->locations->count == 1;
}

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
  // A new name of one such version is taken as it is too.
  if (existing == nullptr && sign > 0 && incoming->versions->count == 1) {
    Version* only = static_cast<Version*>(incoming->versions->item);
    if (TakenAsIs(only, nullptr, sign)) {
      Release(MergeVersions(tool->fileColumns.get(), Obligate(only), nullptr, sign));
      return incoming;
    }
  }
  // The names are made before the merge releases the existing entry.
  Ref<NameEntry> named(existing != nullptr ? Obligate(existing) : nullptr);
  // The rows that are no file ("{ Parent }") stay even without versions.
  Ref<NameEntry> held(incoming);
  Ref<Collection> versions(MergeChildren(tool->fileColumns.get(), incoming->versions.get(),
                                         Adopt<Item>(existing),
                                         existing != nullptr ? existing->versions.get() : nullptr,
                                         sign, incoming->kind != kFileEntry));
  return versions != nullptr ? MakeNameEntry(MergedNames(incoming, named.get()), incoming->attributes,
                                             std::move(versions), incoming->kind).Take()
                             : nullptr;
}

Version* MergeVersions(ColumnTool* tool, Version* incoming, Version* existing, int sign) {
  if (TakenAsIs(incoming, existing, sign)) {
    CountLocation(tool->owner, incoming,
                  Ref<PathName>::Obligated(static_cast<PathName*>(incoming->locations->item)), sign);
    return incoming;
  }
  Ref<Version> held(incoming);
  Ref<Collection> locations;
  {
    Ref<LocationTool> locationTool(new LocationTool(incoming, tool->owner));
    locations = Adopt(MergeChildren(locationTool.get(), incoming->locations.get(), Adopt<Item>(existing),
                                    existing != nullptr ? existing->locations.get() : nullptr, sign,
                                    false));
  }
  return locations != nullptr
             ? CopyVersion(incoming, std::move(locations)).Take()
             : nullptr;
}

PathName* MergeLocation(LocationTool* tool, PathName* incoming, PathName* existing, int sign) {
  Adopt(existing);  // the incoming location stands for both
  Ref<PathName> location(incoming);
  CountLocation(tool->fileDir, tool->version, location, sign);
  // Taking a location away removes it, as its count was just taken away.
  if (sign < 0) return nullptr;
  return location.Take();
}

Ref<Collection> RemoveLocation(NameEntry* entry, Ref<Collection> names, FileDir* fileDir) {
  Version* first = static_cast<Version*>(ItemAt(entry->versions.get(), 0));
  PathName* d = static_cast<PathName*>(ItemAt(first->locations.get(), 0));
  // Looked up in the FileDir's own order: the view's.
  CollectionCursor cursor(names.Take(), Obligate<Tool>(fileDir->nameTool.get()));
  NameEntry* found = static_cast<NameEntry*>(cursor.Find(entry, 1));
  if (found == nullptr) return Ref<Collection>(cursor.Result());
  Ref<Collection> versions = found->versions;
  bool changed = false;
  Ref<Collection> kept(EmptyCollection());
  ForEachItem(versions.get(), [&](Item* item) {
    Version* v = static_cast<Version*>(item);
    CollectionCursor locations(v->locations.Share(), MakePathTool().Take());
    if (locations.Find(d, 1) == nullptr) {
      kept.Reset(InsertAt(Obligate(item), kept.Take(), kept->count));
      return;
    }
    changed = true;
    CountLocation(fileDir, v, Obligated(d), -1);
    locations.RemoveCurrent(1);
    Ref<Collection> rest(locations.Result());
    if (!rest->IsEmpty()) {
      kept.Reset(InsertAt(CopyVersion(v, std::move(rest)).Take(), kept.Take(),
                          kept->count));
    }
  });
  if (!changed) return Ref<Collection>(cursor.Result());
  NameEntry* replacement =
      kept->IsEmpty() ? nullptr
                      : MakeNameEntry(NamesOf(found), found->attributes, std::move(kept), found->kind).Take();
  cursor.Edit(found, replacement, 1);
  return Ref<Collection>(cursor.Result());
}
