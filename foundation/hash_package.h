// Hash-consing: one shared object for equal values.
//
// HashItem is the base of every concrete item class. A newly built item is offered to the
// global HashPackage (MInternUHashItem), which either enters it or disposes of it and hands
// back the equal item it already holds, with one more user. Equality is the class's
// inequality function (MGetUnequalPFI); items whose classes use different functions are
// never compared. The package keeps chains with move-to-front, compares the stored hash
// before any inequality function, and holds no user of what it contains: an entered item
// leaves the table only when its own destructor (or recycling MDisposeV) calls MDeleteV.
//
// The table starts with 512 chains, where an item's chain is its 15-bit hash value modulo
// 512. Every intern and delete walks one chain, so the table grows with what it holds: when
// there are more than two items per chain it doubles and relinks every item (no allocation
// per item). A grown table picks chains by a mix of the 15-bit value and the item's
// `spread`, 16 bits of a wider hash the maker supplies (the byte sums behind most 15-bit
// values crowd into a few hundred values, too few for a large table). Makers that have only
// the 15-bit value get a spread made from it. The table halves again when fewer than one
// item in eight chains is left (a drained cache), down to 1024 chains, and goes back to 512
// chains when the last item leaves.
//
// `hash`: -2 never entered (new or copied), 0..32767 entered with that value, -1 removed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/global_slot.h"
#include "foundation/item.h"
#include "foundation/package.h"

class HashItem : public Item {
 public:
  HashItem() = default;
  ~HashItem() override;
  UnequalFunction MGetUnequalPFI() override;  // "HashItem::MUnequalI()" when called

  bool IsEntered() const { return hash >= 0; }
  // Copying content into another item: the target is not entered (hash -2); its user count
  // stays its own.
  void CopyHashPartTo(HashItem& target) const { target.hash = -2; }

  // The full hash for composing the hash of an item made of others: the 15-bit value
  // and the spread.
  // An item that is not entered gives its hash field alone, as its 15-bit value would.
  uint32_t WideHash() const {
    return hash < 0 ? uint32_t(int32_t(hash)) : uint32_t(spread) << 15 | uint32_t(hash);
  }

  int16_t hash = -2;
  uint16_t spread = 0;  // the wider hash's further bits: which half of a split chain
  HashItem* chain = nullptr;  // next item in the same chain (or private list)
};

// Every item is a HashItem (Item can be built only as one).
inline HashItem* AsHashItem(Item* item) { return static_cast<HashItem*>(item); }

class HashPackage : public Package {
 public:
  static constexpr int kChains = 512;

  HashPackage();   // needs the heap and the item layer's package
  ~HashPackage();  // "~HashPackage(), user count" when items are still entered

  // Enters `item` or finds its equal; the caller's user of item is consumed either way and
  // the result carries one user for the caller.
  HashItem* MInternUHashItem(HashItem* item, int hashValue);
  // The same with a wider hash of the content (any 32 bits that equal items share; the
  // item's spread is their 16-bit fold): it keeps the chains short in a large table.
  HashItem* MInternUHashItem(HashItem* item, int hashValue, uint32_t wideHash);
  // Removes an entered item (hash >= 0) from its chain; hash becomes -1.
  void MDeleteV(HashItem* item);
  // Adds an entered item: the table exists while at least one is entered.
  void MObligateV();

  // The chain an item interned with this hash value and wide hash would be looked up in,
  // without touching it: null while there is no table.
  HashItem** ChainCellFor(int hashValue, uint32_t wideHash) const;
  // The cell of the chain an entered item is in (null for an item not entered).
  HashItem** ChainCellOf(const HashItem* item) const {
    return table_ != nullptr && item->hash >= 0 ? &table_[ChainOfItem(item)] : nullptr;
  }
  // Asks the memory for a chain's cell ahead of an intern or a delete, so that the walks of
  // several chains an operation will visit overlap instead of each waiting in turn.
  static void FetchCell(HashItem** cell) {
    if (cell != nullptr) __builtin_prefetch(cell);
  }
  // Asks for the first item of a chain whose cell was fetched before (the cell is read);
  // returns it.
  static HashItem* FetchHead(HashItem** cell) {
    HashItem* head = cell != nullptr ? *cell : nullptr;
    if (head != nullptr) __builtin_prefetch(head);
    return head;
  }
  // Asks for the item after one fetched before; returns it.
  static HashItem* FetchNext(HashItem* item) {
    HashItem* next = item != nullptr ? item->chain : nullptr;
    if (next != nullptr) __builtin_prefetch(next);
    return next;
  }

