// LineRow: the item a browsed list shows for one line: the line's span and the open file to
// read its bytes from.
#pragma once
#include "files/line_span.h"
#include "files/open_file.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"

class LineRow : public HashItem {
 public:
  LineRow(Ref<LineSpan> span, Ref<OpenFile> file);
  ~LineRow() override;
  UnequalFunction MGetUnequalPFI() override;  // identity: rows are never entered

  Ref<LineSpan> span;
  Ref<OpenFile> file;
};
