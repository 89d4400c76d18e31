// TextItem: the program's string as a shareable item.
//
// Every text that is shared, shown in a list, used as a key name, a job description, a menu
// entry, a path component or a message is a TextItem, so it can be counted, hash-consed (one
// object for equal texts through InternText) and written by tools like any other item. The
// characters live zero-terminated in a text block of the block heap owned by the item.
#pragma once
#include <cstdint>
#include <string_view>

#include "foundation/hash_package.h"

class TextItem : public HashItem {
 public:
  TextItem(const char* characters, int32_t length);  // copies length characters
  explicit TextItem(int32_t length);                 // room for length characters, zeroed end
  ~TextItem() override;

  UnequalFunction MGetUnequalPFI() override;
  CompareFunction MGetComparePFI() override;
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;

  const char* Text() const { return text; }
  std::string_view View() const { return {text, std::size_t(length)}; }

  int32_t length;
  char* text;
};

// A new, not entered text item holding a copy of the characters; one user.
TextItem* MakeText(const char* characters);
TextItem* MakeText(std::string_view characters);
// A new, not entered text item with room for n characters (byte n is zero).
TextItem* MakeTextOfLength(int32_t n);
// The one shared text item with these characters (hash value ByteSum of the characters).
TextItem* InternText(const char* characters);
TextItem* InternText(std::string_view characters);
// A new heap text (AllocText) with a copy of the item's characters; the caller frees it.
char* CopyText(const TextItem* item);
// strncmp over the shorter length as unsigned bytes, then the difference of the lengths.
int CompareTexts(Item* a, Item* b);
