// Collections: weight-balanced, path-copying trees of items, hash-consed where possible.
//
// Balance reads the weight of a side as its count + 1: a node is rebuilt when one side's
// weight exceeds twice the other's. (With bare counts every two-item node would count as
// unbalanced.) Rebuilding is one single or double rotation, followed by a rebalance of the
// rebuilt parts only in the rare cases where one rotation does not bring the node within the
// bound; so every node of every collection keeps its sides within a factor of two.
#include "foundation/collection.h"

#include <ostream>
#include <vector>

#include "foundation/cursor.h"
#include "foundation/fatal_error.h"
#include "foundation/list_format.h"
#include "foundation/lru_heap.h"
#include "foundation/memo.h"
#include "foundation/tool.h"

// Hands the caller one user of each field of a node it holds one user of, and lets go of
// the node. A node nobody else holds gives its fields up directly.
void OpenNode(Collection* node, Collection** left, Item** item, Collection** right) {
  *left = node->left;
  *item = node->item;
  *right = node->right;
  if (node->users == 0 && !node->IsEntered()) {
    node->left = nullptr;
    node->item = nullptr;
    node->right = nullptr;
  } else {
    (*left)->MObligateV();
    (*item)->MObligateV();
    (*right)->MObligateV();
  }
  node->MReleaseV();
}

namespace {

// The shared empty collection: count 0, hash value 0, its fields pointing at itself. It is
// never entered, so it never leaves the hash package, and it holds no users of itself.
class EmptyCollectionNode final : public Collection {
 public:
  EmptyCollectionNode() {
    hash = 0;
    item = this;
    left = this;
    right = this;
  }
  ~EmptyCollectionNode() override {
    // The self-links are not users; hash -2 keeps the base destructor out of the package.
    item = nullptr;
    left = nullptr;
    right = nullptr;
    hash = -2;
  }
  void MDisposeV() override { delete this; }
};

int64_t Weight(const Collection* c) { return int64_t(c->count) + 1; }

bool TooHeavy(const Collection* heavy, const Collection* light) {
  return Weight(heavy) > 2 * Weight(light);
}

void Open(Collection* node, Collection** left, Item** item, Collection** right) {
  OpenNode(node, left, item, right);
}

// A node whose sides are within bounds: entered where possible.
Collection* Enter(Collection* node) {
  if (node->IsEntered() || !node->left->IsEntered() || !node->right->IsEntered()) return node;
  HashItem* item = AsHashItem(node->item);
  if (!item->IsEntered()) return node;
  // Equal sequences are one item whatever the shape of their trees: the spread sums the
  // items' shares as the hash value sums their hash values.
  uint32_t wide = uint16_t(node->left->spread + SpreadShare(item) + node->right->spread);
  return MInternUHashItem(node, int(node->left->hash) + item->hash + node->right->hash, wide);
}

bool Unbalanced(const Collection* node) {
  return TooHeavy(node->right, node->left) || TooHeavy(node->left, node->right);
}

// A node built by a rotation: balanced in turn, because with a factor of two one rotation
// can leave it out of bounds (it is smaller than the node being rotated, so this ends).
Collection* Part(Collection* left, Item* item, Collection* right) {
  return Balance(MakeNode(left, item, right));
}

// One single or double rotation of an unbalanced node towards its lighter side.
Collection* Rotate(Collection* node) {
  bool rightHeavy = TooHeavy(node->right, node->left);
  Collection *a, *b;
  Item* x;
  Open(node, &a, &x, &b);
  if (rightHeavy) {
    // node = (a x b), b = (b1 y b2)
    bool single = b->right->count >= b->left->count;
    Collection *b1, *b2;
    Item* y;
    Open(b, &b1, &y, &b2);
    if (single) return MakeNode(Part(a, x, b1), y, b2);  // ((a x b1) y b2)
    Collection *c1, *c2;
    Item* z;
    Open(b1, &c1, &z, &c2);  // b1 = (c1 z c2)
    return MakeNode(Part(a, x, c1), z, Part(c2, y, b2));  // ((a x c1) z (c2 y b2))
  }
  // node = (a x b), a = (a1 y a2): the mirror image
  bool single = a->left->count >= a->right->count;
  Collection *a1, *a2;
  Item* y;
  Open(a, &a1, &y, &a2);
  if (single) return MakeNode(a1, y, Part(a2, x, b));  // (a1 y (a2 x b))
  Collection *c1, *c2;
  Item* z;
  Open(a2, &c1, &z, &c2);  // a2 = (c1 z c2)
  return MakeNode(Part(a1, y, c1), z, Part(c2, x, b));  // ((a1 y c1) z (c2 x b))
}

// In-order walk over the items of a collection, one at a time.
class Walker {
 public:
  explicit Walker(Collection* c) { Descend(c); }
  Item* Next() {
    if (stack_.empty()) return nullptr;
    Collection* node = stack_.back();
    stack_.pop_back();
    Descend(node->right);
    return node->item;
  }

