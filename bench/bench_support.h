// What every benchmark program needs: a clock, medians over rounds, emptying the program's
// caches between rounds, running a peer command with its output thrown away, and the RESULT
// line with the exit code that goes with it.
//
// A benchmark exits with 0 only when its results are right and every ratio holds its target:
//   if (count != expected) return bench::WrongResult("listed %ld entries, expected %d", ...);
//   bool held = bench::Result("dos_find", Median(ours) / Median(theirs), 1.5);
//   return held ? 0 : 1;
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/lru_heap.h"

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Drops every cached entry, so the next round reads again.
inline void DrainCaches() {
  while (TheLRUHeap().MDropI() != 0) {
  }
}

// Runs args[0] found through PATH, in cwd when given, standard output and error to
// /dev/null; true when it ended with code 0.
inline bool RunQuietly(const std::vector<std::string>& args, const std::string& cwd = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Prints "RESULT name ratio=R target=T" (R: ours over the peer's, from the same run) and
// returns whether R holds the target; a miss is said on the line before, so that the RESULT
// line stays the last one.
inline bool Result(const char* name, double ratio, double target) {
  const bool held = ratio <= target;
  if (!held) std::printf("%s misses its target: %.3f > %g\n", name, ratio, target);
  std::printf("RESULT %s ratio=%.3f target=%g\n", name, ratio, target);
  std::fflush(stdout);
  return held;
}

// Reports a wrong result on standard error and gives the exit code for it (no ratio is
// reported for work that went wrong).
[[gnu::format(printf, 1, 2)]] inline int WrongResult(const char* format, ...) {
  std::fprintf(stderr, "wrong result: ");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  return 1;
}

}  // namespace bench
