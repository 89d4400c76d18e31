#include "foundation/block_heap.h"

#include <cstring>

#include "foundation/fatal_error.h"
#include "platform/farheap/farheap.h"

#if defined(TEV_ASAN)
#include <sanitizer/asan_interface.h>
#define TEV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TEV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TEV_POISON(p, n) ((void)(p), (void)(n))
#define TEV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr uint32_t kHeader = 2;  // the size word before every payload
constexpr uint32_t kMinBlock = 10;

uint32_t Footprint(uint32_t size) { return (size + 7) & ~uint32_t(7); }

#ifndef NDEBUG
constexpr uint8_t kNewFill = 0xCD;    // stale reads of fresh blocks look wrong at once
constexpr uint8_t kFreedFill = 0xDD;  // and so do reads of released ones
#endif

}  // namespace

uint32_t RaiseToSizeClass(uint32_t size) {
  if (size < 8) return size;
  int m = 1;
  while (size >= (uint32_t(1) << (m + 3))) ++m;
  uint32_t step = uint32_t(1) << m;
  return (size + step - 1) & ~(step - 1);
}

int SizeClassIndex(uint32_t size) {
  int k = 1;
  while ((size >> k) >= 8) ++k;
  return 4 * (k + 1) + int((size >> k) & 3);
}

std::size_t ProbeLargestFarBlock(std::size_t limit) {
  std::size_t lo = 4, hi = limit, result = 0;
  while (hi >= lo) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (void* block = farheap::Allocate(mid)) {
      farheap::Release(block);
      result = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return result;
}

std::size_t HeapPackage::ParseLimit(const char* text, int* adjusted) {
  constexpr std::size_t kFourGiB = std::size_t(1) << 32;
  constexpr std::size_t kTooBig = std::size_t(1) << 33;  // times 1G still fits 64 bits
  if (adjusted != nullptr) *adjusted = 0;
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  std::size_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + std::size_t(*text - '0');
    if (value > kTooBig) value = kTooBig;  // far too big: capped below
  }
  int shift = 0;
  switch (*text) {
    case 'k': case 'K': shift = 10; ++text; break;
    case 'm': case 'M': shift = 20; ++text; break;
    case 'g': case 'G': shift = 30; ++text; break;
    default: break;
  }
  if (*text != '\0') return 0;
  if (value > (kMaxArena >> shift)) {
    // 4G itself is the largest heap less the 16 bytes the arena's offsets cannot reach.
    if (adjusted != nullptr && (value << shift) > kFourGiB) *adjusted = 1;
    return kMaxArena;
  }
  value <<= shift;
  if (value >= kMinSetting) return value;
  if (adjusted != nullptr) *adjusted = -1;
  return kMinSetting;
}

std::size_t HeapPackage::DefaultLimit() {
  if (std::size_t set = ParseLimit(farheap::LimitSetting())) return set;
#if defined(TEV_ASAN)
  // Under AddressSanitizer every arena byte is poisoned when the arena is made.
  return kDefaultLimit;
#else
  std::size_t quarter = farheap::PhysicalMemory() / 4;
  if (quarter < kDefaultLimit) return kDefaultLimit;
  return quarter > kMaxArena ? kMaxArena : quarter;
#endif
}

HeapPackage::HeapPackage() : limit_(DefaultLimit()), reserve_(kMaxArena) {
#if defined(TEV_ASAN)
  reserve_ = limit_;
#endif
  for (uint32_t& head : buckets_) head = kNull;
}

HeapPackage::HeapPackage(std::size_t limit) : limit_(limit), reserve_(limit) {
  for (uint32_t& head : buckets_) head = kNull;
}

std::size_t HeapPackage::Room() const {
  std::size_t top = arenaSize_ < limit_ ? arenaSize_ : limit_;
  if (arena_ == nullptr) top = limit_ < reserve_ ? limit_ : reserve_;
  std::size_t carvable = top > arenaUsed_ ? top - arenaUsed_ : 0;
  return carvable + freeBytes_;
}

HeapPackage::~HeapPackage() {
  if (blocksInUse_ != 0) FatalError("~HeapPackage(), unfreed blocks");
  ReleaseArena();
}

uint16_t HeapPackage::BlockSize(const void* payload) {
  uint16_t size;
  std::memcpy(&size, static_cast<const uint8_t*>(payload) - kHeader, sizeof size);
  return size;
}

uint16_t HeapPackage::SizeAt(uint32_t offset) const {
  uint16_t size;
  std::memcpy(&size, BlockAt(offset), sizeof size);
  return size;
}

// Links of a free block: 0 = next block of the same size, 1 = next size head in the bucket.
uint32_t HeapPackage::GetLink(uint32_t offset, int which) const {
  uint8_t* cell = BlockAt(offset) + kHeader + 4 * which;
  TEV_UNPOISON(cell, 4);
  uint32_t value;
  std::memcpy(&value, cell, sizeof value);
  TEV_POISON(cell, 4);
  return value;
}

