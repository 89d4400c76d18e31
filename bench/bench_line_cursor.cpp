// Benchmark: the file browser's lines of big text files (10 MB, 100 MB, 1 GB), in process,
// beside an in-process peer doing the same work in the same run, so that both sides pay for
// the same things (no program start on either side; keys from outside are timed in
// viewer_keys.sh, beside `less`).
//
// Both sides work on a file already open, as the browser's keys do.
// - The End key's work: find the last 25 lines and read them. Ours: a line
//   cursor after the last line, back over 25 lines, reading each. The peer: what `tail -n 25`
//   does, inside this process: read backwards from the end in 8 KB blocks until 26 line feeds
//   are found, then read from there to the end.
// - Stepping through the file: every line from the first to the last, reading each (what a
//   reader of the lines, such as the archive lister, costs). Ours: the line cursor one line
//   at a time, each line read with ReadLine (a line becomes a shared span only when a list
//   shows it, which this loop does not). The peer: POSIX getline over a stdio stream, the usual
//   way a program reads a file line by line, keeping every line's offset in a vector (so it
//   too could step back). Files up to 100 MB (and 1 GB with TEV_BENCH_STEP_ALL set).
//
// Our caches are drained before every round, so every round starts cold in our cache (the
// host's page cache is warm for both). Rounds: 5 of the jump, 3 of the steps; medians. Each
// round checks its result (bytes of the last lines, lines and bytes stepped over) against
// what was written. RESULT lines: line_cursor_end and line_cursor_step, each the worst
// ratio over the sizes; targets 3 and 4 (a hash-consed, cached structure beside a plain one,
// as the collection benchmark's edits beside std::map). TEV_BENCH_MAX_MB limits the largest
// file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

constexpr int kJumpRounds = 5;
constexpr int kStepRounds = 3;
constexpr double kEndTarget = 3.0;
constexpr double kStepTarget = 4.0;

using bench::Clock;
using bench::Median;
using bench::Seconds;

// What a file written by WriteFile holds: its lines and bytes, and the bytes of its last 25
// lines (line feeds included), which the End jump must read.
struct Written {
  long long lines = 0;
  long long bytes = 0;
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
    written->bytes += (long long)chunk.size();
  }
  for (std::size_t i = lengths.size() - 25; i < lengths.size(); ++i) written->lastBytes += lengths[i];
  return std::fclose(f) == 0;
}

struct Stepped {
  long long lines = 0;
  long long bytes = 0;
};

// Ours, End: after the last line, then back over 25 lines, reading each one.
long long OurJump(OpenFile* file) {
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(Ref<OpenFile>::Obligated(file), nullptr));
  cursor->Reset(-1);
  char line[512];
  long long bytes = 0;
  for (int i = 0; i < 25 && cursor->Back(1) == 1; ++i) {
    int n = ReadLine(cursor.get(), line, sizeof line);
    bytes += n > 0 ? n : 0;
  }
  return bytes;
}

// The peer, End: tail's way, in this process, on an open file.
long long TailJump(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  char block[8192];
  off_t at = size;
  int feeds = 0;
  off_t from = 0;
  while (at > 0 && from == 0) {
    const off_t start = at > off_t(sizeof block) ? at - off_t(sizeof block) : 0;
    const ssize_t n = pread(fd, block, std::size_t(at - start), start);
    if (n <= 0) break;
    for (ssize_t i = n - 1; i >= 0; --i) {
      if (block[i] == '\n' && ++feeds == 26) {
        from = start + i + 1;
        break;
      }
    }
    at = start;
  }
  long long bytes = 0;
  for (off_t p = from; p < size;) {
    const ssize_t n = pread(fd, block, sizeof block, p);
    if (n <= 0) break;
    bytes += n;
    p += n;
  }
  return bytes;
}

// Ours, stepping: every line from the first, each read.
Stepped OurSteps(OpenFile* file) {
  Stepped s;
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(Ref<OpenFile>::Obligated(file), nullptr));
  char line[512];
  // ReadLine says when there is no line left (-1 with an empty buffer).
  for (int n; (n = ReadLine(cursor.get(), line, sizeof line)) >= 0 || line[0] != '\0'; cursor->Forward(1)) {
    ++s.lines;
    s.bytes += n > 0 ? n : 0;
  }
  return s;
}

