// LineSpan: one line of a file, as the byte range from its first byte to just past its line
// feed; hash-consed, so a line reached forwards and backwards is one object and the memo
// tables of the line steps recognise it.
//
// A span with start = end stands outside the lines: (-1, -1) before the first line, (size,
// size) after the last.
#pragma once
#include <cstdint>

#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"

class LineSpan : public HashItem {
 public:
  LineSpan(Ref<TextItem> name, int64_t start, int64_t end);
  ~LineSpan() override;  // leaves the hash package
  UnequalFunction MGetUnequalPFI() override;

  bool IsEmpty() const { return start == end; }

  Ref<TextItem> name;  // the file's full path text, interned: identifies the file
  int64_t start;
  int64_t end;
};

// The one shared span of the file named `name` (interned) from start to end,
// hashed by a mix of start + end.
Ref<LineSpan> MakeLineSpan(Ref<TextItem> name, int64_t start, int64_t end);
