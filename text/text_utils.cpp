/*
 * Joins C strings into one heap block, swaps bytes in place, orders 64-bit numbers and puts counts
 * into words; the functions are independent and share no state.
 */
#include "text/text_utils.h"

#include <cstring>

#include "foundation/block_heap.h"

char* JoinText(const char* a, const char* b, const char* c, const char* d) {
  const char* parts[4] = {a, b, c, d};
  std::size_t lengths[4] = {0, 0, 0, 0};
  std::size_t total = 0;
  int count = 0;
  for (const char* part : parts) {
    // The first null hides whatever follows it: JoinText("a", nullptr, "b") gives "a".
    if (part == nullptr) break;
    lengths[count] = std::strlen(part);
    total += lengths[count];
    ++count;
  }
  char* text = static_cast<char*>(AllocText(total + 1));
  char* out = text;
  for (int i = 0; i < count; ++i) {
    std::memcpy(out, parts[i], lengths[i]);
    out += lengths[i];
  }
  *out = '\0';
  return text;
}

int ReplaceChars(char* buffer, int n, char from, char to) {
  int replaced = 0;
  for (int i = 0; i < n; ++i) {
    if (buffer[i] == from) {
      buffer[i] = to;
      ++replaced;
    }
  }
  return replaced;
}

int CompareLongs(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::string CountText(std::int64_t n, const char* one, const char* many) {
  // Exactly 1 takes `one`; 0 and -1 take `many`.
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
