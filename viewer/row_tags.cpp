// RowTags: the tagged rows of a level, kept by name while the level is shown.
#include "viewer/row_tags.h"

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "foundation/collection.h"
#include "names/name_entry.h"

namespace {

// Whether two path collections hold the same paths in the same order.
bool SamePaths(Item* a, Item* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  auto* x = static_cast<Collection*>(a);
  auto* y = static_cast<Collection*>(b);
  if (x->count != y->count) return false;
  for (int32_t i = 0; i < int32_t(x->count); ++i) {
    // Items are compared by pointer and position, so the same paths in another order count as a
    // different level.
    if (ItemAt(x, i) != ItemAt(y, i)) return false;
  }
  return true;
}

}  // namespace

std::string TagKey(const NameEntry* entry) {
  std::string key = entry->name != nullptr ? entry->name : "";
  // The NUL keeps name and host apart: "ab" with "c" and "a" with "bc" would otherwise give one
  // key.
  key += '\0';
  key += EntryHost(entry) != nullptr ? EntryHost(entry) : "";
  return key;
}

bool IsTaggable(const NameEntry* entry) {
  return entry != nullptr && entry->kind == kFileEntry && entry->name != nullptr;
}

RowTags::RowTags() = default;
RowTags::~RowTags() = default;

void RowTags::Toggle(FileDir* level, const NameEntry* entry) {
  if (!IsTaggable(entry)) return;
  // A key left from another level can match a row of the same name here; the path check sends that
  // case to Tag, which drops the old set.
  if (IsTagged(entry) && SamePaths(level_.get(), level->key->paths.get())) {
    Untag(entry);
  } else {
    Tag(level, entry);
  }
}

void RowTags::Tag(FileDir* level, const NameEntry* entry) {
  if (!IsTaggable(entry)) return;
  if (!SamePaths(level_.get(), level->key->paths.get())) {
    // The keys carry no path, so tags of two levels must never share the set.
    keys_.clear();
    level_ = Ref<Item>::Obligated(level->key->paths.get());
  }
  keys_.insert(TagKey(entry));
}

void RowTags::Untag(const NameEntry* entry) {
  if (IsTaggable(entry)) keys_.erase(TagKey(entry));
}

void RowTags::Clear() {
  keys_.clear();
  level_.Reset();
}

void RowTags::KeepOnly(FileDir* level) {
  if (keys_.empty()) return;
  if (level == nullptr || !SamePaths(level_.get(), level->key->paths.get())) {
    Clear();
    return;
  }
  // Keys whose row is gone from the level are dropped, so a name that comes back later is not
  // tagged again.
  TagKeys held;
  ForEachItem(level->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    if (IsTaggable(entry) && keys_.count(TagKey(entry)) != 0) held.insert(TagKey(entry));
  });
  keys_.swap(held);
  if (keys_.empty()) level_.Reset();
}

void RowTags::Restore(FileDir* level, const TagKeys& keys) {
  if (keys.empty()) return;
  keys_ = keys;
  // Must be set before KeepOnly, which would otherwise see a different level and clear the keys
  // just restored.
  level_ = Ref<Item>::Obligated(level->key->paths.get());
  KeepOnly(level);
}

bool RowTags::IsTagged(const NameEntry* entry) const {
  return IsTaggable(entry) && keys_.count(TagKey(entry)) != 0;
}

std::vector<NameEntry*> RowTags::TaggedRows(FileDir* level) const {
  std::vector<NameEntry*> rows;
  if (keys_.empty() || level == nullptr || !SamePaths(level_.get(), level->key->paths.get())) return rows;
  ForEachItem(level->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    if (IsTagged(entry)) rows.push_back(entry);
  });
  return rows;
}

std::shared_ptr<const TagKeys> RowTags::Snapshot() const {
  // Null lets RowToolWithMarks return the plain row tool when there are no marks either. Otherwise
  // the caller gets a copy, which later tagging does not change.
  if (keys_.empty()) return nullptr;
  return std::make_shared<const TagKeys>(keys_);
}
