// Line spans, hash-consed by file name object and bounds.
#include "files/line_span.h"

#include "foundation/text_item.h"

namespace {

int UnequalSpans(Item* a, Item* b) {
  auto* x = static_cast<LineSpan*>(a);
  auto* y = static_cast<LineSpan*>(b);
  return x->name != y->name || x->start != y->start || x->end != y->end;
}

}  // namespace

LineSpan::LineSpan(Ref<TextItem> fileName, int64_t start, int64_t end)
    : name(std::move(fileName)), start(start), end(end) {}

LineSpan::~LineSpan() {
  if (hash >= 0) MDeleteV(this);
}

UnequalFunction LineSpan::MGetUnequalPFI() { return UnequalSpans; }

Ref<LineSpan> MakeLineSpan(Ref<TextItem> name, int64_t start, int64_t end) {
  // The spans of neighbouring lines have nearly equal byte sums, which would crowd them into
  // a few hash chains; a multiplicative mix of the sum spreads them over all 15 bits.
  uint64_t sum = uint64_t(start) + uint64_t(end);
  uint64_t mixed = sum * 0x9E3779B97F4A7C15ull;
  int hashValue = int(mixed >> 49);
  // The bits below the value tell apart the spans of a large file in a grown table.
  return Ref<LineSpan>(MInternUHashItem(new LineSpan(std::move(name), start, end), hashValue,
                                       uint32_t(mixed >> 17)));
}
