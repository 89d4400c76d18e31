// Cursors: positions, bisection search and edits that build new collections.
//
// An edit either happens completely or not at all. A lone insertion or removal makes every
// check before it changes anything; a replacement keeps the collection it started from
// until it has succeeded, so a failed insertion after the removal puts the old collection,
// position and count back.
#include "foundation/cursor.h"

#include "foundation/collection.h"
#include "foundation/fatal_error.h"
#include "foundation/tool.h"

Cursor::~Cursor() { Release(baseTool_); }

void Cursor::Reset(int direction) { position_ = direction < 0 ? count_ : -1; }

int32_t Cursor::Forward(int32_t n) {
  if (n <= 0) return 0;
  int32_t room = count_ - position_;
  int32_t d = n < room ? n : room;
  position_ += d;
  return d;
}

int32_t Cursor::Back(int32_t n) {
  if (n <= 0) return 0;
  int32_t room = position_ + 1;
  int32_t d = n < room ? n : room;
  position_ -= d;
  return d;
}

int Cursor::Insert(Item* item, int direction) { return Edit(nullptr, item, direction); }

int Cursor::Edit(Item*, Item*, int) { UndefinedVirtual(); }

Collection* Cursor::Result() { UndefinedVirtual(); }

Tool* Cursor::Tool() { return baseTool_; }

void Cursor::SetTool(::Tool* tool) {
  ::Tool* old = baseTool_;
  baseTool_ = tool;
  Release(old);
}

Item* Cursor::Search(Item*, CompareFunction, int) { UndefinedVirtual(); }

int32_t Cursor::Move(int32_t n) {
  if (n > 0) return Forward(n);
  if (n < 0) return -Back(-n);
  return 0;
}

Item* Cursor::Find(Item* key, int direction) {
  return Search(key, Tool()->MGetOrderPFI(), direction);
}

Item* Cursor::Lookup(Item* key, int direction) {
  return Search(key, Tool()->MGetSearchPFI(), direction);
}

int Cursor::RemoveCurrent(int direction) {
  Item* current = Current();
  if (current == nullptr) return 0;
  return Edit(current, nullptr, direction);
}

void Cursor::InsertAll(Collection* collection) {
  ForEachItem(collection, [&](Item* item) { Insert(Obligate(item), 1); });
  Release(collection);
}

void Cursor::CopyBaseTo(Cursor& target) const {
  target.position_ = position_;
  target.count_ = count_;
  target.SetTool(Obligate(baseTool_));
}

CollectionCursor::CollectionCursor(Collection* collection, ::Tool* tool)
    : collection_(collection), tool_(tool) {
  count_ = collection->count;
  if (tool_ == nullptr) {
    tool_ = collection->IsEntered() ? PlainTool() : Obligate(&TheGlobalPlainTool());
  }
}

CollectionCursor::~CollectionCursor() {
  Release(collection_);
  Release(tool_);
}

void CollectionCursor::Reset(int direction) {
  Cursor::Reset(direction);
  current_ = nullptr;
}

Item* CollectionCursor::Current() {
  if (position_ < 0 || position_ >= count_) return nullptr;
  if (current_ == nullptr) current_ = ItemAt(collection_, position_);
  return current_;
}

int32_t CollectionCursor::Forward(int32_t n) {
  current_ = nullptr;
  return Cursor::Forward(n);
}

int32_t CollectionCursor::Back(int32_t n) {
  current_ = nullptr;
  return Cursor::Back(n);
}

Collection* CollectionCursor::Result() { return Obligate(collection_); }

Cursor* CollectionCursor::Clone() {
  auto* copy = new CollectionCursor(Obligate(collection_), Obligate(tool_));
  CopyBaseTo(*copy);
  copy->current_ = current_;
  return copy;
}

