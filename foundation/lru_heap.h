// LRUHeap: the global set of cached entries, given up roughly least recently used first.
//
// The heap keeps one user of each entry it holds, so a cached result outlives the function
// that computed it. Entries form an implicit binary tree by position (1 is the root; the
// bits of a position below its highest set bit, read from the lowest, say right (1) or left
// (0) on the way down), and positions 1..count are always occupied, so the tree stays
// balanced. A new or touched entry becomes the root and the entries on a path chosen by a
// clock move down one level each; dropping always takes the last position. Entries that are
// pushed down again and again drift to the bottom, which approximates dropping the least
// recently used one, at the cost of one walk of the tree's depth and no allocation per entry.
// Besides the links in the entries, the heap keeps the entry at each position in one array,
// so a walk finds the entries on its path by position at once: the links a walk changes are
// written, but no step waits for the entry above it to be read.
//
// The heap gives entries up one at a time: when the block heap runs short (the heap is its
// reclaim source: the entry count and MDropI), when the limit of 32767 entries is passed,
// when the cache's last client leaves (MReleaseV drains it), and at program end.
//
//   TheLRUHeap().MTouchV(entry);   // keep it (takes a user the first time), or refresh it
//   while (TheLRUHeap().MDropI()) {}
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/global_slot.h"
#include "foundation/block_heap.h"
#include "foundation/lru_entry.h"
#include "foundation/package.h"

class LRUHeap : public Package, private HeapReclaimSource {
 public:
  static constexpr int32_t kLimit = 32767;

  // Needs the hash package. When `reclaimFrom` is given, that heap drops our entries when
  // its arena is full (the global LRU heap serves the global block heap).
  explicit LRUHeap(HeapPackage* reclaimFrom = nullptr);
  ~LRUHeap();  // "~LRUHeap(), user miscount" while clients remain

  // Not in the heap: takes one user of the entry and inserts it. In the heap: moves it to
  // the top.
  void MTouchV(LRUEntry* entry);
  // Inserts an entry that is not in the heap at the top, taking over one user of it; past
  // the limit the entry at the last position is dropped.
  void MInsertV(LRUEntry* entry);
  // Removes and releases the entry at the last position: 1, or 0 when the heap is empty.
  int MDropI();

  // Clients of the cache: when the last one leaves, every entry is dropped.
  void MObligateV();
  void MReleaseV();

  int32_t Count() const { return count_; }
  int32_t Users() const { return users_; }
  int32_t Limit() const { return limit_; }
  void SetLimit(int32_t limit) { limit_ = limit; }
  LRUEntry* Root() const { return root_; }
  // The entry at a position from 1 to Count().
  LRUEntry* EntryAt(int32_t position) const;
  HeapPackage* ReclaimHeap() const { return reclaimFrom_; }

 private:
  uint32_t ReclaimCount() override { return uint32_t(count_); }
  int ReclaimDrop() override { return MDropI(); }

  // Puts entry at position: its links to the entries below, and its parent's link to it.
  void Place(LRUEntry* entry, uint32_t position);
  LRUEntry* RemoveLast();
  // Puts carry at the root and moves each entry on the path the clock's bits choose down
  // one level, for `levels` levels (all of them when negative) or until the path leaves the
  // occupied positions; the entry pushed off the path's end, whose old place is still
  // linked, is returned for the caller to place.
  LRUEntry* PushDownPath(LRUEntry* carry, int bits, int levels);
  // Asks for the entries on the path the clock's bits choose, down to position `last` and
  // at most `levels` deep (all of them when negative), ahead of a walk that moves them.
  void PrefetchPath(int bits, uint32_t last, int levels) const;
  void MoveToTop(LRUEntry* entry);

  HeapPackage* reclaimFrom_;
  int32_t users_ = 0;
  LRUEntry* root_ = nullptr;
  // The entry at every position (index 0 unused): a walk down the tree reads its way here
  // instead of following each entry's links from the one above.
  std::vector<LRUEntry*> slots_;
  int32_t count_ = 0;
  int32_t limit_ = kLimit;
  uint16_t insertClock_ = 0;
  uint16_t touchClock_ = 0;
};

// The program's LRU heap (built after the hash package).
inline LRUHeap& TheLRUHeap() { return GlobalSlot<LRUHeap>::Get(); }

// Whether the block heap has `bytes` of room beyond what the program keeps for its screens
// and dialogs, dropping cached entries to make it (a reading checks before it grows).
bool HeapHasRoomFor(std::size_t bytes);
