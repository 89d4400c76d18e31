// Checks of a collection's shape shared by the collection and cursor tests.
#pragma once
#include <cstdint>

#include "foundation/collection.h"

// Every node's sides within a factor of two, reading a side's weight as its count + 1, and
// every count the sum of its parts.
inline bool IsBalanced(const Collection* c) {
  if (c->count == 0) return true;
  int64_t l = c->left->count + 1;
  int64_t r = c->right->count + 1;
  if (l > 2 * r || r > 2 * l) return false;
  if (c->count != c->left->count + c->right->count + 1) return false;
  return IsBalanced(c->left) && IsBalanced(c->right);
}

#include <ostream>

// A small value item for collection tests: ordered by value, copyable, written as its
// number, entered or not as the test chooses.
class Number : public HashItem {
 public:
  explicit Number(int v) : value(v) {}
  ~Number() override {
    if (hash >= 0) MDeleteV(this);
  }
  static int Compare(Item* a, Item* b) {
    int x = static_cast<Number*>(a)->value, y = static_cast<Number*>(b)->value;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  UnequalFunction MGetUnequalPFI() override { return Compare; }
  CompareFunction MGetComparePFI() override { return Compare; }
  HashItem* MCopyUHashItem() override { return new Number(value); }
  void MOutToV(std::ostream& stream) override { stream << value; }
  using Item::MOutToV;
  int value;
};

inline Number* MakeNumber(int v) { return new Number(v); }
inline Number* InternNumber(int v) { return MInternUHashItem(new Number(v), v); }
inline int ValueOf(Item* item) { return static_cast<Number*>(item)->value; }
