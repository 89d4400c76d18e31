// LRUEntry: an object the LRU heap can keep alive, linked into the heap's tree by itself.
//
// The LRU heap (foundation/lru_heap.h) is an implicit binary tree by position: the links
// and the position live in the entries, so inserting, touching and dropping allocate
// nothing. Position 0 means "not in the LRU heap". Only subclasses (the memo entries) are
// built; LRUEntry itself has no equality.
#pragma once
#include <cstdint>

#include "foundation/hash_package.h"

class LRUEntry : public HashItem {
 public:
  LRUEntry() = default;
  ~LRUEntry() override;  // an entry still linked into the LRU heap is a fatal error
  UnequalFunction MGetUnequalPFI() override;  // subclasses define equality

  bool InLRUHeap() const { return position != 0; }

  LRUEntry* left = nullptr;
  LRUEntry* right = nullptr;
  int32_t position = 0;  // 1-based position in the LRU heap's tree; 0 when not in it
};
