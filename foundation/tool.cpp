// Tool defaults, the shared plain tool, and merging collections under a tool.
#include "foundation/tool.h"

#include <ostream>

#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/dfstream.h"
#include "foundation/fatal_error.h"
#include "foundation/memo.h"

Tool::~Tool() {
  Release(principal);
  principal = nullptr;
}

CompareFunction Tool::MGetOrderPFI() { return CompareItems; }

CompareFunction Tool::MGetSearchPFI() { return MGetOrderPFI(); }

Tool* Tool::MGetPlainUTool() { return PlainTool(); }

int Tool::MKeepsOrderI() { return 1; }

RectImage* Tool::MURectImage(Item* item, Item* bound) {
  Release(item);
  Release(bound);
  FatalError("Tool::MURectImage");
}

Item* Tool::MMatchUHashItem(Item*, const char*) { return nullptr; }

Item* Tool::MMakeSearchUHashItem(const char*) {
  FatalError("Tool::MMakeSearchUHashItem()");
}

Tool* Tool::MActUTool(Pane*, Item*) { return nullptr; }

Item* Tool::MMergeUHashItem(Item* incoming, Item* existing, int sign) {
  Release(existing);
  if (sign >= 0) return incoming;
  Release(incoming);
  return nullptr;
}

Item* Tool::MPreferUHashItem(Item* first, Item* second) {
  if (second == nullptr) return first;
  Release(first);
  return second;
}

std::ostream& Tool::MOutItemToV(Item* item, std::ostream& stream) {
  item->MOutToV(stream);
  return stream;
}

void Tool::MOutItemToV(Item* item, DFStream& stream) {
  MOutItemToV(item, static_cast<std::ostream&>(stream));
}

namespace {

int PlainToolsUnequal(Item* a, Item* b) {
  auto* ta = static_cast<Tool*>(a);
  auto* tb = static_cast<Tool*>(b);
  return ta->mode != tb->mode || ta->principal != tb->principal;
}

}  // namespace

// Every plain tool is a client of the memo cache: while one exists the memo tables and the
// LRU heap stay alive.
SharedPlainTool::SharedPlainTool(Tool* principal) : Tool(principal) { AddMemoClient(); }

SharedPlainTool::~SharedPlainTool() {
  if (hash >= 0) MDeleteV(this);
  RemoveMemoClient();
}

UnequalFunction SharedPlainTool::MGetUnequalPFI() { return PlainToolsUnequal; }

Tool* PlainTool() {
  auto* tool = new SharedPlainTool;
  CompareFunction addressOrder = CompareAddresses;
  int hashValue = ByteSumOfAddress(reinterpret_cast<const void*>(addressOrder)) + tool->mode +
                  (tool->principal != nullptr ? tool->principal->hash : 0);
  return MInternUHashItem(static_cast<Tool*>(tool), hashValue);
}

std::ostream& WriteItem(Tool* tool, Item* item, std::ostream& stream) {
  if (tool->mode == 0 && IsEmptyItem(item)) return stream;
  return tool->MOutItemToV(item, stream);
}

void WriteItem(Tool* tool, Item* item, DFStream& stream) {
  if (tool->mode == 0 && IsEmptyItem(item)) return;
  tool->MOutItemToV(item, stream);
}

void MergeItemAt(Tool* tool, Item* item, CollectionCursor& target, int sign) {
  Item* found = target.Lookup(item, 1);
  Item* result = tool->MMergeUHashItem(item, Obligate(found), sign);
  if (found == nullptr && result == nullptr) return;
  // The lookup left the cursor on the found item, or just before the insertion point.
  target.Edit(found, result, 1);
}

Collection* MergeItemInto(Tool* tool, Item* item, Collection* collection, int sign) {
  CollectionCursor cursor(collection, Obligate(tool));
  MergeItemAt(tool, item, cursor, sign);
  return cursor.Result();
}

Collection* MergeCollectionInto(Tool* tool, Collection* source, Collection* target, int sign) {
  if (source == target) {
    Release(source);
    return target;
  }
  // The source is consumed as it is merged, so a listing merged into a FileDir gives its
  // nodes back entry by entry instead of standing beside the whole result.
  CollectionCursor into(target, Obligate(tool));
  ConsumeItems(source, [&](Item* item) { MergeItemAt(tool, item, into, sign); });
  return into.Result();
}
