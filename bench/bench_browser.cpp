// Benchmark: the file browser on files of 1 GB: opening to the first screen, then End, beside
// `wc -l` of the same file in the same run. Three files, made here and removed afterwards: one
// line of text without a line feed (the whole file is one line: its end is found by reading
// everything), random bytes (lines of any length, bytes of every value), and lines of 100
// bytes. The browser runs on the in-memory console as the program builds it: the line
// cursor, the junk filter, the framed list fitted and painted, the End key handled by the
// list. The host's page cache is warm for both (each file is read once before the rounds);
// our caches are drained before every round. Every round checks its result: the first row
// painted shows the file's first bytes, End stands on the file's last row (the last line, or
// its last piece when the line is longer than the browser's pieces), and `wc -l`
// counts the lines the file was made with. Three rounds each, medians; the result is the
// worst ratio of the three files. TEV_BENCH_MB sets another file size.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "viewer/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/line_span.h"
#include "files/open_file.h"
#include "foundation/ref.h"
#include "panes/blank_pane.h"
#include "panes/job.h"
#include "platform/console/memory_console.h"
#include "platform/dos/dos.h"
#include "panes/key_codes.h"
#include "viewer/file_browser.h"

namespace {

constexpr int kRounds = 3;
constexpr double kTarget = 1.5;

using bench::Clock;
using bench::Median;
using bench::Seconds;

// What a file was made with, to check both sides' answers.
struct Made {
  long long size = 0;
  long long lineFeeds = 0;
  long long lastLineStart = 0;  // the start of the last line the browser shows
  std::string firstBytes;       // the first row's text as the filter shows it
};

// Fills the file with `size` bytes from the generator (called with a 1 MB buffer to fill).
template <typename Fill>
bool WriteFile(const std::string& path, long long size, Made& made, Fill fill) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::vector<char> chunk(1 << 20);
  long long lastFeed = -1;
  for (long long at = 0; at < size; at += (long long)chunk.size()) {
    fill(chunk, at);
    const long long n = std::min<long long>((long long)chunk.size(), size - at);
    for (long long i = 0; i < n; ++i) {
      if (chunk[std::size_t(i)] == '\n') {
        ++made.lineFeeds;
        lastFeed = at + i;
      }
    }
    if (at == 0) {
      for (long long i = 0; i < n && made.firstBytes.size() < 16; ++i) {
        const unsigned char c = (unsigned char)chunk[std::size_t(i)];
        if (c == '\n') break;
        if (c >= 32 && c <= 126) made.firstBytes += char(c);
      }
    }
    if (std::fwrite(chunk.data(), 1, std::size_t(n), f) != std::size_t(n)) {
      std::fclose(f);
      return false;
    }
  }
  made.size = size;
  // A last line feed closes the last line; the one before it starts that line.
  if (lastFeed == size - 1) {
    long long before = -1;
    FILE* r = std::fopen(path.c_str(), "rb");
    std::fflush(f);
    if (r != nullptr) {
      std::vector<char> tail(1 << 20);
      long long from = std::max<long long>(0, size - 1 - (long long)tail.size());
      std::fseek(r, long(from), SEEK_SET);
      const std::size_t got = std::fread(tail.data(), 1, std::size_t(size - 1 - from), r);
      for (long long i = (long long)got - 1; i >= 0 && before < 0; --i)
        if (tail[std::size_t(i)] == '\n') before = from + i;
      std::fclose(r);
    }
    made.lastLineStart = before + 1;
  } else {
    made.lastLineStart = lastFeed + 1;
  }
  return std::fclose(f) == 0;
}

// Runs `wc -l path` and returns its count, -1 on failure.
long long WcLines(const std::string& path) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>("wc"), const_cast<char*>("-l"), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid;
  const int rc = posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atoll(text.c_str());
}