Item* CollectionCursor::Search(Item* key, CompareFunction compare, int direction) {
  // The usual comparison, CompareItems, with the key's half of its work done once.
  CompareFunction keyOrder = compare == CompareFunction(CompareItems) ? key->MGetComparePFI() : nullptr;
  Collection* node = collection_;
  int32_t before = 0;  // items left of the current subtree
  Item* found = nullptr;
  int32_t foundAt = 0;
  while (node->count != 0) {
    Item* item = node->item;
    // The next node is one of the two children: fetch both while the item is compared.
    __builtin_prefetch(node->left);
    __builtin_prefetch(node->right);
    int f;
    if (keyOrder == nullptr) {
      f = compare(key, item);
    } else if (item == key) {
      f = 0;
    } else {
      CompareFunction itemOrder = item->MGetComparePFI();
      f = itemOrder == keyOrder ? keyOrder(key, item) : CompareItems(key, item);
    }
    // A node's left count is its count less the right side's: the right child is the one
    // visited next when going right, so no node off the path is touched.
    if (f == 0) {
      found = item;
      foundAt = before + node->count - node->right->count - 1;
    }
    // Going on to the left after a match leaves the leftmost equal item remembered.
    if (f > 0) {
      before += node->count - node->right->count;
      node = node->right;
    } else {
      node = node->left;
    }
  }
  // `before` is now the insertion point.
  if (found != nullptr) {
    position_ = foundAt;
  } else {
    position_ = direction > 0 ? before - 1 : before;
  }
  current_ = found;
  return found;
}

void CollectionCursor::Restore(Collection* saved, int32_t position, int32_t count) {
  if (saved != nullptr) {
    Collection* edited = collection_;
    collection_ = saved;
    Release(edited);
  }
  position_ = position;
  count_ = count;
  current_ = nullptr;
}

int CollectionCursor::Edit(Item* old, Item* replacement, int direction) {
  // Only a replacement can fail after the removal: then the old collection is kept until
  // the edit has succeeded. Otherwise every check comes before the collection changes, and
  // the edit hands the collection's own user over, so the nodes it replaces go while the
  // new ones are built (and their blocks are reused at once).
  Collection* saved = old != nullptr && replacement != nullptr ? Obligate(collection_) : nullptr;
  int32_t savedPosition = position_;
  int32_t savedCount = count_;
  auto fail = [&] {
    Release(replacement);
    Restore(saved, savedPosition, savedCount);
    return 0;
  };
  bool keepsOrder = tool_->MKeepsOrderI() != 0;

  Item* removed = nullptr;
  if (old != nullptr) {
    if (old == Current()) {
      removed = old;
    } else if (keepsOrder) {
      removed = Find(old, 1);
    }
    if (removed == nullptr) return fail();
    if (replacement == removed) {
      // An item put back in its own place (a merge that only counted into it): the
      // collection stays as it is, and the user handed over with it is let go.
      Release(replacement);
      Release(saved);
      current_ = removed;
      return 1;
    }
    collection_ = RemoveAt(collection_, position_);
    count_ -= 1;
    if (direction > 0) position_ -= 1;
    current_ = nullptr;
  }

  if (replacement != nullptr) {
    // Under an order the new item goes to its sorted place, and never beside an equal one.
    // A replacement that sorts with the item it replaces takes that item's place. (saved
    // still holds the removed item.)
    bool lookUp = keepsOrder &&
                  (removed == nullptr || tool_->MGetOrderPFI()(replacement, removed) != 0);
    if (lookUp && Find(replacement, direction) != nullptr) return fail();
    int32_t at;
    if (direction < 1) {
      if (position_ < 0) position_ = 0;
      at = position_;
    } else {
      at = position_ + 1;
      if (position_ < count_) position_ += 1;
    }
    if (at > count_) at = count_;
    collection_ = InsertAt(replacement, collection_, at);
    count_ += 1;
    current_ = replacement;
  }
  if (saved != nullptr) ReleaseCollection(saved);
  return 1;
}
