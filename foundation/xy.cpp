/*
 * Numbers beyond 16 bits are clamped, not wrapped. The arithmetic helpers build their result
 * before releasing the arguments, whose last user may go with that release.
 */
#include "foundation/xy.h"

#include <algorithm>
#include <ostream>

namespace {

int UnequalXY(Item* a, Item* b) {
  auto* p = static_cast<XY*>(a);
  auto* q = static_cast<XY*>(b);
  return p->x != q->x || p->y != q->y;
}

// For example, 30000 + 10000 is stored as 32767.
int16_t Clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

XY::~XY() {
  if (hash >= 0) MDeleteV(this);
}

UnequalFunction XY::MGetUnequalPFI() { return UnequalXY; }

void XY::MOutToV(std::ostream& stream) { stream << '(' << x << ", " << y << ')'; }

XY* MakeXY(int x, int y) {
  // Clamping comes before hashing, so MakeXY(40000, 0) and MakeXY(32767, 0) give the same object.
  XY* xy = new XY(Clamp16(x), Clamp16(y));
  // The hash sums the bytes of both numbers widened to 32 bits with their signs.
  int hashValue = ByteSumOfValue(uint32_t(int32_t(xy->x))) + ByteSumOfValue(uint32_t(int32_t(xy->y)));
  return MInternUHashItem(xy, hashValue);
}

XY* AddXY(XY* a, XY* b) {
  XY* r = new XY(Clamp16(a->x + b->x), Clamp16(a->y + b->y));
  Release(a);
  Release(b);
  return r;
}

XY* SubXY(XY* a, XY* b) {
  XY* r = new XY(Clamp16(a->x - b->x), Clamp16(a->y - b->y));
  Release(a);
  Release(b);
  return r;
}

XY* MinXY(XY* a, XY* b) {
  // No clamp is needed: the smaller of two 16-bit numbers fits.
  XY* r = new XY(std::min(a->x, b->x), std::min(a->y, b->y));
  Release(a);
  Release(b);
  return r;
}
