// The block heap: the allocator under every object of the program.
//
// One arena is taken from the host (platform/farheap) at the first request and carved into
// blocks one after the other. A block is a 16-bit size word followed by its payload; freed
// blocks wait on free lists keyed by their exact size, in 32 self-organising buckets (the
// most recently used size first). Objects get exact sizes (AllocObject); texts get sizes
// raised to one of four classes per power of two (AllocText) so similar lengths share
// blocks. When the arena is full the heap first drops least-recently-used cache entries
// (its reclaim source, the LRU heap), then serves the request from the smallest larger free
// block, and only then ends the program. When the last block comes back the arena goes back
// to the host and the next request starts a new one.
//
// Layout on a 64-bit host: block sizes stay the logical sizes of the design (n + 2, the size
// classes, minimum 10) so every size rule holds as written; a block's footprint is its size
// rounded up to a multiple of 8 and every payload is 8-byte aligned. The two free-list links
// live in the first 8 payload bytes as 32-bit offsets into the arena. Under AddressSanitizer
// free blocks are poisoned, so a use after release inside the arena is caught.
//
// The limit is a setting: the program's heap takes it from TEV_HEAP or the --heap option
// (ParseLimit) and otherwise from the machine, a quarter of its memory, within the 4 GiB
// that the 32-bit offsets address. The program's heap reserves that whole address range at
// once (the host hands out pages only when they are touched) and carves only up to the
// limit, so a limit set on the command line, after the first objects exist, still holds.
// Readers of large inputs ask Room() before taking more, so that a full heap makes one
// reading fail instead of the program.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/global_slot.h"
#include "foundation/package.h"

class RecyclePool;

// Where the heap reclaims memory from when its arena is full: the LRU heap of cached entries.
class HeapReclaimSource {
 public:
  virtual uint32_t ReclaimCount() = 0;  // entries that could be dropped
  virtual int ReclaimDrop() = 0;        // drops one entry; 0 when there was none
 protected:
  ~HeapReclaimSource() = default;
};

class HeapPackage : public Package {
 public:
  static constexpr std::size_t kDefaultLimit = std::size_t(256) << 20;  // 256 MiB
  static constexpr std::size_t kMaxArena = 0xFFFFFFF0u;  // what 32-bit offsets address
  static constexpr std::size_t kMinSetting = std::size_t(16) << 20;  // 16 MiB
  static constexpr uint32_t kMaxBlock = 32767;  // sizes must fit the 16-bit size word
  static constexpr int kBuckets = 32;

  HeapPackage();  // the program's heap: the limit of DefaultLimit, the whole range reserved
  explicit HeapPackage(std::size_t limit);  // an arena of at most limit bytes
  ~HeapPackage();  // "~HeapPackage(), unfreed blocks" when blocks are still in use

  void* AllocObject(std::size_t n);  // block size n + 2, exact
  void* AllocText(std::size_t n);    // block size raised to its size class
  void FreeBlock(void* payload);     // null is passed over

  // Carving stops at the limit; a limit above the arena's reservation has its effect on the
  // next arena.
  void SetLimit(std::size_t limit) { limit_ = limit; }
  std::size_t Limit() const { return limit_; }
  // What is left for new blocks: the arena up to the limit plus the free blocks.
  std::size_t Room() const;

  // A limit written as a number of bytes, or of KiB, MiB or GiB with K, M or G after it
  // ("512M", "2G"), raised to kMinSetting and capped at kMaxArena; 0 when it is not one.
  // `adjusted` (when given) tells whether the size written was raised (-1), capped (+1) or
  // taken as it is (0), so the user can be told.
  static std::size_t ParseLimit(const char* text, int* adjusted = nullptr);
  // The user's setting (TEV_HEAP) when it is one, else a quarter of the machine's memory,
  // raised to kDefaultLimit and capped at kMaxArena.
  static std::size_t DefaultLimit();
  void SetReclaimSource(HeapReclaimSource* source) { reclaim_ = source; }

  // The logical size of the block whose payload is at p (its size word).
  static uint16_t BlockSize(const void* payload);

  // Statistics for tests and the shutdown check.
  uint32_t BlocksInUse() const { return blocksInUse_; }
  bool HasArena() const { return arena_ != nullptr; }
  std::size_t ArenaSize() const { return arenaSize_; }
  std::size_t ArenaUsed() const { return arenaUsed_; }
  uint16_t LargestCarved() const { return largestCarved_; }
  std::size_t LargestRequest() const { return largestRequest_; }

  // Head of the list of recycling pools that hold live objects.
  RecyclePool* poolList = nullptr;

 private:
  static constexpr uint32_t kNull = 0xFFFFFFFFu;

  void* Allocate(uint32_t size);
  uint32_t FindHead(uint32_t size, uint32_t* previous) const;
  bool TakeExact(uint32_t size, uint32_t* block);
  bool Carve(uint32_t size, uint32_t* block);
  bool Reclaim(uint32_t size, uint32_t* block);
  bool BestFit(uint32_t size, uint32_t* block);
  void CreateArena();
  void ReleaseArena();
  void NoteFreed(uint32_t size);

  static int BucketOf(uint32_t size) { return int(((size >> 5) + size) & 31); }
  uint8_t* BlockAt(uint32_t offset) const { return arena_ + offset; }
  uint16_t SizeAt(uint32_t offset) const;
  uint32_t GetLink(uint32_t offset, int which) const;
  void SetLink(uint32_t offset, int which, uint32_t value);
  void Poison(uint32_t offset);
  void Unpoison(uint32_t offset);

  std::size_t limit_;
  std::size_t reserve_;        // the address range an arena is created with
  std::size_t freeBytes_ = 0;  // footprints of the blocks on the free lists
  HeapReclaimSource* reclaim_ = nullptr;
  uint32_t buckets_[kBuckets];
  uint8_t* rawArena_ = nullptr;  // as the host gave it
  uint8_t* arena_ = nullptr;     // rawArena_ + 6: every payload lands 8-byte aligned
  std::size_t arenaSize_ = 0;
  std::size_t arenaUsed_ = 0;
  uint32_t blocksInUse_ = 0;
  uint16_t largestCarved_ = 0;
  int largestClass_ = 0;
  int pendingSize_ = 0;  // during a reclaim: the size sought
  int bestFreed_ = 0;    // during a reclaim: the smallest useful size freed so far
  std::size_t largestRequest_ = 0;
};

// Raises a block size to its size class: a quarter of the highest power of two not above it.
uint32_t RaiseToSizeClass(uint32_t size);
// The ordinal of a size's class: four per power of two.
int SizeClassIndex(uint32_t size);
// The largest block between 4 and limit bytes that the host can allocate, by bisection.
std::size_t ProbeLargestFarBlock(std::size_t limit);

// The program's one heap (built first of all global objects).
inline HeapPackage& TheHeap() { return GlobalSlot<HeapPackage>::Get(); }
inline void* AllocObject(std::size_t n) { return TheHeap().AllocObject(n); }
inline void* AllocText(std::size_t n) { return TheHeap().AllocText(n); }
inline void FreeBlock(void* p) { TheHeap().FreeBlock(p); }
template <typename T>
void FreeBlockAndClear(T** p) {
  if (*p != nullptr) {
    FreeBlock(const_cast<void*>(static_cast<const void*>(*p)));
    *p = nullptr;
  }
}
