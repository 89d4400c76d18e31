// Tool: the policy object paired with every collection and list.
//
// The same item can sit in two lists that order, search, merge and show it differently, so
// none of that lives in the item classes: a collection's cursor carries a Tool, and the list
// viewer asks the tool of the list it shows how to draw a row, how to turn typed characters
// into a search key and what a key does on the current row. The base class gives a default
// for every operation, so a plain Tool is complete by itself: it orders with CompareItems,
// writes each item with the item's own MOutToV, keeps collections in order and replaces an
// equal item on insertion. Derived tools override only what differs.
//
// A tool may name a principal, the tool whose order and identity it borrows when it merges
// collections. Tools are items and shared by user counts; the plain kind (SharedPlainTool,
// built by PlainTool) is hash-consed, so equal plain tools are one object.
//
//   Ref<Tool> tool(PlainTool());
//   Ref<Collection> merged(MergeCollectionInto(tool.get(), source.Take(), target.Take(), 1));
#pragma once
#include <cstdint>
#include <iosfwd>

#include "foundation/global_slot.h"
#include "foundation/hash_package.h"

class Collection;
class CollectionCursor;
class DFStream;
class Pane;
class RectImage;

class Tool : public HashItem {
 public:
  // The caller's user of principal (may be null, the usual case) passes to the tool.
  explicit Tool(Tool* principal = nullptr) : principal(principal) {}
  ~Tool() override;  // releases the principal

  // The order in which collections of this tool keep their items. Default: CompareItems.
  virtual CompareFunction MGetOrderPFI();
  // The comparison a lookup uses; coarser than the order where a tool searches by a coarser
  // key than it sorts by. Default: MGetOrderPFI().
  virtual CompareFunction MGetSearchPFI();
  // The shared plain tool, one user.
  virtual Tool* MGetPlainUTool();
  // 1: collections of this tool are kept sorted, insertion looks for an equal item first;
  // 0: insertion order, items go where the cursor is.
  virtual int MKeepsOrderI();
  // Never reached: releases both items, then "Tool::MURectImage" (fatal).
  virtual RectImage* MURectImage(Item* item, Item* bound);
  // Whether the item matches the typed (upper-case) text so far; non-null means it does,
  // and the caller releases the result. Borrows both. Default: null.
  virtual Item* MMatchUHashItem(Item* item, const char* typed);
  // An item of the list's kind sorting where the typed text would. Default: fatal.
  virtual Item* MMakeSearchUHashItem(const char* typed);
  // Called for every key event on a list with the list pane and its current item (both
  // borrowed); a non-null result is a new tool for the list's cursor. Default: null.
  virtual Tool* MActUTool(Pane* list, Item* current);
  // How MergeItemInto combines an incoming item with the one present (null when none);
  // takes over both. Default: sign >= 0 gives the incoming item, sign < 0 gives null.
  virtual Item* MMergeUHashItem(Item* incoming, Item* existing, int sign);
  // Takes over both: the second when it is not null, else the first.
  virtual Item* MPreferUHashItem(Item* first, Item* second);
  // How a row of this tool reads as text. Default: the item's own MOutToV.
  virtual std::ostream& MOutItemToV(Item* item, std::ostream& stream);
  // The same on a text-fitting stream. Default: the text form on the stream's text part.
  virtual void MOutItemToV(Item* item, DFStream& stream);

  // The tool whose order and identity this one borrows: principal, or the tool itself.
  // No user is added.
  Tool* MPrincipalUTool() { return principal != nullptr ? principal : this; }
  // For derived classes that copy themselves: the hash part, then the mode; the principal
  // is not copied.
  void CopyToolPartTo(Tool& target) const {
    CopyHashPartTo(target);
    target.mode = mode;
  }

  // Non-zero: the tool also writes the shared "nothing" value (EmptyItem); 0: it does not.
  int16_t mode = 0;
  Tool* principal;  // may be null; the tool holds one user
};

// The class of the shared plain tool, and the base of the hash-consed tools built on it
// (the list formats). Two of them are equal when their modes are equal and their principals
// are the same object. Every instance is a client of the memo layer, so the memo tables and
// the LRU heap stay alive while any plain tool exists.
class SharedPlainTool : public Tool {
 public:
  explicit SharedPlainTool(Tool* principal = nullptr);
  ~SharedPlainTool() override;  // leaves the hash package when entered
  UnequalFunction MGetUnequalPFI() override;
};

// The tool of collections kept in insertion order: items go where the cursor is and are
// never searched for.
class InsertionOrderTool : public Tool {
 public:
  int MKeepsOrderI() override { return 0; }
};

// The shared plain tool (mode 0, no principal), one user.
Tool* PlainTool();

// The two global tools of the start-up table: the default tool of cursors over collections
// that are not entered, and the insertion-order tool. Static objects, never disposed; no
// user is added.
inline Tool& TheGlobalPlainTool() { return GlobalSlot<Tool, 4>::Get(); }
inline Tool& TheInsertionOrderTool() { return GlobalSlot<Tool, 5>::Get(); }

// Writes the item as the tool does; with mode 0, EmptyItem writes nothing. Borrows both.
std::ostream& WriteItem(Tool* tool, Item* item, std::ostream& stream);
void WriteItem(Tool* tool, Item* item, DFStream& stream);

// Looks the item up in the collection (the tool's search order), combines it with the
// item found there through MMergeUHashItem(item, found or null, sign) and stores the result
// at its place: a non-null result replaces the found item or is inserted, a null one
// removes the found item. Takes over the item and the collection; borrows the tool;
// returns the collection, one user.
Collection* MergeItemInto(Tool* tool, Item* item, Collection* collection, int sign);
// The same for every item of source, in order, into target: union for sign >= 0,
// difference for sign < 0. The same collection as both returns it untouched. Takes over
// both collections; borrows the tool; returns the result, one user.
Collection* MergeCollectionInto(Tool* tool, Collection* source, Collection* target, int sign);
// One merge step through a cursor over the target (MergeCollectionInto's inner step).
// Takes over the item.
void MergeItemAt(Tool* tool, Item* item, CollectionCursor& target, int sign);
