// RecyclePool: a free list of disposed objects of one frequently built class.
//
// Memo entries, collection nodes and rectangles are built and disposed over and over in
// inner loops. Their class's MDisposeV hands a disposed object to the class's pool instead
// of freeing it, and the class's creation function asks the pool first, so the next object
// reuses the block without a trip through the heap. The free list is linked through the
// HashItem chain link, which a disposed object no longer needs.
//
// The pool counts its class's live objects (taken and not yet given back). While that count
// is above 0 the pool sits in the heap package's list of active pools; when it returns to 0
// the pool is flushed: every waiting object is destroyed with `delete`, so the class's
// destructor must release only fields that are not null (MDisposeV releases and nulls them
// before giving the object back).
//
//   HashItem* recycled = pool.Take();            // the object now counts as live
//   Node* node = recycled ? static_cast<Node*>(recycled) : new Node;
//   ...
//   void Node::MDisposeV() { ...release and null fields...; pool.GiveBack(this); }
#pragma once
#include <cstdint>

#include "foundation/package.h"

class HashItem;

class RecyclePool : public Package {
 public:
  explicit RecyclePool(uint16_t elementSize);  // needs the heap package
  ~RecyclePool();
  RecyclePool(const RecyclePool&) = delete;
  RecyclePool& operator=(const RecyclePool&) = delete;

  // A recycled object (users 0, not entered, chain null) or null, in which case the caller
  // builds a new one with `new`. Either way the object counts as live from now on.
  HashItem* Take();
  // Takes back an object that left its hash package and released (and nulled) its fields.
  // Flushes the pool when the live count reaches 0.
  void GiveBack(HashItem* disposed);

  int32_t LiveCount() const { return liveCount_; }
  int32_t FreeCount() const { return freeCount_; }
  uint16_t ElementSize() const { return elementSize_; }
  bool IsListed() const { return listed_; }

  // Link in the heap package's list of active pools.
  RecyclePool* nextPool = nullptr;

 private:
  void Flush();
  void Enlist();
  void Delist();

  uint16_t elementSize_;
  HashItem* freeList_ = nullptr;
  int32_t freeCount_ = 0;
  int32_t liveCount_ = 0;
  bool listed_ = false;
};
