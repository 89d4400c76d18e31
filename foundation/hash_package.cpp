#include "foundation/hash_package.h"

#include <cstring>

#include "foundation/block_heap.h"
#include "foundation/fatal_error.h"

namespace {

[[noreturn]] int MUnequalI(Item*, Item*) { FatalError("HashItem::MUnequalI()"); }

// The placeholder behind EmptyItem: no content, hash value 0, never entered.
class PlaceholderItem final : public HashItem {
 public:
  PlaceholderItem() { hash = 0; }
};

}  // namespace

HashItem::~HashItem() = default;

UnequalFunction HashItem::MGetUnequalPFI() { return MUnequalI; }

HashPackage::HashPackage() {
  CheckReady(TheHeap());
  CheckReady(TheItemPackage());
  placeholder_ = new PlaceholderItem;
}

HashPackage::~HashPackage() {
  // The placeholder is never entered: disposing of it does not touch the table.
  Release(placeholder_);
  placeholder_ = nullptr;
  if (userCount_ != 0) FatalError("~HashPackage(), user count");
}

void HashPackage::MObligateV() {
  if (userCount_++ == 0) {
    table_ = static_cast<HashItem**>(AllocObject(sizeof(HashItem*) * kChains));
    for (int i = 0; i < kChains; ++i) table_[i] = nullptr;
  }
}

HashItem* HashPackage::MInternUHashItem(HashItem* item, int hashValue) {
  MObligateV();
  int16_t h = int16_t(hashValue & 32767);
  HashItem** head = &table_[h & (kChains - 1)];
  UnequalFunction f = item->MGetUnequalPFI();
  for (HashItem** link = head; *link != nullptr; link = &(*link)->chain) {
    HashItem* candidate = *link;
    if (candidate->hash != h) continue;
    if (candidate->MGetUnequalPFI() != f || f(item, candidate) != 0) continue;
    candidate->MObligateV();
    *link = candidate->chain;  // unlinked here, put back at the head below
    item->MDisposeV();         // the new item had exactly one user, its creator's
    --userCount_;
    item = candidate;
    break;
  }
  item->hash = h;
  item->chain = *head;
  *head = item;
  return item;
}

void HashPackage::MDeleteV(HashItem* item) {
  if (table_ == nullptr || item->hash < 0) FatalError("HashPackage::MDeleteV(), user miscount");
  HashItem** link = &table_[item->hash & (kChains - 1)];
  while (*link != nullptr && *link != item) link = &(*link)->chain;
  if (*link == nullptr) FatalError("HashPackage::MDeleteV(), item not in its chain");
  *link = item->chain;
  item->chain = nullptr;
  item->hash = -1;
  if (--userCount_ > 0) return;
  if (userCount_ < 0) FatalError("HashPackage::MDeleteV(), user miscount");
  FreeBlock(table_);
  table_ = nullptr;
}

HashItem* HashPackage::EmptyItem() { return Obligate(placeholder_); }

uint16_t ByteSum(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint16_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum = uint16_t(sum + p[i]);
  return sum;
}

uint16_t ByteSum(const char* text) { return ByteSum(text, std::strlen(text)); }

uint16_t ByteSumOfValue(uint32_t value) {
  uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                      uint8_t(value >> 24)};
  return ByteSum(bytes, 4);
}

uint16_t ByteSumOfAddress(const void* address) {
  uintptr_t value = reinterpret_cast<uintptr_t>(address);
  uint16_t sum = 0;
  for (std::size_t i = 0; i < sizeof value; ++i) sum = uint16_t(sum + uint8_t(value >> (8 * i)));
  return sum;
}

void UnlinkItem(HashItem* item, HashItem** head) {
  HashItem** link = head;
  while (*link != nullptr && *link != item) link = &(*link)->chain;
  if (*link == nullptr) FatalError("UnlinkItem(), item not in its list");
  *link = item->chain;
  item->chain = nullptr;
}
