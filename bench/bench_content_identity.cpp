// Benchmark: content identity (Alt-B) of 2 GB of files in two trees, beside `cmp` of the same
// pairs in the same run.
//
// Each tree holds 32 files of 32 MiB (1 GiB a tree); 4 of the 32 pairs differ in their last
// byte, so cmp too reads every byte of every pair. Ours reads every copy of both trees afresh
// (the memo of content digests is dropped before every round) and must find exactly the 28
// pairs of equal bytes; cmp must say "differ" for exactly the 4 others. The page cache is
// warm for both: the files are read once before the first round. Five rounds each, medians.
// The trees go to /dev/shm when it has room, else to $TMPDIR or /tmp.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "names/path_name.h"
#include "digests/content_digest.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

constexpr int kFiles = 32;
constexpr std::size_t kFileSize = std::size_t(32) << 20;
constexpr int kRounds = 5;
constexpr double kTarget = 1.2;

using bench::Clock;
using bench::Median;
using bench::Seconds;

std::string Scratch(std::uint64_t needed) {
  struct statvfs fs;
  if (statvfs("/dev/shm", &fs) == 0 && std::uint64_t(fs.f_bavail) * fs.f_frsize > needed * 2) return "/dev/shm";
  const char* base = getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

bool Differs(int i) { return i % 8 == 3; }

bool MakeFile(const std::string& path, int i, bool isB) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::vector<unsigned char> block(std::size_t(1) << 20);
  bool ok = true;
  for (std::size_t at = 0; at < kFileSize && ok; at += block.size()) {
    for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<unsigned char>((at + k) * 131 + i);
    if (isB && Differs(i) && at + block.size() == kFileSize) block.back() ^= 1;
    ok = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  }
  return close(fd) == 0 && ok;
}

std::string FileName(int i) { return "part " + std::to_string(i) + " of the archive copy.bin"; }

// cmp of one pair, its exit code: 0 equal, 1 different, else trouble.
int Cmp(const std::string& a, const std::string& b) {
  const char* argv[] = {"cmp", "-s", a.c_str(), b.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "cmp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

int main() {
  if (!bench::RunQuietly({"cmp", "--version"})) {
    std::fprintf(stderr, "cmp is missing (Debian's diffutils)\n");
    return 1;
  }
  std::string root = Scratch(std::uint64_t(2) * kFiles * kFileSize) + "/bench-content-XXXXXX";
  if (!mkdtemp(root.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string a = root + "/A", b = root + "/B";
  if (mkdir(a.c_str(), 0755) != 0 || mkdir(b.c_str(), 0755) != 0) return 1;
  for (int i = 0; i < kFiles; ++i) {
    if (!MakeFile(a + "/" + FileName(i), i, false) || !MakeFile(b + "/" + FileName(i), i, true)) {
      std::perror("making the files");
      return 1;
    }
  }
  setenv("LC_ALL", "C", 1);
  dos::Init();
  std::vector<Ref<PathName>> left, right;
  std::vector<std::string> hostLeft, hostRight;
  for (int i = 0; i < kFiles; ++i) {
    hostLeft.push_back(a + "/" + FileName(i));
    hostRight.push_back(b + "/" + FileName(i));
    left.emplace_back(ParsePath(dos::FromHostPath(hostLeft.back())));
    right.emplace_back(ParsePath(dos::FromHostPath(hostRight.back())));
  }
  // Warm the page cache for both.
  for (int i = 0; i < kFiles; ++i) Cmp(hostLeft[std::size_t(i)], hostRight[std::size_t(i)]);

  std::vector<double> ours, theirs;
  int sameOurs = 0, differCmp = 0, trouble = 0;
  for (int round = 0; round < kRounds; ++round) {
    ForgetAllContents();
    auto t0 = Clock::now();
    sameOurs = 0;
    for (int i = 0; i < kFiles; ++i) {
      digest::Digest x, y;
      bool stopped = false;
      if (!DigestOfCopy(left[std::size_t(i)].get(), x, stopped) || !DigestOfCopy(right[std::size_t(i)].get(), y, stopped))
        return bench::WrongResult("reading pair %d failed", i);
      const bool same = x == y;
      if (same == Differs(i)) return bench::WrongResult("pair %d: digests %s", i, same ? "equal" : "differ");
      sameOurs += same;
    }
    auto t1 = Clock::now();
    differCmp = 0;
    trouble = 0;
    for (int i = 0; i < kFiles; ++i) {
      int r = Cmp(hostLeft[std::size_t(i)], hostRight[std::size_t(i)]);
      if (r != 0 && r != 1) ++trouble;
      differCmp += r == 1;
    }
    auto t2 = Clock::now();
    ours.push_back(Seconds(t0, t1));
    theirs.push_back(Seconds(t1, t2));
    std::printf("round %d: content identity %.3f s (%d pairs the same), cmp %.3f s (%d pairs differ)\n", round + 1,
                ours.back(), sameOurs, theirs.back(), differCmp);
  }
  std::string cleanup = "rm -rf '" + root + "'";
  if (system(cleanup.c_str()) != 0) std::fprintf(stderr, "cleanup of %s failed\n", root.c_str());
  int expectedDiffer = 0;
  for (int i = 0; i < kFiles; ++i) expectedDiffer += Differs(i);
  if (trouble != 0 || differCmp != expectedDiffer)
    return bench::WrongResult("cmp found %d pairs different (%d in trouble), expected %d", differCmp, trouble,
                              expectedDiffer);
  std::printf("median: content identity %.3f s, cmp %.3f s\n", Median(ours), Median(theirs));
  return bench::Result("content_identity", Median(ours) / Median(theirs), kTarget) ? 0 : 1;
}
