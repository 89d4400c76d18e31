// LongItem: a shared number (file offsets, sizes), hash-consed by value.
#pragma once
#include <cstdint>

#include "foundation/hash_package.h"

class LongItem : public HashItem {
 public:
  explicit LongItem(int64_t value) : value(value) {}
  ~LongItem() override;
  UnequalFunction MGetUnequalPFI() override;
  CompareFunction MGetComparePFI() override;
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;

  int64_t value;
};

// The one shared LongItem of this value, with one user.
LongItem* MakeLongItem(int64_t value);
