// RecyclePool: free lists of disposed objects, flushed when their class has no live object.
#include "foundation/recycle_pool.h"

#include "foundation/block_heap.h"
#include "foundation/fatal_error.h"
#include "foundation/hash_package.h"

RecyclePool::RecyclePool(uint16_t elementSize) : elementSize_(elementSize) {
  CheckReady(TheHeap());
}

RecyclePool::~RecyclePool() {
  // Live objects left at this point are a leak the heap's own check reports; the waiting
  // ones are ours to free, and the heap's pool list must not keep pointing at us.
  Flush();
  Delist();
}

HashItem* RecyclePool::Take() {
  if (liveCount_++ == 0) Enlist();
  HashItem* item = freeList_;
  if (item == nullptr) return nullptr;
  freeList_ = item->chain;
  --freeCount_;
  item->chain = nullptr;
  item->hash = -2;
  item->users = 0;
  return item;
}

void RecyclePool::GiveBack(HashItem* disposed) {
  if (liveCount_ <= 0) FatalError("RecyclePool::GiveBack(), live count");
  disposed->chain = freeList_;
  freeList_ = disposed;
  ++freeCount_;
  if (--liveCount_ == 0) Flush();
}

void RecyclePool::Flush() {
  // Detach the list first: a destructor that builds or disposes another object of this
  // class must find the pool in a consistent state.
  HashItem* item = freeList_;
  freeList_ = nullptr;
  freeCount_ = 0;
  if (liveCount_ == 0) Delist();
  while (item != nullptr) {
    HashItem* next = item->chain;
    item->chain = nullptr;
    delete item;
    item = next;
  }
}

void RecyclePool::Enlist() {
  if (listed_) return;
  HeapPackage& heap = TheHeap();
  nextPool = heap.poolList;
  heap.poolList = this;
  listed_ = true;
}

void RecyclePool::Delist() {
  if (!listed_) return;
  RecyclePool** link = &TheHeap().poolList;
  while (*link != nullptr && *link != this) link = &(*link)->nextPool;
  if (*link == this) *link = nextPool;
  nextPool = nullptr;
  listed_ = false;
}
