// The memo cache: entries keyed by tag and argument identity, recycled through pools.
#include "foundation/memo.h"

#include "foundation/fatal_error.h"
#include "foundation/hash_package.h"
#include "foundation/lru_heap.h"

namespace {

// Every item is a HashItem: its hash value, when entered, is the argument's share of the
// key's hash; otherwise its address stands for it.
uint16_t ArgumentHash(Item* argument) {
  const auto* item = static_cast<const HashItem*>(argument);
  if (item != nullptr && item->hash >= 0) return uint16_t(item->hash);
  return ByteSumOfAddress(argument);
}

// Entries are equal when their tag and arguments are the same objects: their addresses
// are the wide hash. Each address is multiplied by a constant of its place, the products
// summed and the sum mixed once (a multiply and two shifts per entry instead of a mix per
// argument).
uint64_t AddressTerm(const void* address, uint64_t factor) {
  return uint64_t(reinterpret_cast<uintptr_t>(address)) * factor;
}

uint32_t WideHashOfAddresses(uint64_t sum) {
  sum ^= sum >> 31;
  sum *= 0xBF58476D1CE4E5B9ull;
  sum ^= sum >> 29;
  return uint32_t(sum >> 32) ^ uint32_t(sum);
}

constexpr uint64_t kTagFactor = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kArgumentFactors[3] = {0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                          0xD6E8FEB86659FD93ull};

int UnequalMemo1(Item* a, Item* b) {
  auto* x = static_cast<MemoEntry1*>(a);
  auto* y = static_cast<MemoEntry1*>(b);
  return x->tag != y->tag || x->a1 != y->a1;
}

int UnequalMemo2(Item* a, Item* b) {
  auto* x = static_cast<MemoEntry2*>(a);
  auto* y = static_cast<MemoEntry2*>(b);
  return x->tag != y->tag || x->a1 != y->a1 || x->a2 != y->a2;
}

int UnequalMemo3(Item* a, Item* b) {
  auto* x = static_cast<MemoEntry3*>(a);
  auto* y = static_cast<MemoEntry3*>(b);
  return x->tag != y->tag || x->a1 != y->a1 || x->a2 != y->a2 || x->a3 != y->a3;
}

// A recycled object from the class's pool, or a new one; either way it counts as live.
template <typename Entry>
Entry* TakeEntry(RecyclePool& pool) {
  HashItem* recycled = pool.Take();
  return recycled != nullptr ? static_cast<Entry*>(recycled) : new Entry;
}

}  // namespace

// ---- MemoEntry ----

MemoEntry::~MemoEntry() {
  LeaveHashPackage();
  Release(result);
  result = nullptr;
}

void MemoEntry::LeaveHashPackage() {
  if (hash >= 0) MDeleteV(this);
}

void MemoEntry::MDisposeV() {
  // The LRU heap holds a user of every entry it contains: this would be a miscount, and the
  // recycled object would stay linked into the tree.
  if (position != 0) FatalError("MemoEntry::MDisposeV(), entry still in the LRU heap");
  LeaveHashPackage();
  MReleaseArgumentsV();
  Item* old = result;
  result = nullptr;
  tag = nullptr;
  Release(old);
  MPoolV().GiveBack(this);
}

void MemoEntry::MSetResultV(Item* item) {
  Item* old = result;
  result = item;
  Release(old);
}

Item* MemoEntry::MGetResultU(int mode) {
  if (result == nullptr) return nullptr;
  Item* found = Obligate(result);
  if (mode != 1) TheLRUHeap().MTouchV(this);
  return found;
}

Item* MemoEntry::MTouchGetResultU() {
  TheLRUHeap().MTouchV(this);
  return Obligate(result);
}

// ---- MemoEntry1/2/3 ----

MemoEntry1::~MemoEntry1() {
  LeaveHashPackage();
  Release(a1);
  a1 = nullptr;
}

UnequalFunction MemoEntry1::MGetUnequalPFI() { return UnequalMemo1; }

void MemoEntry1::MReleaseArgumentsV() {
  Item* old = a1;
  a1 = nullptr;
  Release(old);
}

RecyclePool& MemoEntry1::MPoolV() { return TheMemoPackage().pool1; }

MemoEntry2::~MemoEntry2() {
  LeaveHashPackage();
  Release(a2);
  a2 = nullptr;
}