 private:
  void Descend(Collection* c) {
    for (; c->count != 0; c = c->left) stack_.push_back(c);
  }
  std::vector<Collection*> stack_;
};

// The deepest path whose chains are fetched ahead (a weight-balanced tree of 2^31 items is
// less than 54 nodes deep).
constexpr int kFetchedLevels = 64;

// Fetches ahead the hash chains an edit at position i of c will visit. Each new node of the
// path holds the items of the subtree it replaces with one item more (an insertion at i) or
// less (the removal of the item at i), and an entered collection's hash value and spread are
// sums over its items, so every new node's chain is known before the path is built. When
// the caller hands over c's only user, the old path's nodes that nobody else holds go while
// the path is rebuilt: their chains are wanted too, first (they go on the way down, the new
// nodes are entered on the way back up). Asking for all the chains' cells first, then for
// their items, lets these reads overlap instead of each intern or delete waiting for its own
// in turn. Only a hint: a wrong guess costs a fetch, never a result.
void FetchPathChains(Collection* c, int32_t i, const HashItem* item, bool removing) {
  if (!item->IsEntered() || !c->IsEntered()) return;
  const HashPackage& package = TheHashPackage();
  const int share = SpreadShare(item);
  HashItem** going[kFetchedLevels];
  HashItem** built[kFetchedLevels];
  int levels = 0, gone = 0;
  bool goes = c->users == 0;
  for (Collection* node = c; node->count != 0 && node->IsEntered() && levels < kFetchedLevels;) {
    int hash = removing ? node->hash - item->hash : node->hash + item->hash;
    int spread = removing ? node->spread - share : node->spread + share;
    built[levels++] = package.ChainCellFor(hash, uint16_t(spread));
    goes = goes && node->users == 0;
    if (goes) going[gone++] = package.ChainCellOf(node);
    // The same descent as InsertAt's and RemoveAt's.
    int32_t l = node->left->count;
    if (node->count <= (removing ? 2 : 1)) break;
    if (i < l || (!removing && i == l)) {
      node = node->left;
    } else if (i > l) {
      i -= l + 1;
      node = node->right;
    } else {
      i = 0;  // a removal at the node: the right side's first item takes its place
      node = node->right;
    }
  }
  // In the order they are wanted: the going nodes from the top, the new ones from the bottom.
  HashItem** cells[2 * kFetchedLevels];
  HashItem* items[2 * kFetchedLevels];
  int n = 0;
  for (int k = 0; k < gone; ++k) cells[n++] = going[k];
  for (int k = levels - 1; k >= 0; --k) cells[n++] = built[k];
  for (int k = 0; k < n; ++k) HashPackage::FetchCell(cells[k]);
  for (int k = 0; k < n; ++k) items[k] = HashPackage::FetchHead(cells[k]);
  for (int k = 0; k < n; ++k) items[k] = HashPackage::FetchNext(items[k]);
  for (int k = 0; k < n; ++k) HashPackage::FetchNext(items[k]);
}

Collection* InsertInto(Item* item, Collection* c, int32_t i) {
  if (c->count == 0) return MakeNodeEntered(c, item, EmptyCollection());
  if (c->count == 1) {
    if (i > 0) return MakeNodeEntered(c, item, EmptyCollection());
    return MakeNodeEntered(EmptyCollection(), item, c);
  }
  int32_t l = c->left->count;
  Collection *left, *right;
  Item* own;
  Open(c, &left, &own, &right);
  if (i > l) return Balance(MakeNode(left, own, InsertInto(item, right, i - l - 1)));
  return Balance(MakeNode(InsertInto(item, left, i), own, right));
}

Collection* RemoveFrom(Collection* c, int32_t i) {
  if (c->count == 1) {
    Release(c);
    return EmptyCollection();
  }
  int32_t l = c->left->count;
  Collection *left, *right;
  Item* own;
  Open(c, &left, &own, &right);
  if (left->count + right->count == 1) {
    if (i == l) {
      // The node's own item goes: what is left is the non-empty child.
      Release(own);
      if (left->count == 0) {
        Release(left);
        return right;
      }
      Release(right);
      return left;
    }
    Release(left);
    Release(right);
    return Single(own);
  }
  if (i < l) return Balance(MakeNode(RemoveFrom(left, i), own, right));
  if (i > l) return Balance(MakeNode(left, own, RemoveFrom(right, i - l - 1)));
  // The node's own item goes; the first item of the right side takes its place.
  Release(own);
  if (right->count == 0) {
    Release(right);
    return left;
  }
  Item* next = Obligate(ItemAt(right, 0));
  return Balance(MakeNode(left, next, RemoveFrom(right, 0)));
}

}  // namespace

