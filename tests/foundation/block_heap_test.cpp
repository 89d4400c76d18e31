// The block heap on small arenas: size classes, reuse, carving, reclaim, best fit, release.
#include "foundation/block_heap.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/child_process.h"

namespace {

// A heap whose arena holds exactly `arena` bytes (the probe finds the whole limit, and an
// arena below 240000 bytes is the probe result less 1064).
std::size_t LimitForArena(std::size_t arena) { return arena + 1064; }

TEST(BlockHeapSizes, SizeClassesAndIndexes) {
  struct Case { uint32_t size, raised; int index; };
  for (Case c : {Case{10, 10, 9}, {11, 12, 9}, {14, 14, 11}, {16, 16, 12}, {17, 20, 12},
                 {20, 20, 13}, {33, 40, 16}, {100, 112, 22}, {300, 320, 0}}) {
    EXPECT_EQ(RaiseToSizeClass(c.size), c.raised) << c.size;
    if (c.index != 0) {
      EXPECT_EQ(SizeClassIndex(c.size), c.index) << c.size;
    }
  }
  EXPECT_EQ(SizeClassIndex(8), 8);
}

TEST(BlockHeapSizes, TextRequestsGetClassSizedBlocks) {
  HeapPackage heap(LimitForArena(4096));
  for (std::size_t n = 0; n <= 8; ++n) {
    void* p = heap.AllocText(n);
    EXPECT_EQ(HeapPackage::BlockSize(p), 10) << n;
    heap.FreeBlock(p);
  }
  void* nine = heap.AllocText(9);
  EXPECT_EQ(HeapPackage::BlockSize(nine), 12);
  void* object = heap.AllocObject(34);
  EXPECT_EQ(HeapPackage::BlockSize(object), 36);
  heap.FreeBlock(nine);
  heap.FreeBlock(object);
}

TEST(BlockHeapReuse, SameSizeComesBackAndPayloadsAreAligned) {
  HeapPackage heap(LimitForArena(4096));
  void* keep = heap.AllocObject(20);  // keeps the arena alive
  void* a = heap.AllocObject(40);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  heap.FreeBlock(a);
  std::size_t used = heap.ArenaUsed();
  void* b = heap.AllocObject(40);
  EXPECT_EQ(a, b);
  EXPECT_EQ(heap.ArenaUsed(), used);  // reused, not carved
  heap.FreeBlock(b);
  heap.FreeBlock(keep);
}

TEST(BlockHeapCarving, BlocksAreCarvedOneAfterTheOther) {
  HeapPackage heap(LimitForArena(4096));
  auto* a = static_cast<char*>(heap.AllocObject(14));  // block 16
  auto* b = static_cast<char*>(heap.AllocObject(30));  // block 32
  auto* c = static_cast<char*>(heap.AllocObject(6));   // block 8 -> minimum 10, footprint 16
  EXPECT_EQ(b - a, 16);
  EXPECT_EQ(c - b, 32);
  EXPECT_EQ(heap.ArenaUsed(), 64u);
  EXPECT_EQ(heap.LargestCarved(), 32);
  heap.FreeBlock(a);
  heap.FreeBlock(b);
  heap.FreeBlock(c);
}

TEST(BlockHeapBestFit, FullArenaServesFromTheSmallestLargerBlock) {
  HeapPackage heap(LimitForArena(400));
  void* forty = heap.AllocObject(38);    // block 40
  void* fortyEight = heap.AllocObject(46);  // block 48
  void* rest = heap.AllocObject(310);    // block 312: the arena is now full
  ASSERT_EQ(heap.ArenaUsed(), heap.ArenaSize());
  heap.FreeBlock(forty);
  heap.FreeBlock(fortyEight);
  void* got = heap.AllocObject(34);  // block size 36
  EXPECT_EQ(got, forty);
  EXPECT_EQ(HeapPackage::BlockSize(got), 40);  // keeps its own size
  heap.FreeBlock(got);                          // and goes back under it
  EXPECT_EQ(heap.AllocObject(38), forty);
  heap.FreeBlock(forty);
  heap.FreeBlock(rest);
}

// A stand-in for the LRU heap: each drop frees the next prepared block.
class FakeCache : public HeapReclaimSource {
 public:
  explicit FakeCache(HeapPackage& heap) : heap_(heap) {}
  std::vector<void*> blocks;
  int drops = 0;
  uint32_t ReclaimCount() override { return uint32_t(blocks.size() - drops); }
  int ReclaimDrop() override {
    if (drops == int(blocks.size())) return 0;
    heap_.FreeBlock(blocks[drops++]);
    return 1;
  }