// The peer, stepping: getline over a stdio stream of the open file (from its start), every
// line's offset kept.
Stepped GetlineSteps(FILE* f) {
  Stepped s;
  std::rewind(f);
  char* line = nullptr;
  std::size_t capacity = 0;
  std::vector<long long> starts;
  for (ssize_t n; (n = getline(&line, &capacity, f)) != -1;) {
    starts.push_back(s.bytes);
    ++s.lines;
    s.bytes += n;
  }
  if ((long long)starts.size() != s.lines) s.lines = -1;
  std::free(line);
  return s;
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
  auto cleanUp = [&](const std::string& host) {
    bench::DrainCaches();
    unlink(host.c_str());
    rmdir(dir.c_str());
  };
  long long maxMb = 1024;
  if (const char* m = getenv("TEV_BENCH_MAX_MB")) maxMb = std::atoll(m);
  double worstEnd = 0, worstStep = 0;
  for (long long mb : {10LL, 100LL, 1024LL}) {
    if (mb > maxMb) continue;
    std::string host = dir + "/big" + std::to_string(mb) + ".txt";
    Written written;
    if (!WriteFile(host, mb << 20, &written)) {
      std::perror("write");
      cleanUp(host);
      return 1;
    }
    // Both sides work on a file that is already open, as the browser's keys do.
    Ref<OpenFile> file(OpenLocalPath(dos::FromHostPath(host).c_str()));
    FILE* stream = std::fopen(host.c_str(), "rb");
    if (!file || stream == nullptr) {
      cleanUp(host);
      return bench::WrongResult("cannot open %s", host.c_str());
    }
    const int fd = fileno(stream);

    std::vector<double> ours, tails;
    for (int r = 0; r < kJumpRounds; ++r) {
      bench::DrainCaches();
      auto a = Clock::now();
      const long long read = OurJump(file.get());
      auto b = Clock::now();
      const long long tailRead = TailJump(fd);
      auto c = Clock::now();
      if (read != written.lastBytes || tailRead != written.lastBytes) {
        cleanUp(host);
        return bench::WrongResult("the last 25 lines of %lld MB: ours read %lld bytes, tail's way "
                                  "%lld, expected %lld",
                                  mb, read, tailRead, written.lastBytes);
      }
      ours.push_back(Seconds(a, b));
      tails.push_back(Seconds(b, c));
    }
    const double endRatio = Median(ours) / Median(tails);
    worstEnd = std::max(worstEnd, endRatio);
    std::printf("%5lld MB: end jump %.6f s, tail's way %.6f s (ratio %.3f)", mb, Median(ours),
                Median(tails), endRatio);

    if (mb <= 100 || getenv("TEV_BENCH_STEP_ALL") != nullptr) {
      std::vector<double> steps, getlines;
      for (int r = 0; r < kStepRounds; ++r) {
        bench::DrainCaches();
        auto a = Clock::now();
        const Stepped s = OurSteps(file.get());
        auto b = Clock::now();
        bench::DrainCaches();
        const Stepped g = GetlineSteps(stream);
        auto c = Clock::now();
        if (s.lines != written.lines || s.bytes != written.bytes || g.lines != written.lines ||
            g.bytes != written.bytes) {
          cleanUp(host);
          return bench::WrongResult("stepping through %lld MB: ours met %lld lines (%lld bytes), "
                                    "getline %lld (%lld), expected %lld (%lld)",
                                    mb, s.lines, s.bytes, g.lines, g.bytes, written.lines,
                                    written.bytes);
        }
        steps.push_back(Seconds(a, b));
        getlines.push_back(Seconds(b, c));
      }
      const double stepRatio = Median(steps) / Median(getlines);
      worstStep = std::max(worstStep, stepRatio);
      std::printf("; every line (%lld) %.3f s, getline %.3f s (ratio %.3f)\n", written.lines,
                  Median(steps), Median(getlines), stepRatio);
    } else {
      std::printf("; every line not timed (TEV_BENCH_STEP_ALL)\n");
    }
    std::fflush(stdout);
    std::fclose(stream);
    file.Reset(nullptr);
    bench::DrainCaches();
    unlink(host.c_str());
  }
  rmdir(dir.c_str());
  const bool endHeld = bench::Result("line_cursor_end", worstEnd, kEndTarget);
  const bool stepHeld = bench::Result("line_cursor_step", worstStep, kStepTarget);
  return endHeld && stepHeld ? 0 : 1;
}
