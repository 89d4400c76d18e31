// The LRU heap: tree shape after inserts and touches, drops, clients, the limit, and the
// block heap reclaiming memory by dropping entries.
#include "foundation/lru_heap.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "foundation/ref.h"
#include "tests/support/child_process.h"

namespace {

int destroyed = 0;

class Probe : public LRUEntry {
 public:
  explicit Probe(char n = '?') : name(n) {}
  ~Probe() override { ++destroyed; }
  char name;
};

// Every position 1..count holds an entry that knows its position, the children of the last
// positions are null, and nothing else is linked.
void ExpectWellFormed(const LRUHeap& heap) {
  std::set<LRUEntry*> seen;
  for (int32_t p = 1; p <= heap.Count(); ++p) {
    LRUEntry* e = heap.EntryAt(p);
    ASSERT_NE(e, nullptr) << p;
    ASSERT_EQ(e->position, p);
    ASSERT_TRUE(seen.insert(e).second) << "entry linked twice at " << p;
    int32_t depthBit = 1;
    while (depthBit * 2 <= p) depthBit *= 2;
    int32_t leftChild = p + depthBit, rightChild = p + 2 * depthBit;
    ASSERT_EQ(e->left == nullptr, leftChild > heap.Count()) << p;
    ASSERT_EQ(e->right == nullptr, rightChild > heap.Count()) << p;
    if (e->left) {
      ASSERT_EQ(e->left->position, leftChild);
    }
    if (e->right) {
      ASSERT_EQ(e->right->position, rightChild);
    }
  }
}

class LRUHeapTest : public ::testing::Test {
 protected:
  void SetUp() override { destroyed = 0; }
  void TearDown() override {
    while (heap.MDropI() != 0) {
    }
  }
  // A new entry put into the heap, which takes a user; the test keeps the creator's.
  Ref<Probe> Touched(char name) {
    Ref<Probe> p(new Probe(name));
    heap.MTouchV(p.get());
    return p;
  }
  LRUHeap heap;
};

TEST_F(LRUHeapTest, InsertionPutsTheNewestAtTheRootAndDropsTheLastPosition) {
  Ref<Probe> a = Touched('A'), b = Touched('B'), c = Touched('C');
  EXPECT_EQ(heap.Count(), 3);
  EXPECT_EQ(heap.Root(), c.get());
  EXPECT_EQ(heap.EntryAt(2), a.get());
  EXPECT_EQ(heap.EntryAt(3), b.get());
  EXPECT_EQ(a->users, 1);  // ours and the heap's
  ExpectWellFormed(heap);

  EXPECT_EQ(heap.MDropI(), 1);
  EXPECT_EQ(heap.Count(), 2);
  EXPECT_EQ(b->position, 0);
  EXPECT_EQ(b->users, 0);  // the heap let go of its user
  EXPECT_EQ(heap.Root(), c.get());
  EXPECT_EQ(heap.EntryAt(2), a.get());
  ExpectWellFormed(heap);
}

TEST_F(LRUHeapTest, TouchingTheRootChangesNothingAndPositionTwoSwaps) {
  Ref<Probe> a = Touched('A'), b = Touched('B'), c = Touched('C');
  heap.MTouchV(c.get());
  EXPECT_EQ(heap.Root(), c.get());
  EXPECT_EQ(heap.EntryAt(2), a.get());
  EXPECT_EQ(heap.EntryAt(3), b.get());
  EXPECT_EQ(c->users, 1);  // touching an entry in the heap takes no further user

  heap.MTouchV(a.get());
  EXPECT_EQ(heap.Root(), a.get());
  EXPECT_EQ(heap.EntryAt(2), c.get());
  EXPECT_EQ(heap.EntryAt(3), b.get());
  ExpectWellFormed(heap);
}

TEST_F(LRUHeapTest, ADroppedEntryStillHeldLivesOnAndReturnsOnItsNextTouch) {
  Ref<Probe> a = Touched('A');
  heap.MDropI();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(a->position, 0);
  EXPECT_EQ(a->users, 0);
  heap.MTouchV(a.get());
  EXPECT_EQ(heap.Count(), 1);
  EXPECT_EQ(heap.Root(), a.get());
  EXPECT_EQ(a->users, 1);
  a.Reset();
  EXPECT_EQ(destroyed, 0);  // the heap's user keeps it
  heap.MDropI();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(heap.MDropI(), 0);  // empty: harmless
}

TEST_F(LRUHeapTest, TheLastClientLeavingDrainsEverything) {
  heap.MObligateV();
  heap.MObligateV();
  for (char n = 'A'; n < 'F'; ++n) Touched(n);  // only the heap holds them now
  heap.MReleaseV();
  EXPECT_EQ(heap.Count(), 5);
  EXPECT_EQ(destroyed, 0);
  heap.MReleaseV();
  EXPECT_EQ(heap.Count(), 0);
  EXPECT_EQ(heap.Root(), nullptr);
  EXPECT_EQ(destroyed, 5);
}

TEST_F(LRUHeapTest, InsertingPastTheLimitDropsTheLastPosition) {
  EXPECT_EQ(heap.Limit(), 32767);
  for (int i = 0; i < 32767; ++i) Touched('x');  // held by the heap alone
  EXPECT_EQ(heap.Count(), 32767);
  EXPECT_EQ(destroyed, 0);
  Ref<Probe> extra = Touched('y');
  EXPECT_EQ(heap.Count(), 32767);
  EXPECT_EQ(heap.Root(), extra.get());
  EXPECT_EQ(destroyed, 1);  // the entry pushed to the new last position, released
  ExpectWellFormed(heap);
}

TEST_F(LRUHeapTest, RandomTouchesAndDropsKeepTheTreeWhole) {
  std::mt19937 random(1234);
  std::vector<Ref<Probe>> pool;
  for (int i = 0; i < 300; ++i) pool.emplace_back(new Probe('r'));
  std::set<LRUEntry*> model;
  for (int step = 0; step < 4000; ++step) {
    int action = int(random() % 10);
    if (action < 8) {
      Probe* p = pool[random() % pool.size()].get();
      heap.MTouchV(p);
      model.insert(p);
      ASSERT_EQ(heap.Root(), p) << step;
    } else if (heap.Count() > 0) {
      LRUEntry* last = heap.EntryAt(heap.Count());
      heap.MDropI();
      model.erase(last);
      ASSERT_EQ(last->position, 0);
    }
    ASSERT_EQ(heap.Count(), int32_t(model.size())) << step;
    ExpectWellFormed(heap);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (auto& p : pool) {
    EXPECT_EQ(p->users, model.count(p.get()) ? 1 : 0);
  }
}

// The heap's algorithm as designed, written the plain way: every walk follows the links
// from the root. The heap finds the entries on a walk by position instead; both must move
// every entry to the same place.
struct ModelNode {
  ModelNode* left = nullptr;
  ModelNode* right = nullptr;
  int32_t position = 0;
};

class ModelHeap {
 public:
  ModelNode** CellOf(int32_t position) {
    ModelNode** cell = &root;
    for (uint32_t bits = uint32_t(position); bits > 1; bits >>= 1) {
      cell = (bits & 1) ? &(*cell)->right : &(*cell)->left;
    }
    return cell;
  }
  static void TakePlace(ModelNode* carry, const ModelNode* displaced) {
    carry->position = displaced->position;
    carry->left = displaced->left;
    carry->right = displaced->right;
  }
  void Insert(ModelNode* x) {
    int bits = int16_t(++insertClock);
    ModelNode* carry = x;
    ModelNode** cell = &root;
    while (*cell != nullptr) {
      ModelNode* displaced = *cell;
      TakePlace(carry, displaced);
      *cell = carry;
      carry = displaced;
      cell = (bits & 1) ? &(*cell)->right : &(*cell)->left;
      bits >>= 1;
    }
    ++count;
    *CellOf(count) = carry;
    carry->position = count;
    carry->left = carry->right = nullptr;
  }
  void Touch(ModelNode* x) {
    if (x->position == 0) return Insert(x);
    const int32_t p = x->position;
    ModelNode* const left = x->left;
    ModelNode* const right = x->right;
    int a = int16_t(++touchClock);
    uint32_t b = uint32_t(p);
    ModelNode* carry = x;
    ModelNode** cellA = &root;
    ModelNode** cellB = &root;
    while (b != 1) {
      ModelNode* displaced = *cellA;
      TakePlace(carry, displaced);
      *cellA = carry;
      carry = displaced;
      cellA = (a & 1) ? &(*cellA)->right : &(*cellA)->left;
      a >>= 1;
      cellB = (b & 1) ? &(*cellB)->right : &(*cellB)->left;
      b >>= 1;
    }
    carry->position = p;
    carry->left = left;
    carry->right = right;
    *cellB = carry;
  }
  ModelNode* DropLast() {
    ModelNode** cell = CellOf(count);
    ModelNode* x = *cell;
    *cell = nullptr;
    x->position = 0;
    x->left = x->right = nullptr;
    --count;
    return x;
  }
  ModelNode* root = nullptr;
  int32_t count = 0;
  uint16_t insertClock = 0, touchClock = 0;
};

TEST_F(LRUHeapTest, EveryEntryEndsWhereTheDesignedWalksPutIt) {
  // Random touches, inserts and drops on a heap some levels deep.
  std::mt19937 random(77);
  constexpr int kEntries = 700;
  std::vector<Ref<Probe>> probes;
  std::vector<ModelNode> nodes(kEntries);
  for (int i = 0; i < kEntries; ++i) probes.emplace_back(new Probe('m'));
  ModelHeap model;
  for (int step = 0; step < 30000; ++step) {
    const int action = int(random() % 16);
    if (action < 13 || heap.Count() == 0) {
      // Mostly entries already in the heap (touches), sometimes new ones (inserts).
      const int i = int(random() % kEntries);
      heap.MTouchV(probes[i].get());
      model.Touch(&nodes[i]);
    } else {
      heap.MDropI();
      model.DropLast();
    }
    ASSERT_EQ(heap.Count(), model.count) << step;
    for (int i = 0; i < kEntries; ++i) {
      ASSERT_EQ(probes[i]->position, nodes[i].position) << "entry " << i << ", step " << step;
    }
    if (step % 97 == 0) ExpectWellFormed(heap);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// An entry whose payload lives in a small heap of its own, so filling that heap and asking
// it for more shows whether it drops our entries to make room.
class Cached : public LRUEntry {
 public:
  Cached(HeapPackage& heap, std::size_t bytes) : heap_(heap), payload(heap.AllocObject(bytes)) {}
  ~Cached() override { heap_.FreeBlock(payload); }
  HeapPackage& heap_;
  void* payload;
};

std::size_t LimitForArena(std::size_t arena) { return arena + 1064; }

TEST(LRUHeapReclaim, AFullHeapDropsTheLastEntryAndTakesItsBlock) {
  HeapPackage small(LimitForArena(1024));
  LRUHeap cache(&small);
  EXPECT_EQ(cache.ReclaimHeap(), &small);
  // Fill the arena with 64-byte payloads, each held only by the cache.
  while (small.ArenaSize() == 0 || small.ArenaSize() - small.ArenaUsed() >= 64) {
    cache.MTouchV(Ref<Cached>(new Cached(small, 62)).get());
  }
  int32_t before = cache.Count();
  ASSERT_GT(before, 10);
  void* expected = static_cast<Cached*>(cache.EntryAt(before))->payload;

  void* got = small.AllocObject(62);
  EXPECT_EQ(got, expected);  // the last position's block, freed by the drop
  EXPECT_EQ(cache.Count(), before - 1);
  small.FreeBlock(got);
  while (cache.MDropI() != 0) {
  }
  EXPECT_EQ(small.BlocksInUse(), 0u);
}

TEST(LRUHeapReclaim, WithoutTheCacheWiredTheSameRequestIsFatal) {
  ChildResult r = RunInChild([] {
    HeapPackage small(LimitForArena(1024));
    LRUHeap cache;  // not the heap's reclaim source
    while (small.ArenaSize() == 0 || small.ArenaSize() - small.ArenaUsed() >= 64) {
      cache.MTouchV(Ref<Cached>(new Cached(small, 62)).get());
    }
    small.AllocObject(62);
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardError, "\n\aFatal Error: Heap block allocation\nAbnormal program termination\r\n");
}

TEST(LRUHeapGlobal, TheProgramsCacheServesTheProgramsHeap) {
  EXPECT_TRUE(TheLRUHeap().IsReady());
  EXPECT_EQ(TheLRUHeap().ReclaimHeap(), &TheHeap());
  EXPECT_EQ(TheLRUHeap().Count(), 0);
}

TEST(LRUHeapFatal, MiscountsEndTheProgram) {
  struct Case { const char* name; void (*body)(); const char* message; };
  const Case cases[] = {
      {"client left at exit", [] { LRUHeap h; h.MObligateV(); h.~LRUHeap(); },
       "~LRUHeap(), user miscount"},
      {"one release too many", [] { LRUHeap h; h.MReleaseV(); },
       "LRUHeap::MReleaseV(), user miscount"},
      {"entry destroyed while in the heap", [] {
         LRUHeap h;
         Probe* p = new Probe;
         h.MTouchV(p);
         delete p;
       }, "LRUEntry::~LRUEntry(), entry still in the LRU heap"},
  };
  for (const Case& c : cases) ExpectFatal(c.body, c.message, c.name);
}

}  // namespace
