/*
 * Supplies the fallback behaviour of items: copying, equality and replacement end the program
 * unless a class overrides them, while ordering falls back to addresses and text output to a fixed
 * message. Comparison and stream operators work through the virtual members.
 */
#include "foundation/item.h"

#include <cstdint>
#include <ostream>

#include "foundation/block_heap.h"
#include "foundation/dfstream.h"
#include "foundation/fatal_error.h"

Item::~Item() = default;

void* Item::operator new(std::size_t size) { return AllocObject(size); }
void Item::operator delete(void* block) { FreeBlock(block); }

void Item::MDisposeV() { delete this; }

HashItem* Item::MCopyUHashItem() { FatalError("ItemMCopyUHashItem()!"); }

UnequalFunction Item::MGetUnequalPFI() { FatalError("Item::MGetUnequalPFI()"); }

CompareFunction Item::MGetComparePFI() { return CompareAddresses; }

Item* Item::MReplaceUItem(Item*, Item*, Tool*) { FatalError("Item::MReplaceUItem()"); }

void Item::MOutToV(std::ostream& stream) { stream << "Item::MOutToV(&ostream) called!"; }

// The cast picks the std::ostream overload; without it this function would call itself without
// end.
void Item::MOutToV(DFStream& stream) { MOutToV(static_cast<std::ostream&>(stream)); }

void Item::MDumpToV(std::ostream& stream) {
  stream << "DFStream*";
  MOutToV(stream);
}

int CompareAddresses(Item* a, Item* b) {
  if (a == b) return 0;
  // Compared as integers because the language leaves the order of pointers to unrelated objects
  // unspecified.
  return reinterpret_cast<uintptr_t>(a) > reinterpret_cast<uintptr_t>(b) ? 1 : -1;
}

int CompareItems(Item* a, Item* b) {
  if (a == b) return 0;
  CompareFunction fa = a->MGetComparePFI();
  CompareFunction fb = b->MGetComparePFI();
  if (fa == fb) return fa(a, b);
  // Items with different ordering functions never compare as equal, whatever their content.
  return reinterpret_cast<uintptr_t>(fa) > reinterpret_cast<uintptr_t>(fb) ? 1 : -1;
}

std::ostream& operator<<(std::ostream& stream, Item& item) {
  item.MOutToV(stream);
  return stream;
}

std::ostream& operator<<(std::ostream& stream, Item* item) {
  if (item != nullptr) item->MOutToV(stream);
  return stream;
}
