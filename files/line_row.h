// LineRow: the item a browsed list shows for one line: the line's span and the open file to
// read its bytes from.
#pragma once
#include "foundation/hash_package.h"

class LineSpan;
class OpenFile;

class LineRow : public HashItem {
 public:
  LineRow(LineSpan* span, OpenFile* file);  // takes over both users
  ~LineRow() override;                      // releases both
  UnequalFunction MGetUnequalPFI() override;  // identity: rows are never entered

  LineSpan* span;
  OpenFile* file;
};
