// Benchmark: subtree status (Alt-T) of two trees of 100,000 files with 100 differences,
// beside `rsync -rn --itemize-changes` of the same pair in the same run.
//
// Each tree: 100 top directories of 10 subdirectories of 100 files, half of them with long
// names (hashed aliases). Tree B differs from A in 100 files (a byte more, or another stamp),
// two in each of 50 top directories. Ours reads every top directory of both trees afresh (the
// alias tables and the memo of subtree digests are dropped before every round), then takes
// the marks from the memo as the command does, and must find exactly those 50 different below; rsync must itemize exactly 100 files. Both walk the same
// trees and look at every entry; the page cache is warm for both. Five rounds each, medians.
// The trees go to /dev/shm when it has room, else to $TMPDIR or /tmp.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "names/path_name.h"
#include "digests/subtree_digest.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

constexpr int kTop = 100;
constexpr int kSub = 10;
constexpr int kFiles = 100;
constexpr int kRounds = 5;
constexpr double kTarget = 1.5;

using bench::Clock;
using bench::Median;
using bench::Seconds;

std::string Scratch(std::uint64_t needed) {
  struct statvfs fs;
  if (statvfs("/dev/shm", &fs) == 0 && std::uint64_t(fs.f_bavail) * fs.f_frsize > needed * 2) return "/dev/shm";
  const char* base = getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

bool MakeFile(const std::string& path, std::size_t size, time_t stamp) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::string bytes(size, 'x');
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
  ok = futimens(fd, times) == 0 && ok;
  return close(fd) == 0 && ok;
}

std::string TopName(int t) { return "top directory " + std::to_string(t); }

// One tree; `differs` gives the files of B that differ from A (by their number).
bool MakeTree(const std::string& root, bool isB, const std::set<int>& differs) {
  if (mkdir(root.c_str(), 0755) != 0) return false;
  int n = 0;
  char name[160];
  for (int t = 0; t < kTop; ++t) {
    const std::string top = root + "/" + TopName(t);
    if (mkdir(top.c_str(), 0755) != 0) return false;
    for (int s = 0; s < kSub; ++s) {
      const std::string sub = top + "/sub" + std::to_string(s);
      if (mkdir(sub.c_str(), 0755) != 0) return false;
      for (int f = 0; f < kFiles; ++f, ++n) {
        if (f % 2)
          std::snprintf(name, sizeof name, "%s/f%04d.dat", sub.c_str(), f);
        else
          std::snprintf(name, sizeof name, "%s/%04d quarterly report.text", sub.c_str(), f);
        std::size_t size = std::size_t(n % 300);
        time_t stamp = 800000000 + n * 7;
        if (isB && differs.count(n)) {
          if (n % 2) size += 1;
          else stamp += 60;
        }
        if (!MakeFile(name, size, stamp)) return false;
      }
    }
  }
  return true;
}

// Runs rsync and counts the lines it printed.
int RsyncLines(const std::string& a, const std::string& b) {
  std::string command = "rsync -rn --itemize-changes '" + a + "/' '" + b + "/'";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  int lines = 0;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) ++lines;
  return pclose(p) == 0 ? lines : -1;
}

}  // namespace

int main() {
  if (!bench::RunQuietly({"rsync", "--version"})) {
    std::fprintf(stderr, "rsync is missing (bench/run's set-up installs it: apt-get install rsync)\n");
    return 1;
  }
  const std::string dir = Scratch(std::uint64_t(2) * kTop * kSub * kFiles * 4096) + "/bench-subtree-XXXXXX";
  std::string root = dir;
  if (!mkdtemp(root.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  // 100 differences, two in each of the even top directories.
  std::set<int> differs;
  std::set<int> differingTops;
  for (int t = 0; t < kTop; t += 2) {
    differs.insert(t * kSub * kFiles + 17);
    differs.insert(t * kSub * kFiles + 5 * kFiles + 42);
    differingTops.insert(t);
  }
  const std::string a = root + "/A", b = root + "/B";
  if (!MakeTree(a, false, differs) || !MakeTree(b, true, differs)) {
    std::perror("making the trees");
    return 1;
  }
  setenv("LC_ALL", "C", 1);
  dos::Init();
  const std::string dosA = dos::FromHostPath(a), dosB = dos::FromHostPath(b);
  // The top directories' DOS names, as the file list shows them.
  std::vector<std::string> tops;
  dos::FindData f;
  for (int r = dos::FindFirst(dosA + "\\*.*", dos::kDirectory, f); r == 0; r = dos::FindNext(f))
    if (f.name[0] != '.') tops.push_back(f.name);
  if (int(tops.size()) != kTop) return bench::WrongResult("%zu top directories, expected %d", tops.size(), kTop);

  std::vector<double> ours, theirs;
  int differentBelow = 0, wrongTops = 0, rsyncLines = 0;
  for (int round = 0; round < kRounds; ++round) {
    dos::ForgetNames();
    ForgetAllSubtrees();
    auto t0 = Clock::now();
    differentBelow = 0;
    wrongTops = 0;
    {
      SubtreeReading reading("*.*", 0);
      for (const std::string& top : tops) {
        Ref<PathName> left(ParsePath(dosA + "\\" + top)), right(ParsePath(dosB + "\\" + top));
        digest::Digest x, y;
        if (!reading.Read(left.get(), x) || !reading.Read(right.get(), y))
          return bench::WrongResult("the reading of %s stopped", top.c_str());
        const bool differ = !(x == y);
        differentBelow += differ;
        // Which top directory this is: its host name is "top directory N".
        std::string host = dos::HostNameOf(dosA + "\\" + top);
        int t = std::atoi(host.c_str() + 14);
        if (differ != (differingTops.count(t) != 0)) ++wrongTops;
      }
      reading.Commit();
    }
    // The command then marks the rows from the memo, which looks at every directory again.
    for (const std::string& top : tops) {
      Ref<PathName> left(ParsePath(dosA + "\\" + top)), right(ParsePath(dosB + "\\" + top));
      if (!KnownSubtreeDigest(left.get(), "*.*", 0) || !KnownSubtreeDigest(right.get(), "*.*", 0))
        return bench::WrongResult("the memo does not know %s", top.c_str());
    }
    auto t1 = Clock::now();
    rsyncLines = RsyncLines(a, b);
    auto t2 = Clock::now();
    ours.push_back(Seconds(t0, t1));
    theirs.push_back(Seconds(t1, t2));
    std::printf("round %d: subtree status %.3f s (%d different below), rsync -rn %.3f s (%d lines)\n", round + 1,
                ours.back(), differentBelow, theirs.back(), rsyncLines);
  }
  std::string cleanup = "rm -rf '" + root + "'";
  if (system(cleanup.c_str()) != 0) std::fprintf(stderr, "cleanup of %s failed\n", root.c_str());
  if (differentBelow != int(differingTops.size()) || wrongTops != 0)
    return bench::WrongResult("%d top directories different below (%d wrong), expected %zu", differentBelow,
                              wrongTops, differingTops.size());
  if (rsyncLines != int(differs.size()))
    return bench::WrongResult("rsync itemized %d lines, expected %zu", rsyncLines, differs.size());
  std::printf("median: subtree status %.3f s, rsync -rn %.3f s\n", Median(ours), Median(theirs));
  return bench::Result("subtree_status", Median(ours) / Median(theirs), kTarget) ? 0 : 1;
}