 private:
  HeapPackage& heap_;
};

TEST(BlockHeapReclaim, StopsAtABlockOfExactlyThePendingSize) {
  HeapPackage heap(LimitForArena(256));
  FakeCache cache(heap);
  heap.SetReclaimSource(&cache);
  void* b48 = heap.AllocObject(46);
  void* b36 = heap.AllocObject(34);
  void* b64 = heap.AllocObject(62);
  void* fill = heap.AllocObject(256 - 48 - 40 - 64 - 2);  // fills the arena
  ASSERT_EQ(heap.ArenaUsed(), heap.ArenaSize());
  cache.blocks = {b48, b36, b64};
  void* got = heap.AllocObject(34);
  EXPECT_EQ(got, b36);     // 48 improved the best but the search went on to the exact 36
  EXPECT_EQ(cache.drops, 2);  // and stopped there
  heap.FreeBlock(got);
  heap.FreeBlock(b64);
  heap.FreeBlock(fill);
  heap.SetReclaimSource(nullptr);
}

TEST(BlockHeapReclaim, TakesTheBestClassSizeFreedWhenNoExactOne) {
  HeapPackage heap(LimitForArena(256));
  FakeCache cache(heap);
  heap.SetReclaimSource(&cache);
  void* b56 = heap.AllocObject(54);  // class size 56
  void* b48 = heap.AllocObject(46);  // class size 48
  void* b52 = heap.AllocObject(50);  // 52 is not a class size: does not count
  void* fill = heap.AllocObject(256 - 56 - 48 - 56 - 2);
  ASSERT_EQ(heap.ArenaUsed(), heap.ArenaSize());
  cache.blocks = {b56, b48, b52};
  void* got = heap.AllocObject(34);
  EXPECT_EQ(got, b48);
  EXPECT_EQ(cache.drops, 3);
  heap.FreeBlock(got);
  heap.FreeBlock(fill);
  heap.SetReclaimSource(nullptr);
}

TEST(BlockHeapArena, LastFreeReleasesTheArenaAndTheNextStartsAnew) {
  HeapPackage heap(LimitForArena(4096));
  void* a = heap.AllocObject(40);
  void* b = heap.AllocObject(40);
  heap.FreeBlock(a);
  EXPECT_TRUE(heap.HasArena());
  heap.FreeBlock(b);
  EXPECT_FALSE(heap.HasArena());
  EXPECT_EQ(heap.BlocksInUse(), 0u);
  void* c = heap.AllocObject(40);  // carved from a new arena: no stale free list entry
  EXPECT_TRUE(heap.HasArena());
  EXPECT_EQ(heap.ArenaUsed(), 48u);
  heap.FreeBlock(c);
}

TEST(BlockHeapArena, AProbeOf1064BytesOrLessMakesNoArena) {
  ChildResult r = RunInChild([] {
    HeapPackage heap(1064);
    heap.AllocObject(8);
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardError, "\n\aFatal Error: Heap block allocation\nAbnormal program termination\r\n");
}

TEST(BlockHeapFatal, ExhaustionOversizeAndUnfreedBlocks) {
  struct Case { const char* name; void (*body)(); const char* message; };
  const Case cases[] = {
      {"exhausted", [] { HeapPackage heap(LimitForArena(64)); for (;;) heap.AllocObject(30); },
       "Heap block allocation"},
      {"32 KB", [] { HeapPackage heap(LimitForArena(65536)); heap.AllocText(32766); },
       "Heap block allocation"},
      {"unfreed", [] { HeapPackage heap(LimitForArena(4096)); heap.AllocObject(10); },
       "~HeapPackage(), unfreed blocks"},
  };
  for (const Case& c : cases) ExpectFatal(c.body, c.message, c.name);
}

TEST(BlockHeapLimit, ParseLimitReadsSizesAndRefusesTheRest) {
  constexpr std::size_t M = std::size_t(1) << 20;
  // adjusted: raised to the smallest heap (-1), capped at the largest (+1); 4G itself is the
  // largest heap, which its offsets leave 16 bytes short, and is taken without a word.
  struct Case { const char* text; std::size_t limit; int adjusted = 0; };
  for (Case c : {Case{"512M", 512 * M}, {"2g", 2048 * M}, {"65536k", 64 * M},
                 {"100000000", 100000000}, {"1M", HeapPackage::kMinSetting, -1},
                 {"16383K", HeapPackage::kMinSetting, -1}, {"16M", HeapPackage::kMinSetting},
                 {"0", HeapPackage::kMinSetting, -1}, {"4G", HeapPackage::kMaxArena},
                 {"4294967296", HeapPackage::kMaxArena}, {"4294967297", HeapPackage::kMaxArena, 1},
                 {"4097M", HeapPackage::kMaxArena, 1},
                 {"64G", HeapPackage::kMaxArena, 1}, {"99999999999999999999", HeapPackage::kMaxArena, 1},
                 {"99999999999999999999G", HeapPackage::kMaxArena, 1},
                 {"", 0}, {"M", 0}, {"12X", 0}, {"-5M", 0}, {"5MB", 0}, {nullptr, 0}}) {
    int adjusted = 7;
    EXPECT_EQ(HeapPackage::ParseLimit(c.text, &adjusted), c.limit) << (c.text ? c.text : "(null)");
    if (c.limit != 0) EXPECT_EQ(adjusted, c.adjusted) << c.text;
    EXPECT_EQ(HeapPackage::ParseLimit(c.text), c.limit) << (c.text ? c.text : "(null)");
  }
}

// A limit set below the arena stops carving there; Room counts what is left to carve and the
// free blocks, so a reader can stop before the heap is full.
TEST(BlockHeapLimit, CarvingStopsAtALimitSetLaterAndRoomCountsFreeBlocks) {
  HeapPackage heap(LimitForArena(8192));
  void* first = heap.AllocObject(30);  // the arena exists now: 8192 bytes
  EXPECT_EQ(heap.Room(), 8192u - 32u);
  heap.SetLimit(1024);
  std::vector<void*> blocks;
  while (heap.Room() >= 32) blocks.push_back(heap.AllocObject(30));
  EXPECT_EQ(heap.ArenaUsed(), 1024u);
  EXPECT_EQ(blocks.size(), 1024u / 32u - 1u);
  heap.FreeBlock(blocks.back());
  blocks.pop_back();
  EXPECT_EQ(heap.Room(), 32u);
  blocks.push_back(heap.AllocObject(30));  // the freed block serves again
  EXPECT_EQ(heap.Room(), 0u);
  for (void* p : blocks) heap.FreeBlock(p);
  heap.FreeBlock(first);
}

TEST(BlockHeapLimit, TheDefaultFollowsTheMachine) {
  std::size_t limit = HeapPackage::DefaultLimit();
  EXPECT_GE(limit, HeapPackage::kDefaultLimit);
  EXPECT_LE(limit, HeapPackage::kMaxArena);
}

}  // namespace
