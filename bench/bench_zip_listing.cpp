// Benchmark: listing the whole of a ZIP of 100,000 members through ListDirectory (the
// archiver's run, the captured listing read and parsed), every level of it (the
// top level with its 20 folders, then each folder), beside `unzip -v` of the same archive in
// the same run. Half the members have long names with shared prefixes, half 8.3 names. The
// listing cache is drained before every round, so every round runs the archiver again, and
// every round checks that the levels count every folder and member. Five rounds each,
// medians reported.
//
// RESULT zip_listing: the whole listing over unzip -v (target 1.5).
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
#include "names/name_entry.h"
#include "names/path_name.h"
#include "listings/list_directory.h"
#include "files/run_program.h"
#include "foundation/collection.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "platform/dos/dos.h"

extern char** environ;

namespace {

constexpr int kMembers = 100000;
constexpr int kFolders = 20;
constexpr int kRounds = 5;
constexpr double kTarget = 1.5;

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
  for (int d = 0; d < kFolders; ++d) {
    std::string sub = tree + "/d" + std::to_string(d);
    mkdir(sub.c_str(), 0755);
    for (int i = 0; i < kMembers / kFolders; ++i) {
      char name[96];
      if (i % 2 == 0) {
        std::snprintf(name, sizeof name, "holiday photos from the summer of %d - copy %d.jpeg", 1990 + i % 30, i);
      } else {
        std::snprintf(name, sizeof name, "F%07d.TXT", i);
      }
      std::string path = sub + "/" + name;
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
    // The top level, then every folder it lists.
    Ref<Item> top(ListDirectory(ParsePath(dosZip), 0, "*.*"));
    if (IsEmptyItem(top.get())) {
      std::fprintf(stderr, "listing failed\n");
      return 1;
    }
    std::vector<std::string> folders;
    ForEachItem(static_cast<Collection*>(top.get()), [&](Item* item) {
      NameEntry* entry = static_cast<NameEntry*>(item);
      if (IsDirectoryEntry(entry)) folders.push_back(entry->name);
    });
    entries = static_cast<Collection*>(top.get())->count;
    top.Reset();
    int32_t members = 0;
    for (const std::string& folder : folders) {
      Ref<Item> level(ListDirectory(ParsePath(dosZip + "\\" + folder), 0, "*.*"));
      if (IsEmptyItem(level.get())) {
        std::fprintf(stderr, "listing of %s failed\n", folder.c_str());
        return 1;
      }
      members += static_cast<Collection*>(level.get())->count;
    }
    auto b = Clock::now();
    if (entries != kFolders || int(folders.size()) != kFolders || members != kMembers) {
      Drain();
      unlink(zip.c_str());
      rmdir(dir.c_str());
      return bench::WrongResult("the archive lists %d entries and %zu folders at its top and %d members in them, "
                                "expected %d folders and %d members", entries, folders.size(), members,
                                kFolders, kMembers);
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
  std::printf("%d members in %d folders: every level listed %.4f s, unzip -v %.4f s\n", kMembers, kFolders,
              Median(ours), Median(peers));
  return bench::Result("zip_listing", ratio, kTarget) ? 0 : 1;
}
