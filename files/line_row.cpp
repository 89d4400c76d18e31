// Line rows: a span and its file, held together for the list that shows them.
#include "files/line_row.h"

#include "files/line_span.h"
#include "files/open_file.h"

namespace {

int UnequalRows(Item* a, Item* b) { return a != b; }

}  // namespace

LineRow::LineRow(LineSpan* span, OpenFile* file) : span(span), file(file) {}

LineRow::~LineRow() {
  Release(span);
  Release(file);
}

UnequalFunction LineRow::MGetUnequalPFI() { return UnequalRows; }
