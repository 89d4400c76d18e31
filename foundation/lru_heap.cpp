// LRUHeap: insertion at the root, move to the top, drop of the last position.
#include "foundation/lru_heap.h"

#include <algorithm>

#include "foundation/fatal_error.h"
#include "foundation/hash_package.h"

LRUHeap::LRUHeap(HeapPackage* reclaimFrom) : reclaimFrom_(reclaimFrom) {
  CheckReady(TheHashPackage());
  if (reclaimFrom_ != nullptr) reclaimFrom_->SetReclaimSource(this);
}

LRUHeap::~LRUHeap() {
  if (users_ != 0) FatalError("~LRUHeap(), user miscount");
  if (reclaimFrom_ != nullptr) reclaimFrom_->SetReclaimSource(nullptr);
}

namespace {

// The bit of a position's depth: the highest set bit (1 for the root, 2 for depth 1, ...).
uint32_t DepthBit(uint32_t position) { return uint32_t(1) << (31 - __builtin_clz(position)); }

}  // namespace

// The children of the entry at position p (depth bit d) are at p + d (left) and p + 2d
// (right): the bits below the highest one, read from the lowest, choose the way down.
void LRUHeap::Place(LRUEntry* entry, uint32_t position) {
  const uint32_t d = DepthBit(position);
  entry->position = int32_t(position);
  entry->left = position + d <= uint32_t(count_) ? slots_[position + d] : nullptr;
  entry->right = position + 2 * d <= uint32_t(count_) ? slots_[position + 2 * d] : nullptr;
  slots_[position] = entry;
  if (position == 1) {
    root_ = entry;
  } else {
    // The parent's link: p is its parent's right child when its second-highest bit is set.
    const bool right = (position & (d >> 1)) != 0;
    LRUEntry* parent = slots_[right ? position - d : position - (d >> 1)];
    (right ? parent->right : parent->left) = entry;
  }
}

// The entries on a walk's path are scattered over the memory of the cache; asking for all
// of them before the walk writes any lets their loads overlap instead of waiting for each
// in turn.
void LRUHeap::PrefetchPath(int bits, uint32_t last, int levels) const {
  for (uint32_t position = 1, d = 1; position <= last && levels-- != 0; d *= 2) {
    __builtin_prefetch(slots_[position], 1);
    position += (bits & 1) ? 2 * d : d;
    bits >>= 1;
  }
}

LRUEntry* LRUHeap::EntryAt(int32_t position) const {
  if (position < 1 || position > count_) return nullptr;
  return slots_[std::size_t(position)];
}

void LRUHeap::MTouchV(LRUEntry* entry) {
  if (entry->position == 0) {
    entry->MObligateV();
    MInsertV(entry);
  } else {
    MoveToTop(entry);
  }
}

void LRUHeap::MInsertV(LRUEntry* entry) {
  if (entry->position != 0) FatalError("LRUHeap::MInsertV(), entry already in the heap");
  if (std::size_t(count_) + 2 > slots_.size()) {
    slots_.resize(std::max<std::size_t>(64, slots_.size() * 2));
  }
  // The clock's bits choose the path; 16-bit and shifted arithmetically as it always was.
  int bits = int16_t(++insertClock_);
  PrefetchPath(bits, uint32_t(count_), -1);
  // Every entry on the path moves down one level; the one pushed off its end (the path
  // leaves the occupied positions) fills the new last position.
  LRUEntry* carry = PushDownPath(entry, bits, -1);
  ++count_;
  Place(carry, uint32_t(count_));
  if (count_ > limit_) RemoveLast()->MReleaseV();
}

void LRUHeap::MoveToTop(LRUEntry* entry) {
  const uint32_t position = uint32_t(entry->position);
  const int depth = 31 - __builtin_clz(position);
  const int a = int16_t(++touchClock_);
  PrefetchPath(a, uint32_t(count_), depth);
  // As many entries as the touched one is deep, on the path the clock chooses, move down
  // one level; the last of them takes the touched entry's old place.
  Place(PushDownPath(entry, a, depth), position);
}

LRUEntry* LRUHeap::PushDownPath(LRUEntry* carry, int bits, int levels) {
  const uint32_t last = uint32_t(count_);
  LRUEntry* above = nullptr;  // the entry just placed, and which of its links leads on
  bool right = false;
  for (uint32_t position = 1, d = 1; position <= last && levels-- != 0; d *= 2) {
    LRUEntry* displaced = slots_[position];
    carry->position = int32_t(position);
    carry->left = position + d <= last ? slots_[position + d] : nullptr;
    carry->right = position + 2 * d <= last ? slots_[position + 2 * d] : nullptr;
    slots_[position] = carry;
    if (above == nullptr) {
      root_ = carry;
    } else {
      (right ? above->right : above->left) = carry;
    }
    above = carry;
    right = (bits & 1) != 0;
    carry = displaced;
    position += right ? 2 * d : d;
    bits >>= 1;
  }
  return carry;
}

LRUEntry* LRUHeap::RemoveLast() {
  const uint32_t position = uint32_t(count_);
  LRUEntry* entry = slots_[position];
  slots_[position] = nullptr;
  if (position == 1) {
    root_ = nullptr;
  } else {
    const uint32_t d = DepthBit(position);
    const bool right = (position & (d >> 1)) != 0;
    LRUEntry* parent = slots_[right ? position - d : position - (d >> 1)];
    (right ? parent->right : parent->left) = nullptr;
  }
  entry->position = 0;
  entry->left = nullptr;
  entry->right = nullptr;
  --count_;
  return entry;
}

int LRUHeap::MDropI() {
  if (count_ == 0) return 0;
  // Releasing usually disposes of the entry and so frees its result.
  RemoveLast()->MReleaseV();
  return 1;
}

void LRUHeap::MObligateV() { ++users_; }

void LRUHeap::MReleaseV() {
  if (users_ <= 0) FatalError("LRUHeap::MReleaseV(), user miscount");
  if (--users_ == 0) {
    while (MDropI() != 0) {
    }
  }
}

bool HeapHasRoomFor(std::size_t bytes) {
  // What a reading leaves to the rest of the program: its screens, dialogs and messages.
  constexpr std::size_t kKeptRoom = std::size_t(4) << 20;
  HeapPackage& heap = TheHeap();
  while (heap.Room() < kKeptRoom + bytes) {
    if (TheLRUHeap().MDropI() == 0) return false;
  }
  return true;
}