UnequalFunction MemoEntry2::MGetUnequalPFI() { return UnequalMemo2; }

void MemoEntry2::MReleaseArgumentsV() {
  Item* old = a2;
  a2 = nullptr;
  Release(old);
  MemoEntry1::MReleaseArgumentsV();
}

RecyclePool& MemoEntry2::MPoolV() { return TheMemoPackage().pool2; }

MemoEntry3::~MemoEntry3() {
  LeaveHashPackage();
  Release(a3);
  a3 = nullptr;
}

UnequalFunction MemoEntry3::MGetUnequalPFI() { return UnequalMemo3; }

void MemoEntry3::MReleaseArgumentsV() {
  Item* old = a3;
  a3 = nullptr;
  Release(old);
  MemoEntry2::MReleaseArgumentsV();
}

RecyclePool& MemoEntry3::MPoolV() { return TheMemoPackage().pool3; }

// ---- finding entries ----

MemoEntry1* MemoFindU(const MemoTag* tag, Item* a1) {
  auto* entry = TakeEntry<MemoEntry1>(TheMemoPackage().pool1);
  entry->tag = tag;
  entry->a1 = a1;
  uint16_t h = uint16_t(ByteSumOfAddress(tag) + ArgumentHash(a1));
  uint32_t wide =
      WideHashOfAddresses(AddressTerm(tag, kTagFactor) + AddressTerm(a1, kArgumentFactors[0]));
  return MInternUHashItem(entry, h, wide);  // an equal entry found sends this one to its pool
}

MemoEntry2* MemoFindU(const MemoTag* tag, Item* a1, Item* a2) {
  auto* entry = TakeEntry<MemoEntry2>(TheMemoPackage().pool2);
  entry->tag = tag;
  entry->a1 = a1;
  entry->a2 = a2;
  uint16_t h = uint16_t(ByteSumOfAddress(tag) + ArgumentHash(a1) + ArgumentHash(a2));
  uint32_t wide = WideHashOfAddresses(AddressTerm(tag, kTagFactor) +
                                      AddressTerm(a1, kArgumentFactors[0]) +
                                      AddressTerm(a2, kArgumentFactors[1]));
  return MInternUHashItem(entry, h, wide);  // an equal entry found sends this one to its pool
}

MemoEntry3* MemoFindU(const MemoTag* tag, Item* a1, Item* a2, Item* a3) {
  auto* entry = TakeEntry<MemoEntry3>(TheMemoPackage().pool3);
  entry->tag = tag;
  entry->a1 = a1;
  entry->a2 = a2;
  entry->a3 = a3;
  uint16_t h = uint16_t(ByteSumOfAddress(tag) + ArgumentHash(a1) + ArgumentHash(a2) +
                        ArgumentHash(a3));
  uint32_t wide = WideHashOfAddresses(
      AddressTerm(tag, kTagFactor) + AddressTerm(a1, kArgumentFactors[0]) +
      AddressTerm(a2, kArgumentFactors[1]) + AddressTerm(a3, kArgumentFactors[2]));
  return MInternUHashItem(entry, h, wide);  // an equal entry found sends this one to its pool
}

// ---- the memo package and its clients ----

MemoPackage::MemoPackage()
    : pool1(uint16_t(sizeof(MemoEntry1))),
      pool2(uint16_t(sizeof(MemoEntry2))),
      pool3(uint16_t(sizeof(MemoEntry3))) {
  CheckReady(TheLRUHeap());
}

MemoPackage::~MemoPackage() {
  // Cached entries go back to our pools when dropped: drop what is left while the pools
  // still exist (the program's end has normally drained the LRU heap already).
  LRUHeap& cache = TheLRUHeap();
  if (cache.IsReady()) {
    while (cache.MDropI() != 0) {
    }
  }
}

void MemoPackage::AddClient() {
  if (clients_++ == 0) TheLRUHeap().MObligateV();
}

void MemoPackage::RemoveClient() {
  if (clients_ <= 0) FatalError("RemoveMemoClient(), client miscount");
  if (--clients_ == 0) TheLRUHeap().MReleaseV();
}

void AddMemoClient() {
  MemoPackage& memo = TheMemoPackage();
  CheckReady(memo);
  memo.AddClient();
}

void RemoveMemoClient() {
  MemoPackage& memo = TheMemoPackage();
  CheckReady(memo);
  memo.RemoveClient();
}