  // The shared "nothing" value, with one more user; recognised by identity.
  HashItem* EmptyItem();
  HashItem* Placeholder() const { return placeholder_; }

  int32_t UserCount() const { return userCount_; }
  bool HasTable() const { return table_ != nullptr; }
  // The chain an item entered with this hash value lands in while the table has its first
  // 512 chains (for tests).
  static int ChainOf(int hashValue) { return (hashValue & 32767) & (kChains - 1); }
  HashItem* ChainHead(int chain) const { return table_ ? table_[chain] : nullptr; }
  // The chains the table has now, and the items in it (for tests and benchmarks).
  uint32_t ChainCount() const { return table_ ? chainCount_ : 0; }
  uint32_t ItemCount() const { return itemCount_; }
  // The chain an entered item is in with the table as it is.
  uint32_t ChainOfItem(const HashItem* item) const {
    return ChainIn(item->hash, item->spread, chainCount_);
  }

 private:
  // Up to 16M chains (a table of 128 MiB, for tens of millions of items).
  static constexpr uint32_t kMaxChains = uint32_t(1) << 24;

  static uint32_t ChainIn(int16_t hash, uint16_t spread, uint32_t chains);
  HashItem** ChainFor(const HashItem* item) {
    return &table_[ChainIn(item->hash, item->spread, chainCount_)];
  }
  void Grow();
  void Resize(uint32_t chains);
  void FreeTable();

  HashItem* placeholder_ = nullptr;
  int32_t userCount_ = 0;
  HashItem** table_ = nullptr;
  uint32_t chainCount_ = kChains;
  uint32_t itemCount_ = 0;  // items in the table
};

// The program's hash package (built after the heap and the item layer's package).
inline HashPackage& TheHashPackage() { return GlobalSlot<HashPackage>::Get(); }
inline Package& TheItemPackage() { return GlobalSlot<Package, 3>::Get(); }

template <typename T>
T* MInternUHashItem(T* item, int hashValue) {
  return static_cast<T*>(TheHashPackage().MInternUHashItem(item, hashValue));
}
template <typename T>
T* MInternUHashItem(T* item, int hashValue, uint32_t wideHash) {
  return static_cast<T*>(TheHashPackage().MInternUHashItem(item, hashValue, wideHash));
}
inline void MDeleteV(HashItem* item) { TheHashPackage().MDeleteV(item); }
inline HashItem* EmptyItem() { return TheHashPackage().EmptyItem(); }
inline bool IsEmptyItem(const Item* item) { return item == TheHashPackage().Placeholder(); }

// The 16-bit sum of n unsigned bytes; of a zero-terminated string; of a value's bytes in
// memory order (low byte first).
uint16_t ByteSum(const void* bytes, std::size_t n);
uint16_t ByteSum(const char* text);
uint16_t ByteSumOfValue(uint32_t value);
uint16_t ByteSumOfAddress(const void* address);

// A 32-bit hash of n bytes (FNV-1a), for the wide hash of a text.
uint32_t WideHashOf(const void* bytes, std::size_t n);
// Mixes the wide hashes of an item's parts, in order, into one.
uint32_t MixWideHash(uint32_t seed, uint32_t part);
// An item's share of the wide hash of a whole that sums its parts' shares in 16 bits (a
// value below 65536 is kept as the spread as it is), so that the whole's hash does not
// depend on how its parts are grouped.
uint16_t SpreadShare(const HashItem* item);

// Removes item from a singly linked list chained through `chain`, starting at *head.
void UnlinkItem(HashItem* item, HashItem** head);
