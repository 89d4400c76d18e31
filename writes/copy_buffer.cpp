// The file copy's buffer: the largest size granted of 16 sizes in 4 KB steps.
#include "writes/copy_buffer.h"

#include <new>

namespace {

std::size_t limit = kCopyBufferLargest;

}  // namespace

char* AllocCopyBuffer(std::size_t* size) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::size_t want = kCopyBufferLargest - std::size_t(attempt) * kCopyBufferStep;
    if (want > limit) continue;
    char* buffer = new (std::nothrow) char[want];
    if (buffer != nullptr) {
      *size = want;
      return buffer;
    }
  }
  *size = 0;
  return nullptr;
}

void FreeCopyBuffer(char* buffer) { delete[] buffer; }

std::size_t SetCopyBufferLimit(std::size_t newLimit) {
  std::size_t previous = limit;
  limit = newLimit;
  return previous;
}
