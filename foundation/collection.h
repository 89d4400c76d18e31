// Collection: the immutable, shared, indexable sequence behind every list of the program.
//
// A collection is a weight-balanced tree of nodes, each holding one item between the items
// before it (left) and after it (right). Nothing ever changes a node: inserting or removing
// builds new nodes along one path and shares every untouched subtree with the old tree.
// Nodes are hash-consed whenever their item and both children are entered, under the sum of
// their hash values, so a collection of entered items has the same hash value whatever its
// shape, and equal collections of entered items are one object: comparing them is identity
// and they serve as memo keys.
//
// Every empty child is one shared object of a private subclass (count 0, hash value 0, its
// fields pointing at itself, never entered). Nodes recycle through the collection package's
// node pool.
//
// Ownership: unless a function says otherwise it takes over one user of every collection
// and item argument and returns its result with one user.
//
//   Ref<Collection> c(EmptyCollection());
//   c.Reset(InsertAt(MakeText("B"), c.Take(), 0));
//   c.Reset(InsertAt(MakeText("A"), c.Take(), 0));     // (A, B)
//   Item* first = ItemAt(c.get(), 0);                  // borrowed
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "foundation/global_slot.h"
#include "foundation/hash_package.h"
#include "foundation/recycle_pool.h"
#include "foundation/ref.h"

class Tool;

class Collection : public HashItem {
 public:
  Collection() = default;
  ~Collection() override;  // releases the fields that are not null

  UnequalFunction MGetUnequalPFI() override;
  CompareFunction MGetComparePFI() override;
  HashItem* MCopyUHashItem() override;
  // The collection with `old` replaced by `replacement`, through a cursor with the tool
  // (null: the insertion-order tool). Keeps the users of this and of old; takes over
  // replacement.
  Item* MReplaceUItem(Item* old, Item* replacement, Tool* tool) override;
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;
  // Leaves the hash package, releases and clears the fields, and goes back to the pool.
  void MDisposeV() override;

  bool IsEmpty() const { return count == 0; }

  int32_t count = 0;  // items in this subtree
  Item* item = nullptr;
  Collection* left = nullptr;
  Collection* right = nullptr;
};

// The collection package: the node pool and the empty collection (global object 11).
class CollectionPackage : public Package {
 public:
  CollectionPackage();   // needs the hash package
  ~CollectionPackage();  // drains the LRU heap, then lets go of what it holds

  RecyclePool nodePool{uint16_t(sizeof(Collection))};
  Collection* empty = nullptr;
  Tool* plainTool = nullptr;  // one user of the shared plain tool
};
inline CollectionPackage& TheCollectionPackage() { return GlobalSlot<CollectionPackage>::Get(); }

// The empty collection with one more user.
Collection* EmptyCollection();
// A node from the pool (or new) with count = left + right + 1; not entered.
Collection* MakeNode(Collection* left, Item* item, Collection* right);
// MakeNode, entered when the item and both children are entered.
Collection* MakeNodeEntered(Collection* left, Item* item, Collection* right);
// Restores the balance of a node whose children are balanced (one rotation step), entering
// what can be entered.
Collection* Balance(Collection* node);
// The collection with item inserted at position i (0 first; count or more: last).
Collection* InsertAt(Item* item, Collection* c, int32_t i);
// The collection without the item at position i (0 <= i < count).
Collection* RemoveAt(Collection* c, int32_t i);
// Lets go of one user of c. When that frees nodes, the hash chains they leave are fetched
// ahead first, so their deletes overlap: for the old collection of an edit, whose path goes.
void ReleaseCollection(Collection* c);
// The item at position i (0 <= i < count). Borrows c and adds no user.
Item* ItemAt(Collection* c, int32_t i);
// A one-item collection.
Collection* Single(Item* item);
// The collection of items[0] ... items[n - 1] in that order (each taken over), built balanced
// in one pass: for a listing that arrives in order, instead of one insertion per item.
Collection* CollectionOfItems(Item* const* items, std::size_t n);
// Whether x is a collection (its inequality function is the collection's).
bool IsCollection(Item* x);
// x itself when it is a collection, else Single(x).
Collection* AsCollection(Item* x);
// The items of a, then those of b (and of c); collections or single items.
Collection* Concat(Item* a, Item* b);
Collection* Concat3(Item* a, Item* b, Item* c);
// 1 when item (by identity) is one of c's items. Borrows c; takes over item.
int Contains(Collection* c, Item* item);

// The order of collections: item by item with CompareItems over the shorter length, then
// the shorter first. Returns -1, 0 or +1.
int CompareCollections(Item* a, Item* b);
// 0 exactly when the two have the same count and the same items in order.
int CollectionsUnequal(Item* a, Item* b);

// Hands the caller one user of each field of a non-empty node (taken over) and lets go of it.
void OpenNode(Collection* node, Collection** left, Item** item, Collection** right);

// Calls take(item) for every item of c (taken over) in order, handing over one user of each.
// c is let go of on the way: a node that only c held goes back as soon as its items are
// handed over, so what is built from a consumed collection never stands beside all of it.
template <typename Take>
void ConsumeItems(Collection* c, Take&& take) {
  while (c->count != 0) {
    Collection* left;
    Item* item;
    Collection* right;
    OpenNode(c, &left, &item, &right);
    ConsumeItems(left, take);
    take(item);
    c = right;
  }
  Release(c);
}

// Calls visit(item) for every item of c in order (borrowed items).
template <typename Visit>
void ForEachItem(Collection* c, Visit&& visit) {
  while (c->count != 0) {
    ForEachItem(c->left, visit);
    visit(c->item);
    c = c->right;
  }
}
// The same over a collection a Ref holds.
template <typename Visit>
void ForEachItem(const Ref<Collection>& c, Visit&& visit) {
  ForEachItem(c.get(), visit);
}
inline Item* ItemAt(const Ref<Collection>& c, int32_t i) { return ItemAt(c.get(), i); }
