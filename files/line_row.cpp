// Line rows: a span and its file, held together for the list that shows them.
#include "files/line_row.h"

#include "files/line_span.h"
#include "files/open_file.h"

namespace {

int UnequalRows(Item* a, Item* b) { return a != b; }

}  // namespace

LineRow::LineRow(Ref<LineSpan> lineSpan, Ref<OpenFile> openFile)
    : span(std::move(lineSpan)), file(std::move(openFile)) {}

LineRow::~LineRow() = default;

UnequalFunction LineRow::MGetUnequalPFI() { return UnequalRows; }
