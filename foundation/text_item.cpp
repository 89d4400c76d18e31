/*
 * Each item owns one heap block of length + 1 bytes, which the constructors allocate and the
 * destructor frees. Interning builds a complete item first, then hands it to the hash package with
 * two hashes of its bytes. Comparing and writing go by length, not by the terminator, so zero
 * bytes inside a text count.
 */
#include "foundation/text_item.h"

#include <cstring>
#include <ostream>

#include "foundation/block_heap.h"

TextItem::TextItem(const char* characters, int32_t n) : length(n) {
  text = static_cast<char*>(AllocText(std::size_t(n) + 1));
  std::memcpy(text, characters, std::size_t(n));
  text[n] = '\0';
}

// Writes only the terminator; the caller fills the n bytes before it.
TextItem::TextItem(int32_t n) : length(n) {
  text = static_cast<char*>(AllocText(std::size_t(n) + 1));
  text[n] = '\0';
}

TextItem::~TextItem() {
  if (hash >= 0) MDeleteV(this);
  FreeBlockAndClear(&text);
}

// The ordering doubles as the unequal test, since it gives 0 only for the same length and bytes.
UnequalFunction TextItem::MGetUnequalPFI() { return CompareTexts; }
CompareFunction TextItem::MGetComparePFI() { return CompareTexts; }

void TextItem::MOutToV(std::ostream& stream) { stream.write(text, length); }

TextItem* MakeText(const char* characters) {
  return new TextItem(characters, int32_t(std::strlen(characters)));
}

TextItem* MakeText(std::string_view characters) {
  return new TextItem(characters.data(), int32_t(characters.size()));
}

TextItem* MakeTextOfLength(int32_t n) { return new TextItem(n); }

TextItem* InternText(std::string_view characters) {
  TextItem* item = MakeText(characters);
  return MInternUHashItem(item, ByteSum(characters.data(), characters.size()),
                         WideHashOf(characters.data(), characters.size()));
}

TextItem* InternText(const char* characters) { return InternText(std::string_view(characters)); }

char* CopyText(const TextItem* item) {
  char* copy = static_cast<char*>(AllocText(std::size_t(item->length) + 1));
  std::memcpy(copy, item->text, std::size_t(item->length) + 1);
  return copy;
}

int CompareTexts(Item* a, Item* b) {
  auto* ta = static_cast<TextItem*>(a);
  auto* tb = static_cast<TextItem*>(b);
  // For "AB" against "ABC" the first 2 bytes match, so the lengths decide: 2 < 3 gives -1.
  int32_t shorter = ta->length < tb->length ? ta->length : tb->length;
  int c = std::memcmp(ta->text, tb->text, std::size_t(shorter));  // unsigned bytes
  if (c != 0) return c < 0 ? -1 : 1;
  return ta->length < tb->length ? -1 : (ta->length > tb->length ? 1 : 0);
}
