// Benchmark: the file browser's lines of big text files (10 MB, 100 MB, 1 GB). Reported: the
// End key's jump (to after the last line, then back over the last 25 lines, reading each),
// beside `tail -n 25` of the same file in the same run; and stepping from the first line to
// the last (for files up to 100 MB unless TEV_BENCH_STEP_ALL is set: each step interns a
// span and a memo entry). Keys timed from outside, beside `less`, are in viewer_keys.sh. Caches are drained before every round, so every round starts cold in our cache
// (the host's page cache is warm for both). Five rounds of the jump, medians reported; the
// result is the worst jump ratio over the sizes. TEV_BENCH_MAX_MB limits the largest file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "files/line_cursor.h"
#include "files/line_span.h"
#include "files/open_file.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

extern char** environ;

namespace {

constexpr int kRounds = 5;
constexpr double kTarget = 3.0;

using bench::Clock;
using bench::Median;
using bench::Seconds;

void Drain() { bench::DrainCaches(); }

// What a file written by WriteFile holds: its lines, and the bytes of its last 25 lines
// (line feeds included), which the End jump must read.
struct Written {
  long long lines = 0;
  long long lastBytes = 0;
};

bool WriteFile(const std::string& path, long long bytes, Written* written) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::string chunk;
  std::vector<long long> lengths;
  for (int i = 0; chunk.size() < (1 << 20); ++i) {
    std::string line = "line " + std::to_string(i) + " of a text file for the browser to step through\n";
    chunk += line;
    lengths.push_back((long long)line.size());
  }
  *written = {};
  for (long long done = 0; done < bytes; done += (long long)chunk.size()) {
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    written->lines += (long long)lengths.size();
  }
  for (std::size_t i = lengths.size() - 25; i < lengths.size(); ++i) written->lastBytes += lengths[i];
  return std::fclose(f) == 0;
}

bool RunTail(const std::string& path) {
  return bench::RunQuietly({"tail", "-n", "25", path});
}

// The End key: after the last line, then back over 25 lines, reading each one.
long long Jump(const std::string& dosPath) {
  Ref<OpenFile> file(OpenLocalPath(dosPath.c_str()));
  if (!file) return -1;
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  cursor->Reset(-1);
  char line[512];
  long long bytes = 0;
  for (int i = 0; i < 25 && cursor->Back(1) == 1; ++i) {
    int n = ReadLine(cursor.get(), line, sizeof line);
    bytes += n > 0 ? n : 0;
  }
  return bytes;
}

long long StepAll(const std::string& dosPath) {
  Ref<OpenFile> file(OpenLocalPath(dosPath.c_str()));
  if (!file) return -1;
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  long long lines = 0;
  while (!cursor->Span()->IsEmpty()) {
    ++lines;
    cursor->Forward(1);
  }
  return lines;
}

}  // namespace

int main() {
  dos::Init();
  const char* base = getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/bench-lines-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  long long maxMb = 1024;
  if (const char* m = getenv("TEV_BENCH_MAX_MB")) maxMb = std::atoll(m);
  double worst = 0;
  for (long long mb : {10LL, 100LL, 1024LL}) {
    if (mb > maxMb) continue;
    std::string host = dir + "/big" + std::to_string(mb) + ".txt";
    Written written;
    if (!WriteFile(host, mb << 20, &written)) {
      std::perror("write");
      return 1;
    }
    std::string dosPath = dos::FromHostPath(host);
    std::vector<double> ours, tails;
    for (int r = 0; r < kRounds; ++r) {
      Drain();
      auto a = Clock::now();
      if (long long read = Jump(dosPath); read != written.lastBytes) {
        unlink(host.c_str());
        rmdir(dir.c_str());
        return bench::WrongResult("the last 25 lines of %lld MB read %lld bytes, expected %lld",
                                  mb, read, written.lastBytes);
      }
      auto b = Clock::now();
      if (!RunTail(host)) {
        std::fprintf(stderr, "tail failed\n");
        return 1;
      }
      auto c = Clock::now();
      ours.push_back(Seconds(a, b));
      tails.push_back(Seconds(b, c));
    }
    Drain();
    bool step = mb <= 100 || getenv("TEV_BENCH_STEP_ALL") != nullptr;
    auto s0 = Clock::now();
    long long lines = step ? StepAll(dosPath) : -1;
    auto s1 = Clock::now();
    Drain();
    if (step && lines != written.lines) {
      unlink(host.c_str());
      rmdir(dir.c_str());
      return bench::WrongResult("stepping through %lld MB met %lld lines, expected %lld", mb,
                                lines, written.lines);
    }
    double ratio = Median(ours) / Median(tails);
    worst = std::max(worst, ratio);
    std::printf("%5lld MB: end jump %.6f s, tail -n 25 %.6f s (ratio %.3f)", mb, Median(ours),
                Median(tails), ratio);
    if (step) {
      std::printf("; first to last line (%lld lines) %.3f s\n", lines, Seconds(s0, s1));
    } else {
      std::printf("; first to last line not timed (TEV_BENCH_STEP_ALL)\n");
    }
    std::fflush(stdout);
    unlink(host.c_str());
  }
  rmdir(dir.c_str());
  return bench::Result("line_cursor", worst, kTarget) ? 0 : 1;
}
