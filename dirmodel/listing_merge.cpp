// Merging a directory's entries into a FileDir's names as they are read.
#include "dirmodel/listing_merge.h"

#include <algorithm>

#include "dirmodel/merge_rules.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "foundation/collection.h"

namespace {

// Where key goes in names under order: the position of the first item that does not sort
// before it, and that item when it is equal to key (else null). Borrows both.
int32_t Place(Collection* names, Item* key, CompareFunction order, Item** equal) {
  int32_t before = 0;
  Item* next = nullptr;
  int nextOrder = 1;
  for (Collection* c = names; c->count != 0;) {
    int r = order(key, c->item);
    if (r > 0) {
      before += c->left->count + 1;
      c = c->right;
    } else {
      next = c->item;
      nextOrder = r;
      c = c->left;
    }
  }
  *equal = nextOrder == 0 ? next : nullptr;
  return before;
}

// The collection with the item at position i replaced by item (taken over, as c is): new
// nodes along one path, no balancing (the count stays).
Collection* ReplaceAt(Collection* c, int32_t i, Item* item) {
  Collection* left;
  Item* own;
  Collection* right;
  OpenNode(c, &left, &own, &right);
  const int32_t l = left->count;
  if (i < l) {
    left = ReplaceAt(left, i, item);
  } else if (i > l) {
    right = ReplaceAt(right, i - l - 1, item);
  } else {
    Release(own);
    own = item;
  }
  return MakeNodeEntered(left, own, right);
}

}  // namespace

ListingMerge::ListingMerge(FileRowTool* tool, Ref<Collection> names)
    : tool_(tool), order_(tool->MGetOrderPFI()), gathering_(names->IsEmpty()), names_(names.Take()) {}

ListingMerge::~ListingMerge() {
  for (Item* entry : gathered_) Release(entry);
  Release(names_);
}

void ListingMerge::MTakeV(Item* entry) {
  if (gathering_) {
    if (!gathered_.empty() && order_(gathered_.back(), entry) >= 0) inOrder_ = false;
    gathered_.push_back(entry);
    return;
  }
  // As a merge through a cursor does (MergeItemAt), without its step of the work: the
  // reading has counted this entry already.
  Item* found = nullptr;
  int32_t at = Place(names_, entry, order_, &found);
  Item* merged = MergeEntries(tool_, static_cast<NameEntry*>(entry), static_cast<NameEntry*>(Obligate(found)), 1);
  if (merged != nullptr && merged == found) {
    Release(merged);  // put back in its own place: the names stay as they are
    return;
  }
  if (found != nullptr && merged != nullptr && order_(merged, found) == 0) {
    names_ = ReplaceAt(names_, at, merged);
    return;
  }
  Collection* without = found != nullptr ? RemoveAt(Obligate(names_), at) : Obligate(names_);
  if (merged != nullptr) {
    // Moved elsewhere by the merge: never beside an equal entry (the names then stay).
    Item* equal = nullptr;
    int32_t to = Place(without, merged, order_, &equal);
    if (equal != nullptr) {
      Release(merged);
      Release(without);
      return;
    }
    without = InsertAt(merged, without, to);
  }
  Release(names_);
  names_ = without;
}

Ref<Collection> ListingMerge::Finish() {
  Collection* names = names_;
  names_ = nullptr;
  if (!gathering_) return Ref<Collection>(names);
  Release(names);
  std::vector<Item*> entries;
  entries.swap(gathered_);
  // A stable sort keeps entries of one name in the order read, as merging them one by one
  // into the names would meet them.
  if (!inOrder_) {
    std::stable_sort(entries.begin(), entries.end(), [this](Item* a, Item* b) { return order_(a, b) < 0; });
  }
  // Each entry merged with the one before it when they are one name, else with none: what
  // merging them one by one into empty names does, in one pass.
  std::vector<Item*> merged;
  merged.reserve(entries.size());
  for (Item* entry : entries) {
    Item* existing = nullptr;
    if (!merged.empty() && order_(merged.back(), entry) == 0) {
      existing = merged.back();
      merged.pop_back();
    }
    if (Item* result = tool_->MMergeUHashItem(entry, existing, 1)) merged.push_back(result);
  }
  std::vector<Item*>().swap(entries);
  return Ref<Collection>(CollectionOfItems(merged.data(), merged.size()));
}
