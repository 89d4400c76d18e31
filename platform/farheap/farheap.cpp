/*
 * Thin wrappers over the C library and sysconf that keep no state between calls.
 */
#include "platform/farheap/farheap.h"

#include <unistd.h>

#include <cstdlib>

namespace farheap {

void* Allocate(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  // The size must be a multiple of the alignment: 100 bytes become 112.
  return std::aligned_alloc(16, (bytes + 15) / 16 * 16);
}

void Release(void* block) { std::free(block); }

std::size_t PhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return std::size_t(pages) * std::size_t(pageSize);
}

const char* LimitSetting() { return std::getenv("TEV_HEAP"); }

}  // namespace farheap