void HeapPackage::SetLink(uint32_t offset, int which, uint32_t value) {
  uint8_t* cell = BlockAt(offset) + kHeader + 4 * which;
  TEV_UNPOISON(cell, 4);
  std::memcpy(cell, &value, sizeof value);
  TEV_POISON(cell, 4);
}

void HeapPackage::Poison(uint32_t offset) {
  uint32_t payload = Footprint(SizeAt(offset)) - kHeader;
#ifndef NDEBUG
  std::memset(BlockAt(offset) + kHeader, kFreedFill, payload);
#endif
  TEV_POISON(BlockAt(offset) + kHeader, payload);
}

void HeapPackage::Unpoison(uint32_t offset) {
  uint32_t payload = Footprint(SizeAt(offset)) - kHeader;
  TEV_UNPOISON(BlockAt(offset) + kHeader, payload);
#ifndef NDEBUG
  std::memset(BlockAt(offset) + kHeader, kNewFill, payload);
#endif
}

void* HeapPackage::AllocObject(std::size_t n) {
  if (n + kHeader > kMaxBlock) FatalError("Heap block allocation");
  uint32_t size = uint32_t(n) + kHeader;
  if (size < kMinBlock) size = kMinBlock;  // room for the two free-list links
  return Allocate(size);
}

void* HeapPackage::AllocText(std::size_t n) {
  if (n + 3 > kMaxBlock) FatalError("Heap block allocation");
  uint32_t size;
  if (n < 8) {
    size = kMinBlock;
  } else {
    size = uint32_t(n) + ((n % 2 == 0) ? 2 : 3);
    size = RaiseToSizeClass(size);
  }
  if (size > kMaxBlock) FatalError("Heap block allocation");
  return Allocate(size);
}

void* HeapPackage::Allocate(uint32_t size) {
  if (size > largestRequest_) largestRequest_ = size;
  uint32_t block = kNull;
  bool found = TakeExact(size, &block) || Carve(size, &block) || Reclaim(size, &block);
  // A reclaim that emptied the heap released the arena: a fresh arena can serve now.
  if (!found && arena_ == nullptr) found = Carve(size, &block);
  if (!found) found = BestFit(size, &block);
  if (!found) FatalError("Heap block allocation");
  Unpoison(block);
  ++blocksInUse_;
  return BlockAt(block) + kHeader;
}

// Exact reuse: the size head of `size` is taken; its same-size successor becomes the head
// and moves to the front of the bucket.
bool HeapPackage::TakeExact(uint32_t size, uint32_t* block) {
  if (arena_ == nullptr) return false;
  int bucket = BucketOf(size);
  uint32_t previous;
  uint32_t head = FindHead(size, &previous);
  if (head == kNull) return false;
  uint32_t nextHead = GetLink(head, 1);
  uint32_t successor = GetLink(head, 0);
  // Unlink the head from the bucket list.
  if (previous == kNull) {
    buckets_[bucket] = nextHead;
  } else {
    SetLink(previous, 1, nextHead);
  }
  if (successor != kNull) {
    // The successor becomes the size head, at the front of the bucket.
    SetLink(successor, 1, buckets_[bucket]);
    buckets_[bucket] = successor;
  }
  freeBytes_ -= Footprint(size);
  *block = head;
  return true;
}

// The size head of `size` in its bucket (kNull when none), and the head before it (kNull
// at the front; the last head of the bucket when there is none of this size).
uint32_t HeapPackage::FindHead(uint32_t size, uint32_t* previous) const {
  *previous = kNull;
  uint32_t head = buckets_[BucketOf(size)];
  while (head != kNull && SizeAt(head) != size) {
    *previous = head;
    head = GetLink(head, 1);
  }
  return head;
}

void HeapPackage::CreateArena() {
  std::size_t probe = ProbeLargestFarBlock(reserve_ > limit_ ? reserve_ : limit_);
  if (probe <= 1064) return;
  std::size_t size = probe < 240000 ? probe - 1064 : probe - 160000;
  // Offsets are 32-bit; keep the arena addressable by them.
  if (size > 0xFFFFFFF0u) size = 0xFFFFFFF0u;
  // Six bytes of lead-in put every payload (block start + 2) on an 8-byte boundary.
  auto* raw = static_cast<uint8_t*>(farheap::Allocate(size + 8));
  if (raw == nullptr) return;
  rawArena_ = raw;
  arena_ = raw + 6;
  arenaSize_ = size;
  arenaUsed_ = 0;
  freeBytes_ = 0;
  for (uint32_t& head : buckets_) head = kNull;
  TEV_POISON(arena_, arenaSize_);
}

