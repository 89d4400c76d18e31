// Benchmark: 200,000 inserts, lookups and removals in a collection through a cursor,
// beside the same work on std::map in the same run.
//
// The items are hash-consed number items, as the program's items are: each is interned in the
// hash package, so every node an edit builds is entered (interned) too, as the program's
// collections of entered items are. They are ordered by value under a plain tool; keys are
// inserted in a shuffled order, looked up in another shuffled order, and removed in a third.
// The map holds the same interned items under the same order. Every phase runs for several
// rounds and the medians are compared.
//
// Two targets, each a RESULT line of its own: lookups within 1.5x of std::map, and inserts
// plus removals (which copy and intern a path of nodes on every edit) within 4x. The program
// exits with 1 when either misses, or when either side's work went wrong (then no ratio is
// reported).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/tool.h"

namespace {

constexpr int kItems = 200000;
constexpr int kRounds = 5;

class Number : public HashItem {
 public:
  explicit Number(int v) : value(v) {}
  ~Number() override {
    if (IsEntered()) MDeleteV(this);
  }
  static int Compare(Item* a, Item* b) {
    int x = static_cast<Number*>(a)->value, y = static_cast<Number*>(b)->value;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  static int Unequal(Item* a, Item* b) {
    return static_cast<Number*>(a)->value != static_cast<Number*>(b)->value;
  }
  CompareFunction MGetComparePFI() override { return Compare; }
  UnequalFunction MGetUnequalPFI() override { return Unequal; }
  int value;
};

// The one shared number item of the value, one user for the caller.
Number* InternNumber(int v) {
  uint32_t wide = uint32_t(v) * 0x9E3779B1u;
  return MInternUHashItem(new Number(v), int(ByteSumOfValue(uint32_t(v)) & 0x7FFF), wide);
}

using Clock = std::chrono::steady_clock;

double NanosPerOp(Clock::time_point start, Clock::time_point end, int ops) {
  return std::chrono::duration<double, std::nano>(end - start).count() / ops;
}

using bench::Median;

struct Round {
  double insert, lookup, remove;
  bool right;  // every key found, and nothing left after the removals
};

Round CollectionRound(const std::vector<int>& insertOrder, const std::vector<int>& lookupOrder,
                      const std::vector<int>& removeOrder, const std::vector<Number*>& keys) {
  Round r{};
  CollectionCursor cursor(EmptyCollection(), PlainTool());
  auto t0 = Clock::now();
  for (int k : insertOrder) cursor.Insert(InternNumber(k), 1);
  auto t1 = Clock::now();
  long found = 0;
  for (int k : lookupOrder) found += cursor.Find(keys[std::size_t(k)], 1) != nullptr;
  auto t2 = Clock::now();
  for (int k : removeOrder) {
    cursor.Find(keys[std::size_t(k)], 1);
    cursor.RemoveCurrent(1);
  }
  auto t3 = Clock::now();
  r.right = found == kItems && cursor.Count() == 0;
  r.insert = NanosPerOp(t0, t1, kItems);
  r.lookup = NanosPerOp(t1, t2, kItems);
  r.remove = NanosPerOp(t2, t3, kItems);
  return r;
}

// The peer keeps the same items under the same order: the map's keys are the items, compared
// through their ordering function, so both sides reach each item to compare it.
struct ItemOrder {
  bool operator()(Number* a, Number* b) const { return Number::Compare(a, b) < 0; }
};

Round MapRound(const std::vector<int>& insertOrder, const std::vector<int>& lookupOrder,
               const std::vector<int>& removeOrder, const std::vector<Number*>& keys) {
  Round r{};
  std::map<Number*, int, ItemOrder> map;
  std::vector<Number*> made;
  made.reserve(kItems);
  auto t0 = Clock::now();
  for (int k : insertOrder) {
    Number* n = InternNumber(k);  // the same interned items as the collection's
    made.push_back(n);
    map.emplace(n, k);
  }
  auto t1 = Clock::now();
  long found = 0;
  for (int k : lookupOrder) found += map.find(keys[std::size_t(k)]) != map.end();
  auto t2 = Clock::now();
  for (int k : removeOrder) map.erase(keys[std::size_t(k)]);
  auto t3 = Clock::now();
  r.right = found == kItems && map.empty();
  for (Number* n : made) Release(n);
  r.insert = NanosPerOp(t0, t1, kItems);
  r.lookup = NanosPerOp(t1, t2, kItems);
  r.remove = NanosPerOp(t2, t3, kItems);
  return r;
}

}  // namespace

int main() {
  std::mt19937 random(12345);
  std::vector<int> insertOrder(kItems), lookupOrder, removeOrder;
  for (int k = 0; k < kItems; ++k) insertOrder[std::size_t(k)] = k;
  std::shuffle(insertOrder.begin(), insertOrder.end(), random);
  lookupOrder = insertOrder;
  std::shuffle(lookupOrder.begin(), lookupOrder.end(), random);
  removeOrder = insertOrder;
  std::shuffle(removeOrder.begin(), removeOrder.end(), random);
  std::vector<Number*> keys;
  for (int k = 0; k < kItems; ++k) keys.push_back(InternNumber(k));

  std::vector<double> ci, cl, cr, mi, ml, mr;
  for (int round = 0; round < kRounds; ++round) {
    Round c = CollectionRound(insertOrder, lookupOrder, removeOrder, keys);
    Round m = MapRound(insertOrder, lookupOrder, removeOrder, keys);
    if (!c.right) return bench::WrongResult("collection: a key was not found or not removed");
    if (!m.right) return bench::WrongResult("std::map: a key was not found or not removed");
    ci.push_back(c.insert);
    cl.push_back(c.lookup);
    cr.push_back(c.remove);
    mi.push_back(m.insert);
    ml.push_back(m.lookup);
    mr.push_back(m.remove);
  }
  for (Number* n : keys) Release(n);

  double cI = Median(ci), cL = Median(cl), cR = Median(cr);
  double mI = Median(mi), mL = Median(ml), mR = Median(mr);
  std::printf("collection: insert %.0f ns, lookup %.0f ns, remove %.0f ns per operation\n", cI,
              cL, cR);
  std::printf("std::map:   insert %.0f ns, lookup %.0f ns, remove %.0f ns per operation\n", mI,
              mL, mR);
  double lookupRatio = cL / mL;
  double editRatio = (cI + cR) / (mI + mR);
  const bool lookupHeld = bench::Result("collection_lookup", lookupRatio, 1.5);
  const bool editHeld = bench::Result("collection_edit", editRatio, 4);
  return lookupHeld && editHeld ? 0 : 1;
}