Collection::~Collection() {
  if (hash >= 0) MDeleteV(this);
  Release(item);
  Release(left);
  Release(right);
}

void Collection::MDisposeV() {
  if (hash >= 0) MDeleteV(this);
  Item* oldItem = item;
  Collection* oldLeft = left;
  Collection* oldRight = right;
  item = nullptr;
  left = nullptr;
  right = nullptr;
  count = 0;
  // The fields are cleared before they are released, so the pool's flush (which destroys
  // the waiting nodes) never releases anything twice.
  Release(oldItem);
  Release(oldLeft);
  Release(oldRight);
  TheCollectionPackage().nodePool.GiveBack(this);
}

UnequalFunction Collection::MGetUnequalPFI() { return CollectionsUnequal; }
CompareFunction Collection::MGetComparePFI() { return CompareCollections; }

HashItem* Collection::MCopyUHashItem() {
  if (count == 0) return Obligate(this);
  Item* itemCopy = item->MCopyUHashItem();
  auto* leftCopy = static_cast<Collection*>(left->MCopyUHashItem());
  auto* rightCopy = static_cast<Collection*>(right->MCopyUHashItem());
  return MakeNode(leftCopy, itemCopy, rightCopy);
}

Item* Collection::MReplaceUItem(Item* old, Item* replacement, Tool* tool) {
  if (tool == nullptr) tool = &TheInsertionOrderTool();
  CollectionCursor cursor(Obligate(this), Obligate(tool));
  if (tool->MKeepsOrderI() == 0) {
    // Without an order old cannot be searched for: put the cursor on it by identity, so
    // the replacement takes its place.
    while (cursor.Forward(1) == 1 && cursor.Current() != old) {
    }
  }
  cursor.Edit(old, replacement, 1);
  return cursor.Result();
}

void Collection::MOutToV(std::ostream& stream) {
  // The default list format: "(" items separated by ", " ")", each by the plain tool.
  Tool* format = MakeListFormat(nullptr, nullptr, nullptr, nullptr, 0);
  WriteItem(format, this, stream);
  Release(format);
}

CollectionPackage::CollectionPackage() {
  CheckReady(TheHashPackage());
  CheckReady(TheMemoPackage());
  empty = new EmptyCollectionNode;
  TheGlobalPlainTool().MObligateV();
  TheInsertionOrderTool().MObligateV();
  plainTool = PlainTool();
}

CollectionPackage::~CollectionPackage() {
  // Cached entries may hold collections: let them go while the pool is still here.
  while (TheLRUHeap().MDropI() != 0) {
  }
  Release(plainTool);
  plainTool = nullptr;
  // The global tools are static objects: this gives back our user, it never disposes them.
  TheInsertionOrderTool().MReleaseV();
  TheGlobalPlainTool().MReleaseV();
  Release(empty);
  empty = nullptr;
}

Collection* EmptyCollection() { return Obligate(TheCollectionPackage().empty); }

Collection* MakeNode(Collection* left, Item* item, Collection* right) {
  HashItem* recycled = TheCollectionPackage().nodePool.Take();
  Collection* node = recycled != nullptr ? static_cast<Collection*>(recycled) : new Collection;
  node->left = left;
  node->item = item;
  node->right = right;
  node->count = left->count + right->count + 1;
  return node;
}

Collection* MakeNodeEntered(Collection* left, Item* item, Collection* right) {
  return Enter(MakeNode(left, item, right));
}

Collection* Balance(Collection* node) {
  if (!Unbalanced(node)) return Enter(node);
  return Enter(Rotate(node));
}