// Opens the browser on the file, as Enter in the lists viewer does, then presses End.
// Checks the first screen and where End landed; false (with a message) when either is wrong.
bool OpenAndEnd(console::MemoryConsole& screen, const std::string& dosPath, const Made& made) {
  Ref<OpenFile> file(OpenLocalPath(dosPath.c_str()));
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", dosPath.c_str());
    return false;
  }
  FileBrowser* browser = OpenFileBrowser(std::move(file), dosPath.c_str(), "File Viewer");
  if (browser == nullptr) {
    std::fprintf(stderr, "the browser did not open\n");
    return false;
  }
  bool ok = true;
  std::string rows;
  for (int y = 0; y < screen.Height(); ++y) rows += screen.RowBytes(y) + "\n";
  if (!made.firstBytes.empty() && rows.find(made.firstBytes.substr(0, 8)) == std::string::npos) {
    std::fprintf(stderr, "the first screen does not show the first bytes\n");
    ok = false;
  }
  Ref<Job> key(KeystrokeJob(keys::kEnd));
  DispatchJob(browser, key);
  auto* cursor = static_cast<LineCursor*>(browser->cursor);
  // The last row: the last line, or its last piece when it is longer than a piece.
  const long long piece = browser->PieceLength();
  const long long lastRow = made.size - made.lastLineStart > piece
                                ? std::max(made.lastLineStart, (made.size - 1) / piece * piece)
                                : made.lastLineStart;
  if (cursor->Span()->start != lastRow || cursor->Span()->end != made.size) {
    std::fprintf(stderr, "End stands on %lld..%lld, not on the last row %lld..%lld\n",
                 (long long)cursor->Span()->start, (long long)cursor->Span()->end, lastRow, made.size);
    ok = false;
  }
  DestroyPane(browser);
  return ok;
}

}  // namespace

int main() {
  dos::Init();
  console::MemoryConsole screen(80, 25);
  console::Install(&screen);
  const char* base = getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/bench-browser-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  long long mb = 1024;
  if (const char* m = getenv("TEV_BENCH_MB")) mb = std::max(1LL, std::atoll(m));
  const long long size = mb << 20;

  struct Kind {
    const char* name;
    void (*fill)(std::vector<char>&, long long);
  } kinds[] = {
      {"one line", [](std::vector<char>& c, long long) {
         for (std::size_t i = 0; i < c.size(); ++i) c[i] = char('a' + i % 26);
       }},
      {"random bytes", [](std::vector<char>& c, long long at) {
         uint64_t x = 0x9E3779B97F4A7C15ull ^ uint64_t(at);
         for (std::size_t i = 0; i < c.size(); i += 8) {
           x ^= x << 13;
           x ^= x >> 7;
           x ^= x << 17;
           std::memcpy(&c[i], &x, 8);
         }
       }},
      {"100-byte lines", [](std::vector<char>& c, long long at) {
         for (std::size_t i = 0; i < c.size(); ++i) {
           const long long offset = at + (long long)i;
           c[i] = offset % 100 == 99 ? '\n' : char('0' + offset % 10);
         }
       }},
  };

  // The browser paints over a full-screen pane, as over the lists viewer.
  Pane* background = new BlankPane(nullptr);
  FillParent(background);
  ShowPane(background);

  bool allOk = true;
  double worst = 0;
  for (const Kind& kind : kinds) {
    const std::string host = dir + "/file.dat";
    Made made;
    if (!WriteFile(host, size, made, kind.fill)) {
      std::perror("write");
      allOk = false;
      break;
    }
    const std::string dosPath = dos::FromHostPath(host);
    WcLines(host);  // the page cache is warm for both sides
    std::vector<double> ours, peers;
    for (int r = 0; r < kRounds; ++r) {
      bench::DrainCaches();
      auto a = Clock::now();
      const bool ok = OpenAndEnd(screen, dosPath, made);
      auto b = Clock::now();
      const long long lines = WcLines(host);
      auto c = Clock::now();
      if (!ok) allOk = false;
      if (lines != made.lineFeeds) {
        std::fprintf(stderr, "wc -l counted %lld lines, not %lld\n", lines, made.lineFeeds);
        allOk = false;
      }
      ours.push_back(Seconds(a, b));
      peers.push_back(Seconds(b, c));
    }
    unlink(host.c_str());
    const double ratio = Median(ours) / Median(peers);
    worst = std::max(worst, ratio);
    std::printf("%lld MB, %-15s open and End %.4f s, wc -l %.4f s (ratio %.3f)\n", mb, kind.name,
                Median(ours), Median(peers), ratio);
    std::fflush(stdout);
  }
  DestroyPane(background);
  bench::DrainCaches();
  rmdir(dir.c_str());
  console::Install(nullptr);
  if (!allOk) {
    std::printf("wrong result: no ratio\n");
    return 1;
  }
  std::printf("RESULT browser ratio=%.3f target=%g\n", worst, kTarget);
  return worst <= kTarget ? 0 : 1;
}
