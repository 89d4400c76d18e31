// Hash-consing: one shared object for equal values.
//
// HashItem is the base of every concrete item class. A newly built item is offered to the
// global HashPackage (MInternUHashItem), which either enters it or disposes of it and hands
// back the equal item it already holds, with one more user. Equality is the class's
// inequality function (MGetUnequalPFI); items whose classes use different functions are
// never compared. The package keeps 512 chains with move-to-front, compares the stored
// 15-bit hash value before any inequality function, and holds no user of what it contains:
// an entered item leaves the table only when its own destructor (or recycling MDisposeV)
// calls MDeleteV.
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

  int16_t hash = -2;
  HashItem* chain = nullptr;  // next item in the same chain (or private list)
};

class HashPackage : public Package {
 public:
  static constexpr int kChains = 512;

  HashPackage();   // needs the heap and the item layer's package
  ~HashPackage();  // "~HashPackage(), user count" when items are still entered

  // Enters `item` or finds its equal; the caller's user of item is consumed either way and
  // the result carries one user for the caller.
  HashItem* MInternUHashItem(HashItem* item, int hashValue);
  // Removes an entered item (hash >= 0) from its chain; hash becomes -1.
  void MDeleteV(HashItem* item);
  // Adds an entered item: the table exists while at least one is entered.
  void MObligateV();

  // The shared "nothing" value, with one more user; recognised by identity.
  HashItem* EmptyItem();
  HashItem* Placeholder() const { return placeholder_; }

  int32_t UserCount() const { return userCount_; }
  bool HasTable() const { return table_ != nullptr; }
  // The chain an item entered with this hash value lands in (for tests).
  static int ChainOf(int hashValue) { return (hashValue & 32767) & (kChains - 1); }
  HashItem* ChainHead(int chain) const { return table_ ? table_[chain] : nullptr; }

 private:
  HashItem* placeholder_ = nullptr;
  int32_t userCount_ = 0;
  HashItem** table_ = nullptr;
};

// The program's hash package (built after the heap and the item layer's package).
inline HashPackage& TheHashPackage() { return GlobalSlot<HashPackage>::Get(); }
inline Package& TheItemPackage() { return GlobalSlot<Package, 3>::Get(); }

template <typename T>
T* MInternUHashItem(T* item, int hashValue) {
  return static_cast<T*>(TheHashPackage().MInternUHashItem(item, hashValue));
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

// Removes item from a singly linked list chained through `chain`, starting at *head.
void UnlinkItem(HashItem* item, HashItem** head);
