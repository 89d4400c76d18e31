// The host source of the block heap's arena.
//
// The block heap takes one large region from here the first time it needs memory and gives
// it back when its last block returns. On DOS this was the far heap; here it is the C
// allocator. Allocate returns null when the host refuses, which the heap's probe relies on.
#pragma once
#include <cstddef>

namespace farheap {

// A block of at least `bytes` bytes, 16-byte aligned, or null when the host has none.
void* Allocate(std::size_t bytes);

// Returns a block obtained from Allocate. Null is ignored.
void Release(void* block);

}  // namespace farheap
