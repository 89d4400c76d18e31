// Item: the root of every shared object of the program.
//
// Items are shared by counting their users: `users` counts the users beyond the first, so a
// new item (users 0) has exactly one, its creator. MObligateV adds a user, MReleaseV drops
// one and disposes of the item when none is left. Equality and order are supplied per class
// through functions returned by MGetUnequalPFI and MGetComparePFI, so that the hash package
// can tell whether two items are alike without knowing their classes, and any two items can
// be ordered (CompareItems groups items of different classes by their ordering function).
//
// Every item lives in a block of the block heap (the class allocation operators), and its
// release path is the destructor reached through MDisposeV: classes that recycle their
// objects (memo entries, collection nodes, rectangles) override MDisposeV to keep the object
// in a pool instead of freeing it.
//
// Ownership rule (foundation/ref.h states the same): whatever hands over a user is a Ref<T>
// (foundation/ref.h) and a plain T* is borrowed. A function that hands its caller a user
// returns Ref<T>, a plain T* result is lent; a parameter that takes over a user is a Ref<T>,
// passed by value or by &&, a plain T* parameter is borrowed; a field that holds a user is a
// Ref. The core below the Ref type (the collection, cursor, tool, memo, hash, text, XY and
// image functions of foundation/, and the item classes' virtual members named M...U<Class>
// below, such as MMergeUHashItem) still hands over and takes over plain pointers where its
// headers say so; callers hold its results with Adopt and hand it a user with Ref::Take,
// Ref::Share or Obligate.
//
// The names of the virtual members say what they return, by a suffix after the verb, the way
// the whole program names them:
//   M...V         returns nothing (MReleaseV, MOutToV, MFitV)
//   M...I         returns an integer: a count, a flag or a result code (MDropI, MHandleJobI)
//   M...PFI       returns a pointer to a function returning an integer, the class's equality
//                 or ordering function (MGetUnequalPFI, MGetComparePFI)
//   M...U<Class>  returns an object of that class with one user handed to the caller
//                 (MCopyUHashItem, MGetPlainUTool, MBestInRangeSizeUXY)
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>

class Item;
class HashItem;
class Tool;
class DFStream;

// 0 when the two items are equal, non-zero otherwise (the first is the one looked up).
using UnequalFunction = int (*)(Item* a, Item* b);
// Negative, 0 or positive as a sorts before, with, or after b. Only the sign is used.
using CompareFunction = int (*)(Item* a, Item* b);

class Item {
  // Every item is a HashItem, the one class built on Item directly: code that meets an Item
  // may take it as a HashItem (AsHashItem) without asking its type.
  Item() = default;
  friend class HashItem;

 public:
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  virtual ~Item();

  // Allocation from the block heap, exact size.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  // Disposing runs the destructor and frees the block; pooled classes recycle instead.
  virtual void MDisposeV();
  // A new, not entered copy with one user. Default: "ItemMCopyUHashItem()!" (fatal).
  virtual HashItem* MCopyUHashItem();
  // The inequality function of the class. Default: "Item::MGetUnequalPFI()" (fatal).
  virtual UnequalFunction MGetUnequalPFI();
  // The ordering function of the class. Default: CompareAddresses.
  virtual CompareFunction MGetComparePFI();
  // A new item with `old` replaced by `replacement` (consumed). Default: fatal.
  virtual Item* MReplaceUItem(Item* old, Item* replacement, Tool* tool);
  // The text form. Default: "Item::MOutToV(&ostream) called!".
  virtual void MOutToV(std::ostream& stream);
  // The text form on a text-fitting stream. Default: the text form on its text part.
  virtual void MOutToV(DFStream& stream);
  // "DFStream*" followed by the text form.
  virtual void MDumpToV(std::ostream& stream);

  void MObligateV() { ++users; }
  void MReleaseV() {
    if (users == 0) {
      MDisposeV();
    } else {
      --users;
    }
  }

  // Users beyond the first: 0 means exactly one user.
  int32_t users = 0;
};

// Adds a user when item is not null; returns item either way.
template <typename T>
T* Obligate(T* item) {
  if (item != nullptr) item->MObligateV();
  return item;
}

inline void Release(Item* item) {
  if (item != nullptr) item->MReleaseV();
}

// The default order: 0 for the same object, otherwise by storage address.
int CompareAddresses(Item* a, Item* b);

// Orders any two items: by the class's ordering function when both share one, otherwise by
// the ordering functions themselves (a fixed order of classes within one run).
int CompareItems(Item* a, Item* b);

// Writing an item on a stream writes its text form.
std::ostream& operator<<(std::ostream& stream, Item& item);
std::ostream& operator<<(std::ostream& stream, Item* item);
