// XY: a shared pair of numbers, a screen position or a size (width, height).
//
// MakeXY hash-conses, so the same pair asked for twice is one object; the arithmetic
// helpers build fresh pairs that are not entered (they are short-lived intermediate values).
#pragma once
#include <cstdint>

#include "foundation/hash_package.h"

class XY : public HashItem {
 public:
  XY(int16_t x, int16_t y) : x(x), y(y) {}
  ~XY() override;
  UnequalFunction MGetUnequalPFI() override;
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;

  int16_t x;
  int16_t y;
};

// The one shared XY (x, y), with one user.
XY* MakeXY(int x, int y);
// Component-wise sum, difference and minimum; consume both arguments; not entered.
XY* AddXY(XY* a, XY* b);
XY* SubXY(XY* a, XY* b);
XY* MinXY(XY* a, XY* b);
