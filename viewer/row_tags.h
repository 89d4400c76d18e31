// RowTags: the rows of one level the user has tagged, for the copy and delete commands to act
// on together.
//
// A tag names an entry of the level by its 8.3 name and its host name (two host names that
// differ only in case are two rows of one 8.3 name, tagged apart). Tags belong to the level
// they were set on, known by its shown paths: a re-read of the level keeps them, another
// level drops them, and KeepOnly drops the tag of every entry the level no longer holds.
//
//   viewer.Tags().Toggle(viewer.Shown(), row);
//   for (NameEntry* row : viewer.Tags().TaggedRows(viewer.Shown())) ...
#pragma once
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/ref.h"

class FileDir;
class Item;
class NameEntry;

// The tags as a row tool sees them: the keys of the tagged entries.
using TagKeys = std::set<std::string>;

// The key a tag names the entry by.
std::string TagKey(const NameEntry* entry);
// Whether the entry is a row that can be tagged: a file or directory name.
bool IsTaggable(const NameEntry* entry);

class RowTags {
 public:
  RowTags();
  ~RowTags();

  // Tags the entry of the level, or untags it when it is tagged; a row that cannot be tagged
  // is left as it is. Tags of another level are dropped first.
  void Toggle(FileDir* level, const NameEntry* entry);
  // Tags the entry of the level (dropping tags of another level first).
  void Tag(FileDir* level, const NameEntry* entry);
  void Untag(const NameEntry* entry);
  void Clear();
  // Keeps the tags only when they belong to the level, and only those of entries it holds.
  void KeepOnly(FileDir* level);
  bool IsTagged(const NameEntry* entry) const;
  std::size_t Count() const { return keys_.size(); }
  // The level's tagged rows (borrowed from it), in the list's order.
  std::vector<NameEntry*> TaggedRows(FileDir* level) const;
  // The keys as they stand now.
  const TagKeys& Keys() const { return keys_; }
  // Sets the keys (of an earlier Keys) on the level, for the entries it holds: a command that
  // changed the shown paths carries the set over.
  void Restore(FileDir* level, const TagKeys& keys);
  // The keys as they stand now, for a row tool to draw (null when nothing is tagged).
  std::shared_ptr<const TagKeys> Snapshot() const;

 private:
  Ref<Item> level_;  // the shown paths of the level the tags belong to
  TagKeys keys_;
};

// The mark a tagged row shows in the blank cell before its version columns.
inline constexpr char kTagMark = char(0xFE);  // CP437's small square
