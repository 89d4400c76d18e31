#include "platform/farheap/farheap.h"

#include <cstdlib>

namespace farheap {

void* Allocate(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  return std::aligned_alloc(16, (bytes + 15) / 16 * 16);
}

void Release(void* block) { std::free(block); }

}  // namespace farheap
