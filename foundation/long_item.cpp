#include "foundation/long_item.h"

#include <ostream>

namespace {

int CompareLongItems(Item* a, Item* b) {
  int64_t p = static_cast<LongItem*>(a)->value, q = static_cast<LongItem*>(b)->value;
  return p < q ? -1 : (p > q ? 1 : 0);
}

}  // namespace

LongItem::~LongItem() {
  if (hash >= 0) MDeleteV(this);
}

UnequalFunction LongItem::MGetUnequalPFI() { return CompareLongItems; }
CompareFunction LongItem::MGetComparePFI() { return CompareLongItems; }

void LongItem::MOutToV(std::ostream& stream) { stream << value; }

LongItem* MakeLongItem(int64_t value) {
  auto* item = new LongItem(value);
  // Byte sums of numbers crowd into a few hundred values (block offsets, counts): the wide
  // hash of the bytes keeps their chains short.
  return MInternUHashItem(item, ByteSum(&item->value, sizeof item->value),
                          WideHashOf(&item->value, sizeof item->value));
}