void HeapPackage::ReleaseArena() {
  if (rawArena_ == nullptr) return;
  TEV_UNPOISON(arena_, arenaSize_);
  farheap::Release(rawArena_);
  rawArena_ = nullptr;
  arena_ = nullptr;
  arenaSize_ = 0;
  arenaUsed_ = 0;
  freeBytes_ = 0;
  for (uint32_t& head : buckets_) head = kNull;
}

bool HeapPackage::Carve(uint32_t size, uint32_t* block) {
  uint32_t footprint = Footprint(size);
  if (arena_ == nullptr) CreateArena();
  if (arena_ == nullptr || arenaSize_ - arenaUsed_ < footprint) return false;
  if (arenaUsed_ + footprint > limit_) return false;
  uint32_t offset = uint32_t(arenaUsed_);
  arenaUsed_ += footprint;
  TEV_UNPOISON(BlockAt(offset), footprint);
  uint16_t word = uint16_t(size);
  std::memcpy(BlockAt(offset), &word, sizeof word);
  if (size > largestCarved_) {
    largestCarved_ = uint16_t(size);
    largestClass_ = SizeClassIndex(size);
  }
  *block = offset;
  return true;
}

// The arena is full: drop cache entries until a block of exactly this size is freed or the
// budget is spent, then take the best block that was freed on the way (a size of its own
// class between the request and the best so far), if any.
bool HeapPackage::Reclaim(uint32_t size, uint32_t* block) {
  if (reclaim_ == nullptr) return false;
  uint32_t entries = reclaim_->ReclaimCount();
  int64_t step = int64_t(largestClass_) - SizeClassIndex(size) + 2;
  int64_t budget = int64_t(entries) * step;
  pendingSize_ = int(size);
  // "Nothing freed yet": any freed block of its own size class at or above the request can
  // improve on it (a start at size + 1 would leave only the exact size ever counting).
  bestFreed_ = int(kMaxBlock) + 1;
  while (budget > 0 && pendingSize_ != 0) {
    if (reclaim_->ReclaimDrop() == 0) break;
    budget -= step;
  }
  pendingSize_ = 0;
  if (bestFreed_ > int(kMaxBlock)) return false;
  return TakeExact(uint32_t(bestFreed_), block);
}

void HeapPackage::NoteFreed(uint32_t size) {
  if (pendingSize_ == 0) return;
  if (int(size) < pendingSize_ || int(size) >= bestFreed_) return;
  if (int(size) == pendingSize_) {
    bestFreed_ = int(size);
    pendingSize_ = 0;  // the search is over
  } else if (RaiseToSizeClass(size) == size) {
    bestFreed_ = int(size);
  }
}

// Best fit: the smallest free size above the request, over all buckets.
bool HeapPackage::BestFit(uint32_t size, uint32_t* block) {
  if (arena_ == nullptr) return false;
  uint32_t best = 0;
  for (int bucket = kBuckets - 1; bucket >= 0; --bucket) {
    for (uint32_t head = buckets_[bucket]; head != kNull; head = GetLink(head, 1)) {
      uint32_t headSize = SizeAt(head);
      if (headSize > size && (best == 0 || headSize < best)) best = headSize;
    }
  }
  if (best == 0) return false;
  return TakeExact(best, block);
}

void HeapPackage::FreeBlock(void* payload) {
  if (payload == nullptr) return;
  uint32_t offset = uint32_t(static_cast<uint8_t*>(payload) - kHeader - arena_);
  uint32_t size = SizeAt(offset);
  NoteFreed(size);
  Poison(offset);
  freeBytes_ += Footprint(size);
  int bucket = BucketOf(size);
  uint32_t previous;
  uint32_t head = FindHead(size, &previous);
  if (head != kNull) {
    // The freed block goes in front of the chain and takes the head's place.
    SetLink(offset, 0, head);
    SetLink(offset, 1, GetLink(head, 1));
    if (previous == kNull) {
      buckets_[bucket] = offset;
    } else {
      SetLink(previous, 1, offset);
    }
  } else {
    // A new size head with an empty chain at the end of the bucket list.
    SetLink(offset, 0, kNull);
    SetLink(offset, 1, kNull);
    if (previous == kNull) {
      buckets_[bucket] = offset;
    } else {
      SetLink(previous, 1, offset);
    }
  }
  // Most recently used size first.
  if (buckets_[bucket] != offset) {
    uint32_t before = buckets_[bucket];
    while (GetLink(before, 1) != offset) before = GetLink(before, 1);
    SetLink(before, 1, GetLink(offset, 1));
    SetLink(offset, 1, buckets_[bucket]);
    buckets_[bucket] = offset;
  }
  if (--blocksInUse_ == 0) ReleaseArena();
}
