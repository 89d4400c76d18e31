// Benchmark: interning and deleting text items stays constant-time as the package fills.
//
// The program interns every name it lists (one text item per name, more per path), so the
// time of one intern must not grow with the number of items already held. Here a package
// holding 10,000 names and one holding 1,000,000 names each intern and then release a batch
// of 10,000 new names (half long names sharing a prefix, half 8.3 names, as in a real
// directory). std::unordered_set<std::string> does the same work beside it, in the same run:
// what a C++ programmer would pick for a set of unique strings. Each side checks that an
// equal text finds the held one.
//
// Two targets: at a million items, an operation costs at most 1.5x of the standard set's;
// and going from ten thousand to a million items slows it down at most 1.5x as much as it
// slows down the standard set (the caches of the machine slow down both; longer chains
// would slow down only ours). The whole measurement runs five times in turn and the medians
// are compared.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"

namespace {

constexpr int kBatch = 10000;
constexpr int kRounds = 9;
constexpr int kPasses = 5;

std::string NameOf(int i) {
  char buffer[80];
  if (i % 2 == 0) {
    std::snprintf(buffer, sizeof buffer, "holiday photos from the summer of %d - copy %d.jpeg",
                  1990 + i % 30, i);
  } else {
    std::snprintf(buffer, sizeof buffer, "F%07d.TXT", i);
  }
  return buffer;
}

struct Timing {
  double nanosPerOp;
  bool right;
};

// Holds `held` names, then times interning and releasing kBatch further names.
Timing Measure(int held) {
  std::vector<Ref<TextItem>> keep;
  keep.reserve(std::size_t(held));
  for (int i = 0; i < held; ++i) keep.emplace_back(InternText(NameOf(i)));
  std::vector<std::string> batch;
  for (int i = 0; i < kBatch; ++i) batch.push_back(NameOf(held + i));
  std::vector<double> rounds;
  bool right = true;
  for (int r = 0; r < kRounds; ++r) {
    bench::DrainCaches();
    std::vector<TextItem*> made(kBatch);
    auto t0 = bench::Clock::now();
    for (int i = 0; i < kBatch; ++i) made[std::size_t(i)] = InternText(batch[std::size_t(i)]);
    for (TextItem* item : made) item->MReleaseV();
    auto t1 = bench::Clock::now();
    rounds.push_back(bench::Seconds(t0, t1) * 1e9 / (2.0 * kBatch));
  }
  for (int i = 0; i < held; i += held / 100 + 1) {
    Ref<TextItem> again(InternText(NameOf(i)));
    if (again.get() != keep[std::size_t(i)].get()) right = false;
  }
  return {bench::Median(rounds), right};
}

// The same work on the standard set.
Timing MeasureStd(int held) {
  std::unordered_set<std::string> set;
  for (int i = 0; i < held; ++i) set.insert(NameOf(i));
  std::vector<std::string> batch;
  for (int i = 0; i < kBatch; ++i) batch.push_back(NameOf(held + i));
  std::vector<double> rounds;
  bool right = true;
  for (int r = 0; r < kRounds; ++r) {
    auto t0 = bench::Clock::now();
    for (const std::string& name : batch) set.insert(name);
    for (const std::string& name : batch) set.erase(name);
    auto t1 = bench::Clock::now();
    rounds.push_back(bench::Seconds(t0, t1) * 1e9 / (2.0 * kBatch));
  }
  for (int i = 0; i < held; i += held / 100 + 1) {
    if (set.count(NameOf(i)) != 1) right = false;
  }
  if (set.size() != std::size_t(held)) right = false;
  return {bench::Median(rounds), right};
}

}  // namespace

int main(int argc, char** argv) {
  int held = argc > 1 ? std::atoi(argv[1]) : 1000000;  // a smaller size to compare by hand
  // The four measurements run in turn several times and the medians are compared: a single
  // pass swings several times over with the machine's state (where the big tables land in
  // memory), on both sides.
  std::vector<double> ourSmall, ourLarge, stdSmallRuns, stdLargeRuns;
  for (int pass = 0; pass < kPasses; ++pass) {
    Timing small = Measure(10000);
    Timing large = Measure(held);
    Timing stdSmall = MeasureStd(10000);
    Timing stdLarge = MeasureStd(held);
    if (!small.right || !large.right) {
      return bench::WrongResult("an equal text did not give back the held item");
    }
    if (!stdSmall.right || !stdLarge.right) {
      return bench::WrongResult("the standard set lost or doubled a name");
    }
    ourSmall.push_back(small.nanosPerOp);
    ourLarge.push_back(large.nanosPerOp);
    stdSmallRuns.push_back(stdSmall.nanosPerOp);
    stdLargeRuns.push_back(stdLarge.nanosPerOp);
    if (std::getenv("TEV_BENCH_DETAIL") != nullptr) {
      std::printf("  pass %d: ours %.1f / %.1f ns, the standard set's %.1f / %.1f ns\n", pass,
                  small.nanosPerOp, large.nanosPerOp, stdSmall.nanosPerOp, stdLarge.nanosPerOp);
    }
  }
  Timing small{bench::Median(ourSmall), true}, large{bench::Median(ourLarge), true};
  Timing stdSmall{bench::Median(stdSmallRuns), true}, stdLarge{bench::Median(stdLargeRuns), true};
  std::printf("intern + delete: %.1f ns per operation at 10,000 items, %.1f ns at %d\n",
              small.nanosPerOp, large.nanosPerOp, held);
  std::printf("std::unordered_set insert + erase: %.1f ns at 10,000, %.1f ns at %d\n",
              stdSmall.nanosPerOp, stdLarge.nanosPerOp, held);
  bool held1 = bench::Result("hash_package", large.nanosPerOp / stdLarge.nanosPerOp, 1.5);
  double growth = (large.nanosPerOp / small.nanosPerOp) / (stdLarge.nanosPerOp / stdSmall.nanosPerOp);
  bool held2 = bench::Result("hash_package_growth", growth, 1.5);
  return held1 && held2 ? 0 : 1;
}
