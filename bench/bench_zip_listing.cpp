// Benchmark: listing a ZIP of 20,000 members through ListDirectory (the archiver's run, the
// captured listing read line by line and parsed), beside `unzip -v` of the same archive in
// the same run. The listing cache is drained before every round, so every round runs the
// archiver again. Five rounds each, medians reported.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "dirmodel/path_name.h"
#include "files/list_directory.h"
#include "files/run_program.h"
#include "foundation/collection.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "panes/message_box.h"
#include "platform/dos/dos.h"

extern char** environ;

namespace {

constexpr int kMembers = 20000;
constexpr int kRounds = 5;
constexpr double kTarget = 3.0;

using bench::Clock;
using bench::Median;
using bench::Seconds;

void Drain() { bench::DrainCaches(); }

bool Run(const std::vector<std::string>& args, const std::string& cwd) {
  return bench::RunQuietly(args, cwd);
}

}  // namespace

int main() {
  dos::Init();
  MessageLog log;  // no screen: progress notices are recorded
  const char* base = getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/bench-zip-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string tree = dir + "/t";
  mkdir(tree.c_str(), 0755);
  for (int d = 0; d < 20; ++d) {
    std::string sub = tree + "/d" + std::to_string(d);
    mkdir(sub.c_str(), 0755);
    for (int i = 0; i < kMembers / 20; ++i) {
      std::string path = sub + "/f" + std::to_string(i) + ".txt";
      FILE* f = std::fopen(path.c_str(), "w");
      std::fprintf(f, "%d\n", i);
      std::fclose(f);
    }
  }
  std::string zip = dir + "/big.zip";
  if (!Run({"zip", "-q", "-r", "-0", zip, "."}, tree)) {
    std::fprintf(stderr, "zip failed\n");
    return 1;
  }
  Run({"rm", "-rf", tree}, "");
  std::string dosZip = dos::FromHostPath(zip);
  std::vector<double> ours, peers;
  int32_t entries = 0;
  for (int r = 0; r < kRounds; ++r) {
    Drain();
    auto a = Clock::now();
    Ref<Item> level(ListDirectory(Adopt(ParsePath(dosZip + "\\D0")), 0, "*.*"));
    auto b = Clock::now();
    if (IsEmptyItem(level.get())) {
      std::fprintf(stderr, "listing failed\n");
      return 1;
    }
    entries = static_cast<Collection*>(level.get())->count;
    level.Reset();
    // D0 holds its share of the members, each a file of its own.
    if (entries != kMembers / 20) {
      Drain();
      unlink(zip.c_str());
      rmdir(dir.c_str());
      return bench::WrongResult("D0 of the archive lists %d entries, expected %d", entries,
                                kMembers / 20);
    }
    auto c = Clock::now();
    if (!Run({"unzip", "-v", zip}, "")) {
      std::fprintf(stderr, "unzip failed\n");
      return 1;
    }
    auto d = Clock::now();
    if (getenv("TEV_BENCH_DETAIL") != nullptr) {
      auto e = Clock::now();
      int error = 0;
      RunProgram(("PKUNZIP.EXE -v " + dosZip).c_str(), "C:\\TEVTMP.$$$\\BENCH.OUT", &error, nullptr);
      auto f = Clock::now();
      std::printf("  round %d: archiver alone %.4f s\n", r, Seconds(e, f));
    }
    ours.push_back(Seconds(a, b));
    peers.push_back(Seconds(c, d));
  }
  Drain();
  unlink(zip.c_str());
  rmdir(dir.c_str());
  double ratio = Median(ours) / Median(peers);
  std::printf("%d members: ListDirectory %.4f s (%d entries in D0), unzip -v %.4f s\n", kMembers,
              Median(ours), entries, Median(peers));
  return bench::Result("zip_listing", ratio, kTarget) ? 0 : 1;
}
