// Merging a directory's entries into a FileDir's names as they are read.
#include "dirmodel/listing_merge.h"

#include <algorithm>

#include "dirmodel/merge_rules.h"
#include "dirmodel/name_entry.h"
#include "dirmodel/name_tool.h"
#include "foundation/collection.h"
#include "foundation/tool.h"

ListingMerge::ListingMerge(FileRowTool* tool, Ref<Collection> names)
    : tool_(tool),
      order_(tool->MGetOrderPFI()),
      gathering_(names->IsEmpty()),
      names_(names.Take(), Obligate<Tool>(tool)) {}

ListingMerge::~ListingMerge() {
  for (Item* entry : gathered_) Release(entry);
}

void ListingMerge::MTakeV(Item* entry) {
  if (gathering_) {
    if (!gathered_.empty() && order_(gathered_.back(), entry) >= 0) inOrder_ = false;
    gathered_.push_back(entry);
    return;
  }
  // As MergeItemAt, without its step of the work: the reading counts this entry already.
  Item* found = names_.Lookup(entry, 1);
  Item* merged = MergeEntries(tool_, static_cast<NameEntry*>(entry), static_cast<NameEntry*>(Obligate(found)), 1);
  if (found == nullptr && merged == nullptr) return;
  names_.Edit(found, merged, 1);
}

Collection* ListingMerge::Finish() {
  if (!gathering_) return names_.Result();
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
  return CollectionOfItems(merged.data(), merged.size());
}
