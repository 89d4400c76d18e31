// The buffer of one file copy: the largest block the allocator grants, from 61 KB down to
// 1 KB in 4 KB steps (at most 16 tries).
//
// The buffer comes from the C++ allocator, not the block heap, whose blocks stay below 32 KB.
// A test can lower the largest size the allocator is allowed to grant, to drive the small
// and the failing cases.
//
//   std::size_t size = 0;
//   char* buffer = AllocCopyBuffer(&size);   // null: no size could be had
//   ...
//   FreeCopyBuffer(buffer);
#pragma once
#include <cstddef>

inline constexpr std::size_t kCopyBufferLargest = 61 * 1024;
inline constexpr std::size_t kCopyBufferStep = 4 * 1024;

// The first size of 61, 57, ... 1 KB that can be allocated; its size in *size. Null when none.
char* AllocCopyBuffer(std::size_t* size);
void FreeCopyBuffer(char* buffer);

// For tests: sizes above limit are refused as if memory were short (0: no buffer at all).
// Returns the previous limit; the default is kCopyBufferLargest.
std::size_t SetCopyBufferLimit(std::size_t limit);
