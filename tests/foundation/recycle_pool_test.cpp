// Recycling pools: reuse of disposed objects, the heap's list of active pools, and the
// flush when the last live object comes back.
#include "foundation/recycle_pool.h"

#include <gtest/gtest.h>

#include "foundation/block_heap.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "tests/support/child_process.h"

namespace {

int heldDestroyed = 0;
int nodesDestroyed = 0;

class Held : public HashItem {
 public:
  ~Held() override { ++heldDestroyed; }
};

// A pooled class as the real ones are written: MDisposeV releases and nulls its field and
// goes back to the pool; the destructor releases only what is still set.
class Node : public HashItem {
 public:
  static Node* Make(RecyclePool& pool, Item* held) {
    HashItem* recycled = pool.Take();
    Node* node = recycled != nullptr ? static_cast<Node*>(recycled) : new Node(pool);
    node->held = held;
    return node;
  }
  ~Node() override {
    ++nodesDestroyed;
    Release(held);
  }
  void MDisposeV() override {
    Item* old = held;
    held = nullptr;
    Release(old);
    pool_.GiveBack(this);
  }
  Item* held = nullptr;

 private:
  explicit Node(RecyclePool& pool) : pool_(pool) {}
  RecyclePool& pool_;
};

class RecyclePoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    heldDestroyed = 0;
    nodesDestroyed = 0;
    blocks = TheHeap().BlocksInUse();
  }
  uint32_t blocks = 0;
};

TEST_F(RecyclePoolTest, DisposedObjectsAreReusedWhileOthersLive) {
  RecyclePool pool(sizeof(Node));
  Node* a = Node::Make(pool, nullptr);  // nothing to recycle yet: built new
  EXPECT_EQ(pool.LiveCount(), 1);
  EXPECT_EQ(pool.FreeCount(), 0);
  Node* b = Node::Make(pool, new Held);
  EXPECT_EQ(pool.LiveCount(), 2);
  b->hash = -1;  // as if it had been entered and removed
  b->MObligateV();
  b->MReleaseV();
  b->MReleaseV();
  EXPECT_EQ(pool.LiveCount(), 1);
  EXPECT_EQ(pool.FreeCount(), 1);
  EXPECT_EQ(heldDestroyed, 1);  // released when the node was disposed
  EXPECT_EQ(nodesDestroyed, 0);

  Node* c = Node::Make(pool, nullptr);
  EXPECT_EQ(c, b);  // the same block, reused
  EXPECT_EQ(c->hash, -2);
  EXPECT_EQ(c->users, 0);
  EXPECT_EQ(c->chain, nullptr);
  EXPECT_EQ(pool.FreeCount(), 0);
  Release(a);
  Release(c);
}

TEST_F(RecyclePoolTest, TheLastObjectBackFlushesThePoolAndTheNextIsBuiltNew) {
  RecyclePool pool(sizeof(Node));
  Node* nodes[3];
  for (Node*& n : nodes) n = Node::Make(pool, new Held);
  EXPECT_TRUE(pool.IsListed());
  EXPECT_EQ(TheHeap().poolList, &pool);
  Release(nodes[0]);
  Release(nodes[1]);
  EXPECT_EQ(pool.FreeCount(), 2);
  EXPECT_EQ(nodesDestroyed, 0);
  Release(nodes[2]);
  EXPECT_EQ(nodesDestroyed, 3);  // every pooled object at once
  EXPECT_EQ(heldDestroyed, 3);   // each field released once, by MDisposeV, not again
  EXPECT_EQ(pool.FreeCount(), 0);
  EXPECT_EQ(pool.LiveCount(), 0);
  EXPECT_FALSE(pool.IsListed());
  EXPECT_EQ(TheHeap().poolList, nullptr);
  EXPECT_EQ(TheHeap().BlocksInUse(), blocks);
  EXPECT_EQ(pool.Take(), nullptr);  // nothing left to recycle: the caller builds anew
  pool.GiveBack(new HashItem);      // stands for that object, disposed again
}

TEST_F(RecyclePoolTest, ActivePoolsAreListedInTheHeapAndLeaveItInAnyOrder) {
  RecyclePool first(8), second(8), third(8);
  Node* a = Node::Make(first, nullptr);
  Node* b = Node::Make(second, nullptr);
  Node* c = Node::Make(third, nullptr);
  EXPECT_EQ(TheHeap().poolList, &third);
  EXPECT_EQ(third.nextPool, &second);
  EXPECT_EQ(second.nextPool, &first);
  Release(b);  // the middle one
  EXPECT_EQ(third.nextPool, &first);
  Release(c);
  EXPECT_EQ(TheHeap().poolList, &first);
  Release(a);
  EXPECT_EQ(TheHeap().poolList, nullptr);
}

TEST_F(RecyclePoolTest, ADestroyedPoolLeavesNoDanglingLink) {
  Node* survivor;
  {
    RecyclePool doomed(8);
    survivor = Node::Make(doomed, nullptr);
    survivor->chain = nullptr;
    EXPECT_EQ(TheHeap().poolList, &doomed);
  }
  EXPECT_EQ(TheHeap().poolList, nullptr);
  delete survivor;  // its pool is gone: free it directly
}

TEST(RecyclePoolFatal, GivingBackMoreThanWasTakenEndsTheProgram) {
  ChildResult r = RunInChild([] {
    RecyclePool pool(8);
    pool.GiveBack(new HashItem);
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardError,
            "\n\aFatal Error: RecyclePool::GiveBack(), live count\nAbnormal program termination\r\n");
}

}  // namespace
