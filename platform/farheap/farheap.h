// The host source of the block heap's arena.
//
// The block heap takes one large region from here the first time it needs memory and gives
// it back when its last block returns. On DOS this was the far heap; here it is the C
// allocator. Allocate returns null when the host refuses, which the heap's probe relies on.
// The host also says how much memory the machine has and what the user set as the heap's
// limit, so that the heap's default follows the machine.
#pragma once
#include <cstddef>

namespace farheap {

// A block of at least `bytes` bytes, 16-byte aligned, or null when the host has none.
void* Allocate(std::size_t bytes);

// Returns a block obtained from Allocate. Null is ignored.
void Release(void* block);

// The machine's physical memory in bytes (0 when the host does not say).
std::size_t PhysicalMemory();

// The user's setting of the heap limit: the environment variable TEV_HEAP, or null.
const char* LimitSetting();

}  // namespace farheap
