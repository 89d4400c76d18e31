// Benchmark: listing a directory of 100,000 files through find first / find next, beside
// `ls -l` of the same directory in the same run. Both stat every entry; ours also settles
// the 8.3 aliases of the whole directory (its alias cache is dropped before every round, so
// every round reads the directory afresh). Five rounds each, medians reported.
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
#include "platform/dos/dos.h"

extern char** environ;

namespace {

constexpr int kFiles = 100000;
constexpr int kRounds = 5;
constexpr double kTarget = 1.5;

using bench::Median;
using bench::Seconds;

bool RunLs(const std::string& dir) {
  return bench::RunQuietly({"ls", "-l", dir});
}

}  // namespace

int main() {
  const char* base = getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/bench-dos-find-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  // Half the names are valid 8.3 names in lower case, half long names that need hashed aliases.
  char name[128];  // also the bytes written: up to 96 of them
  for (int i = 0; i < kFiles; ++i) {
    if (i % 2)
      std::snprintf(name, sizeof name, "%s/f%06d.dat", dir.c_str(), i);
    else
      std::snprintf(name, sizeof name, "%s/%05d Long File Name.text", dir.c_str(), i);
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror("create");
      return 1;
    }
    if (write(fd, name, static_cast<size_t>(i % 97)) < 0) return 1;
    close(fd);
  }
  setenv("LC_ALL", "C", 1);
  dos::Init();
  std::string pattern = dos::FromHostPath(dir) + "\\*.*";

  std::vector<double> ours, theirs;
  long count = 0;
  std::uint64_t bytes = 0, expectedBytes = 0;
  for (int i = 0; i < kFiles; ++i) expectedBytes += std::uint64_t(i % 97);
  for (int round = 0; round < kRounds; ++round) {
    dos::ForgetNames();
    auto t0 = std::chrono::steady_clock::now();
    dos::FindData f;
    count = 0;
    bytes = 0;
    for (int r = dos::FindFirst(pattern, dos::kHidden | dos::kSystem | dos::kDirectory, f); r == 0; r = dos::FindNext(f)) {
      ++count;
      bytes += f.size;
    }
    auto t1 = std::chrono::steady_clock::now();
    if (!RunLs(dir)) {
      std::fprintf(stderr, "ls -l failed\n");
      return 1;
    }
    auto t2 = std::chrono::steady_clock::now();
    ours.push_back(Seconds(t0, t1));
    theirs.push_back(Seconds(t1, t2));
    std::printf("round %d: find %.3f s (%ld entries, %llu bytes), ls -l %.3f s\n", round + 1, ours.back(), count,
                static_cast<unsigned long long>(bytes), theirs.back());
  }
  std::string cleanup = "rm -rf '" + dir + "'";
  if (system(cleanup.c_str()) != 0) std::fprintf(stderr, "cleanup of %s failed\n", dir.c_str());
  if (count != kFiles + 2)  // with "." and ".."
    return bench::WrongResult("find listed %ld entries, expected %d", count, kFiles + 2);
  if (bytes != expectedBytes)
    return bench::WrongResult("find summed %llu bytes, expected %llu",
                              static_cast<unsigned long long>(bytes),
                              static_cast<unsigned long long>(expectedBytes));
  double ratio = Median(ours) / Median(theirs);
  std::printf("median: find %.3f s, ls -l %.3f s\n", Median(ours), Median(theirs));
  return bench::Result("dos_find", ratio, kTarget) ? 0 : 1;
}