Collection* InsertAt(Item* item, Collection* c, int32_t i) {
  FetchPathChains(c, i, AsHashItem(item), false);
  return InsertInto(item, c, i);
}

Collection* RemoveAt(Collection* c, int32_t i) {
  if (i < 0 || i >= c->count) FatalError("RemoveAt(), position out of range");
  FetchPathChains(c, i, AsHashItem(ItemAt(c, i)), true);
  return RemoveFrom(c, i);
}

void ReleaseCollection(Collection* c) {
  if (c->count != 0 && c->users == 0 && c->IsEntered()) {
    // The nodes that go: c and, under it, every node that only a going node holds.
    const HashPackage& package = TheHashPackage();
    HashItem** cells[kFetchedLevels];
    Collection* pending[kFetchedLevels];
    int found = 0, waiting = 0;
    pending[waiting++] = c;
    while (waiting > 0 && found < kFetchedLevels) {
      Collection* node = pending[--waiting];
      cells[found++] = package.ChainCellOf(node);
      for (Collection* child : {node->left, node->right}) {
        // (The empty collection counts as entered, but it never leaves the package.)
        if (child->count != 0 && child->users == 0 && child->IsEntered() &&
            waiting < kFetchedLevels) {
          pending[waiting++] = child;
        }
      }
    }
    for (int k = 0; k < found; ++k) HashPackage::FetchCell(cells[k]);
    for (int k = 0; k < found; ++k) HashPackage::FetchHead(cells[k]);
  }
  Release(c);
}

Item* ItemAt(Collection* c, int32_t i) {
  if (i < 0 || i >= c->count) FatalError("ItemAt(), position out of range");
  for (;;) {
    int32_t l = c->left->count;
    if (i == l) return c->item;
    if (i < l) {
      c = c->left;
    } else {
      i -= l + 1;
      c = c->right;
    }
  }
}

Collection* CollectionOfItems(Item* const* items, std::size_t n) {
  if (n == 0) return EmptyCollection();
  // Halves that differ by at most one item are within the weight bound at every node.
  std::size_t middle = n / 2;
  Collection* left = CollectionOfItems(items, middle);
  Collection* right = CollectionOfItems(items + middle + 1, n - middle - 1);
  return MakeNodeEntered(left, items[middle], right);
}

Collection* Single(Item* item) { return MakeNodeEntered(EmptyCollection(), item, EmptyCollection()); }

bool IsCollection(Item* x) {
  return dynamic_cast<Collection*>(x) != nullptr && x->MGetUnequalPFI() == CollectionsUnequal;
}

Collection* AsCollection(Item* x) {
  if (IsCollection(x)) return static_cast<Collection*>(x);
  return Single(x);
}

Collection* Concat(Item* a, Item* b) {
  Collection* first = AsCollection(a);
  Collection* second = AsCollection(b);
  if (first->count == 0) {
    Release(first);
    return second;
  }
  if (second->count == 0) {
    Release(second);
    return first;
  }
  CollectionCursor cursor(second, Obligate(&TheInsertionOrderTool()));
  cursor.InsertAll(first);
  return cursor.Result();
}

Collection* Concat3(Item* a, Item* b, Item* c) { return Concat(a, Concat(b, c)); }

int Contains(Collection* c, Item* item) {
  int found = 0;
  Walker walk(c);
  for (Item* x = walk.Next(); x != nullptr; x = walk.Next()) {
    if (x == item) {
      found = 1;
      break;
    }
  }
  Release(item);
  return found;
}

int CompareCollections(Item* a, Item* b) {
  auto* ca = static_cast<Collection*>(a);
  auto* cb = static_cast<Collection*>(b);
  if (ca == cb) return 0;
  Walker wa(ca), wb(cb);
  for (int32_t n = ca->count < cb->count ? ca->count : cb->count; n > 0; --n) {
    int c = CompareItems(wa.Next(), wb.Next());
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return ca->count < cb->count ? -1 : (ca->count > cb->count ? 1 : 0);
}

int CollectionsUnequal(Item* a, Item* b) {
  auto* ca = static_cast<Collection*>(a);
  auto* cb = static_cast<Collection*>(b);
  if (ca->count != cb->count) return 1;
  // The common case when a rebuilt node meets its twin: the same parts.
  if (ca->item == cb->item && ca->left == cb->left && ca->right == cb->right) return 0;
  return CompareCollections(a, b) != 0;
}
