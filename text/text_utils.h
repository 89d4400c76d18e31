// Small string helpers shared by every subsystem: joining texts into a new heap text,
// replacing characters in place, the sign of a difference, and counts in words.
#pragma once
#include <cstdint>
#include <string>

// A new text from the block heap (AllocText) holding the concatenation of the given
// zero-terminated strings. A null argument ends the list, so JoinText(nullptr) is "".
// The block holds exactly the total length plus one; the caller frees it with FreeBlock.
char* JoinText(const char* a, const char* b = nullptr, const char* c = nullptr,
               const char* d = nullptr);

// Replaces every byte equal to `from` within the first n bytes of buffer by `to`;
// returns how many were replaced.
int ReplaceChars(char* buffer, int n, char from, char to);

// The sign of a - b: -1, 0 or +1 (64-bit, so no difference can overflow).
int CompareLongs(int64_t a, int64_t b);

// A count with its noun in the right number: CountText(1, "file", "files") is "1 file".
std::string CountText(std::int64_t n, const char* one, const char* many);
