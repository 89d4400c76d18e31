// LRUHeap: insertion at the root, move to the top, drop of the last position.
#include "foundation/lru_heap.h"

#include "foundation/fatal_error.h"
#include "foundation/hash_package.h"

namespace {

// The displaced entry's place in the tree goes to `carry`.
void TakePlace(LRUEntry* carry, const LRUEntry* displaced) {
  carry->position = displaced->position;
  carry->left = displaced->left;
  carry->right = displaced->right;
}

}  // namespace

LRUHeap::LRUHeap(HeapPackage* reclaimFrom) : reclaimFrom_(reclaimFrom) {
  CheckReady(TheHashPackage());
  if (reclaimFrom_ != nullptr) reclaimFrom_->SetReclaimSource(this);
}

LRUHeap::~LRUHeap() {
  if (users_ != 0) FatalError("~LRUHeap(), user miscount");
  if (reclaimFrom_ != nullptr) reclaimFrom_->SetReclaimSource(nullptr);
}

// The link cell that holds the entry at `position`: from the root, the bits below the
// highest set bit, lowest first, choose right (1) or left (0).
LRUEntry** LRUHeap::CellOf(int32_t position) {
  LRUEntry** cell = &root_;
  for (uint32_t bits = uint32_t(position); bits > 1; bits >>= 1) {
    cell = (bits & 1) ? &(*cell)->right : &(*cell)->left;
  }
  return cell;
}

LRUEntry* LRUHeap::EntryAt(int32_t position) const {
  if (position < 1 || position > count_) return nullptr;
  return *const_cast<LRUHeap*>(this)->CellOf(position);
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
  // The clock's bits choose the path; 16-bit and shifted arithmetically as it always was.
  int bits = int16_t(++insertClock_);
  LRUEntry* carry = entry;
  LRUEntry** cell = &root_;
  while (*cell != nullptr) {
    LRUEntry* displaced = *cell;
    TakePlace(carry, displaced);
    *cell = carry;
    carry = displaced;
    cell = (bits & 1) ? &(*cell)->right : &(*cell)->left;
    bits >>= 1;
  }
  // The entry pushed off the end of the path fills the new last position.
  ++count_;
  *CellOf(count_) = carry;
  carry->position = count_;
  carry->left = nullptr;
  carry->right = nullptr;
  if (count_ > limit_) RemoveLast()->MReleaseV();
}

void LRUHeap::MoveToTop(LRUEntry* entry) {
  const int32_t position = entry->position;
  LRUEntry* const left = entry->left;
  LRUEntry* const right = entry->right;
  int a = int16_t(++touchClock_);
  uint32_t b = uint32_t(position);
  LRUEntry* carry = entry;
  LRUEntry** cellA = &root_;  // walks the path the clock chooses, pushing entries down
  LRUEntry** cellB = &root_;  // walks to the entry's old position
  while (b != 1) {
    LRUEntry* displaced = *cellA;
    TakePlace(carry, displaced);
    *cellA = carry;
    carry = displaced;
    cellA = (a & 1) ? &(*cellA)->right : &(*cellA)->left;
    a >>= 1;
    cellB = (b & 1) ? &(*cellB)->right : &(*cellB)->left;
    b >>= 1;
  }
  // The last entry pushed down takes the touched entry's old place.
  carry->position = position;
  carry->left = left;
  carry->right = right;
  *cellB = carry;
}

LRUEntry* LRUHeap::RemoveLast() {
  LRUEntry** cell = CellOf(count_);
  LRUEntry* entry = *cell;
  *cell = nullptr;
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
