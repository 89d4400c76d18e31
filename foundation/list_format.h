// ListFormat: the tool that writes a whole collection as one line of text.
//
// An opening string, the items separated by a separator, a closing string, each item written
// by an element tool: collections print themselves this way ("(A, B)"), and key lists and
// job descriptions in menus and help are built with it. With `nested` set, items that are
// themselves collections are written with the same format, recursively. Formats are
// hash-consed on the shared plain tool's class, so equal requests give one object; the three
// strings are the caller's constants, compared by content and never copied or freed.
//
// Written on a text-fitting stream, a list format centres every line of the stream.
//
//   Ref<Tool> words(MakeListFormat(nullptr, nullptr, 0));   // "A B C"
//   Ref<Tool> tuple(MakeListFormat(nullptr, nullptr, nullptr, nullptr, 1));  // "(A, (B, C))"
//   WriteItem(tuple.get(), collection, std::cout);
#pragma once

#include "foundation/tool.h"

class ListFormat : public SharedPlainTool {
 public:
  ListFormat(Tool* element, const char* separator, const char* opening, const char* closing,
             int nested);
  ~ListFormat() override;  // leaves the hash package, releases the element tool
  UnequalFunction MGetUnequalPFI() override;
  std::ostream& MOutItemToV(Item* item, std::ostream& stream) override;
  void MOutItemToV(Item* item, DFStream& stream) override;

  Tool* element;  // one user
  const char* separator;
  const char* opening;
  const char* closing;
  int16_t nested;
};

// Separator " " when null, no opening or closing. A null element tool is the plain tool;
// the caller's user of it passes to the format. Returns the entered format, one user.
Tool* MakeListFormat(Tool* element, const char* separator, int nested);
// Separator ", ", opening "(" and closing ")" for the null ones.
Tool* MakeListFormat(Tool* element, const char* separator, const char* opening,
                     const char* closing, int nested);
