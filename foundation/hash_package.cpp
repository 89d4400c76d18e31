#include "foundation/hash_package.h"

#include <cstring>

#include "foundation/block_heap.h"
#include "foundation/fatal_error.h"
#include "platform/farheap/farheap.h"

namespace {

[[noreturn]] int MUnequalI(Item*, Item*) { FatalError("HashItem::MUnequalI()"); }

// The placeholder behind EmptyItem: no content, hash value 0, never entered.
class PlaceholderItem final : public HashItem {
 public:
  PlaceholderItem() { hash = 0; }
};

// A finaliser that spreads every input bit over the whole word (MurmurHash3's).
uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// The spread is the wide hash folded to 16 bits (a value that already fits is kept as it
// is, so makers can compose spreads by adding them); chains are picked by a mix of it.
uint16_t SpreadOf(uint32_t wideHash) { return uint16_t(wideHash ^ (wideHash >> 16)); }

}  // namespace

uint32_t HashPackage::ChainIn(int16_t hash, uint16_t spread, uint32_t chains) {
  if (chains == uint32_t(kChains)) return uint32_t(hash) & (kChains - 1);
  return Mix(uint32_t(spread) << 15 | uint32_t(hash)) & (chains - 1);
}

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
    chainCount_ = kChains;
  }
}

HashItem** HashPackage::ChainCellFor(int hashValue, uint32_t wideHash) const {
  if (table_ == nullptr) return nullptr;
  return &table_[ChainIn(int16_t(hashValue & 32767), SpreadOf(wideHash), chainCount_)];
}

HashItem* HashPackage::MInternUHashItem(HashItem* item, int hashValue) {
  // Without a wider hash the 15-bit value is all there is: its mix still tells apart the
  // values that share a designed chain.
  return MInternUHashItem(item, hashValue, uint32_t(hashValue & 32767));
}

HashItem* HashPackage::MInternUHashItem(HashItem* item, int hashValue, uint32_t wideHash) {
  MObligateV();
  int16_t h = int16_t(hashValue & 32767);
  uint16_t spread = SpreadOf(wideHash);
  HashItem** head = &table_[ChainIn(h, spread, chainCount_)];
  UnequalFunction f = nullptr;  // asked for at the first candidate with the same hash
  for (HashItem** link = head; *link != nullptr; link = &(*link)->chain) {
    HashItem* candidate = *link;
    if (candidate->hash != h || candidate->spread != spread) continue;
    if (f == nullptr) f = item->MGetUnequalPFI();
    if (candidate->MGetUnequalPFI() != f || f(item, candidate) != 0) continue;
    candidate->MObligateV();
    *link = candidate->chain;  // unlinked here, put back at the head below
    item->MDisposeV();         // the new item had exactly one user, its creator's
    --userCount_;
    // Disposing of the new item may have released items it held, and their leaving may
    // have shrunk the table: find the chain again.
    head = &table_[ChainIn(h, spread, chainCount_)];
    candidate->chain = *head;
    *head = candidate;
    return candidate;
  }
  item->hash = h;
  item->spread = spread;
  item->chain = *head;
  *head = item;
  if (++itemCount_ > 2 * chainCount_ && chainCount_ < kMaxChains) Grow();
  return item;
}

// Doubles the table and relinks every item into its chain there. With two items per chain
// on average, the order of recency inside a chain is not worth keeping.
void HashPackage::Grow() { Resize(chainCount_ * 2); }

// Relinks every item into a table of `chains` chains, more than the designed 512.
void HashPackage::Resize(uint32_t chains) {
  auto** grown = static_cast<HashItem**>(farheap::Allocate(sizeof(HashItem*) * chains));
  if (grown == nullptr) return;  // the host is short: longer chains, still correct
  for (uint32_t i = 0; i < chains; ++i) grown[i] = nullptr;
  for (uint32_t i = 0; i < chainCount_; ++i) {
    for (HashItem *item = table_[i], *next; item != nullptr; item = next) {
      next = item->chain;
      HashItem** head = &grown[ChainIn(item->hash, item->spread, chains)];
      item->chain = *head;
      *head = item;
    }
  }
  FreeTable();
  table_ = grown;
  chainCount_ = chains;
}

void HashPackage::FreeTable() {
  if (chainCount_ == uint32_t(kChains)) {
    FreeBlock(table_);
  } else {
    farheap::Release(table_);
  }
  table_ = nullptr;
}

void HashPackage::MDeleteV(HashItem* item) {
  if (table_ == nullptr || item->hash < 0) FatalError("HashPackage::MDeleteV(), user miscount");
  HashItem** link = ChainFor(item);
  while (*link != nullptr && *link != item) link = &(*link)->chain;
  if (*link == nullptr) FatalError("HashPackage::MDeleteV(), item not in its chain");
  *link = item->chain;
  item->chain = nullptr;
  item->hash = -1;
  --itemCount_;
  // A table left sparse by a drained cache halves: its chains would scatter every later
  // intern over memory the items no longer need.
  if (chainCount_ > uint32_t(2 * kChains) && itemCount_ < chainCount_ / 8) Resize(chainCount_ / 2);
  if (--userCount_ > 0) return;
  if (userCount_ < 0) FatalError("HashPackage::MDeleteV(), user miscount");
  FreeTable();
  chainCount_ = kChains;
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
  static_assert(sizeof(uintptr_t) == 8, "the sum adds eight bytes");
  // The eight bytes added in pairs, the pairs in pairs, ...: no lane can reach the next one
  // (at most 8 * 255), so the low 16 bits are the sum byte by byte.
  uint64_t value = reinterpret_cast<uintptr_t>(address);
  uint64_t sum = (value & 0x00FF00FF00FF00FFull) + ((value >> 8) & 0x00FF00FF00FF00FFull);
  sum += sum >> 16;
  sum += sum >> 32;
  return uint16_t(sum);
}

uint32_t WideHashOf(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

uint16_t SpreadShare(const HashItem* item) { return uint16_t(Mix(item->WideHash()) >> 16); }

uint32_t MixWideHash(uint32_t seed, uint32_t part) {
  return Mix(seed ^ (part + 0x9E3779B9u + (seed << 6) + (seed >> 2)));
}

void UnlinkItem(HashItem* item, HashItem** head) {
  HashItem** link = head;
  while (*link != nullptr && *link != item) link = &(*link)->chain;
  if (*link == nullptr) FatalError("UnlinkItem(), item not in its list");
  *link = item->chain;
  item->chain = nullptr;
}
