// Building the merged FileDir of two large directories, beside the DOS-layer listing of the
// same two directories, and the peak memory of the build beside the same merge held in
// standard containers.
//
// Two directories are made under $TMPDIR and mounted as D: and E:, with realistic names:
// half long names with shared prefixes (each needs an alias), half 8.3 names. D: holds
// kFiles names, E: the upper half of them (shared) and as many of its own; a quarter of the
// shared files are identical (same size and stamp), so the merge folds versions, adds
// locations and counts totals. Each round times the DOS listing (find first / find next over
// both directories, their names aliased afresh: the alias cache is dropped first) and the
// FileDir build of the same two paths from scratch (the alias cache dropped too), and the
// medians are compared. The build is timed again with the heap's limit just above what a
// build takes, where it lives on freed blocks and the cache's reclaim.
//
// Memory: the peak resident memory that one build adds to the process (its arena and the
// DOS layer's tables, measured in a child process by its maximum resident set) beside the
// peak that the same merge adds in a std::map from name to a vector of versions, each with a
// vector of the keys that hold it. The peer's merge also checks ours: both must hold the same
// names and versions.
//
// Last lines:
//   RESULT file_dir_bytes ratio=<our peak / the std::map's peak> target=1.5
//   RESULT file_dir ratio=<build / DOS listing> target=1.5
//   RESULT file_dir_near_limit ratio=<build near the heap limit / DOS listing> target=1.5
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

#include "bench/bench_support.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "foundation/block_heap.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "platform/dos/dos.h"

namespace {

constexpr int kFiles = 100000;
constexpr int kRounds = 5;

void MakeFile(const std::string& path, int size, time_t when) {
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) {
    perror(path.c_str());
    exit(1);
  }
  if (size > 0 && ftruncate(fd, size) != 0) perror("ftruncate");
  close(fd);
  struct timespec t[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), t, 0);
}

// Name i of a family: even ones long ("holiday photos from the summer of 1997 - copy 12.jpeg",
// shared prefixes, an alias each), odd ones 8.3 ("F0000013.TXT").
std::string NameOf(char family, int i) {
  char name[96];
  if (i % 2 == 0) {
    std::snprintf(name, sizeof name, "/%s photos from the summer of %d - copy %d.jpeg",
                  family == 'F' ? "holiday" : "garden", 1990 + i % 30, i);
  } else {
    std::snprintf(name, sizeof name, "/%c%07d.TXT", family, i);
  }
  return name;
}

// D: holds names 0 .. kFiles - 1; E: holds the upper half of those names (shared) and as
// many of its own. A quarter of the shared ones are identical to D:'s.
void MakeTrees(const std::string& d, const std::string& e) {
  const time_t base = 760000000;
  for (int i = 0; i < kFiles; ++i) MakeFile(d + NameOf('F', i), i % 997, base + i * 2);
  for (int i = kFiles / 2; i < kFiles; ++i) {
    bool identical = (i % 4) == 0;
    MakeFile(e + NameOf('F', i), identical ? i % 997 : i % 991 + 1, identical ? base + i * 2 : base + i * 4);
  }
  for (int i = 0; i < kFiles / 2; ++i) MakeFile(e + NameOf('G', i), i % 500, base + i);
}

using bench::Seconds;

long BareListing() {
  dos::ForgetNames();  // every name aliased afresh, as a first reading does
  long n = 0;
  for (const char* search : {"D:\\*.*", "E:\\*.*"}) {
    dos::FindData f;
    for (int r = dos::FindFirst(search, dos::kHidden | dos::kSystem | dos::kDirectory, f); r == 0;
         r = dos::FindNext(f)) {
      n += long(f.name.size()) + long(f.size & 1);
    }
  }
  return n;
}

// The peak resident memory (kB) that work adds to this process: the work runs in a child,
// whose maximum resident set is compared with that of a child that does nothing.
template <typename Work>
long PeakAddedKb(Work work) {
  auto peakOf = [](auto body) -> long {
    pid_t pid = fork();
    if (pid == 0) {
      body();
      _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
    return usage.ru_maxrss;
  };
  long idle = peakOf([] {});
  long busy = peakOf(work);
  return idle < 0 || busy < 0 ? -1 : busy - idle;
}

struct PeerVersion {
  std::uint16_t date, time;
  std::uint64_t size;
  std::uint8_t attributes;
  std::vector<std::uint8_t> keys;  // which directories hold it
};
using PeerName = std::string;
using PeerVersions = std::vector<PeerVersion>;
using PeerView = std::map<PeerName, PeerVersions, std::less<>>;

// The merge of the two directories in standard containers: one entry per name, one version
// per distinct (stamp, size, attributes), the keys of the directories that hold it. The name
// is the 8.3 name; with `byHost` it is the host name, as the FileDir's rows are (a host name
// whose alias clashed with a sibling's can have another alias in the other directory, and
// is still one row).
void PeerMerge(PeerView& view, bool byHost = false) {
  dos::ForgetNames();
  std::uint8_t key = 0;
  for (const char* search : {"D:\\*.*", "E:\\*.*"}) {
    dos::FindData f;
    for (int r = dos::FindFirst(search, dos::kEveryEntry, f); r == 0; r = dos::FindNext(f)) {
      const std::string& name = byHost && !f.host.empty() ? f.host : f.name;
      PeerVersions& versions = view[PeerName(name.begin(), name.end())];
      auto same = std::find_if(versions.begin(), versions.end(), [&](const PeerVersion& v) {
        return v.date == f.date && v.time == f.time && v.size == f.size &&
               v.attributes == f.attributes;
      });
      if (same == versions.end()) {
        versions.push_back(PeerVersion{f.date, f.time, f.size, f.attributes, {}});
        same = versions.end() - 1;
      }
      same->keys.push_back(key);
    }
    ++key;
  }
}

std::size_t NearLimit(std::size_t peak) {
  return peak + peak / 20 + (std::size_t(4) << 20) + std::size_t(kFiles) * 160;
}

long VersionCount(FileDir* dir) {
  long n = 0;
  ForEachItem(dir->names, [&](Item* item) { n += static_cast<NameEntry*>(item)->versions->count; });
  return n;
}

using bench::Median;

}  // namespace

int main() {
  const char* tmp = getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/tev-bench-filedir-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) {
    perror("mkdtemp");
    return 1;
  }
  std::string d = base + "/d", e = base + "/e";
  mkdir(d.c_str(), 0755);
  mkdir(e.c_str(), 0755);
  MakeTrees(d, e);
  dos::InitFromTable("D=" + d + ";E=" + e);
  auto RemoveTrees = [&] {
    dos::InitFromTable("");
    std::string command = "rm -rf '" + base + "'";
    if (system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", base.c_str());
  };

  MessageLog log;  // the progress notices go here, not to a screen
  auto Build = [&]() -> Ref<FileDir> {
    dos::ForgetNames();
    Ref<Collection> paths(EmptyCollection());
    {
      CollectionCursor cursor(paths.Take(), MakePathTool().Take());
      cursor.Insert(ParsePath("D:\\").Take(), 1);
      cursor.Insert(ParsePath("E:\\").Take(), 1);
      paths.Reset(cursor.Result());
    }
    Ref<DirKey> key(MakeDirKey(std::move(paths), 0, nullptr));
    return BuildFileDir(key.get());
  };
  // Peak memory, each side once in a child of its own, before this process has held either
  // (memory it let go stays resident and a child would reuse it).
  const long ourPeak = PeakAddedKb([&] {
    Ref<FileDir> dir(Build());
    if (!dir) _exit(1);
  });
  const long peerPeak = PeakAddedKb([&] {
    PeerView view;
    PeerMerge(view);
  });
  if (ourPeak <= 0 || peerPeak <= 0) {
    RemoveTrees();
    return bench::WrongResult("a child measuring the peak memory failed (%ld kB, %ld kB)", ourPeak, peerPeak);
  }

  // The peer's merge by host name, built once: the names and versions ours must match.
  long peerNames = 0, peerVersions = 0;
  {
    PeerView view;
    PeerMerge(view, true);
    peerNames = long(view.size());
    for (const auto& [name, versions] : view) peerVersions += long(versions.size());
  }
  // What the trees hold: D:'s names and E:'s own.
  if (peerNames != kFiles + kFiles / 2) {
    RemoveTrees();
    return bench::WrongResult("the listings hold %ld names, expected %d", peerNames, kFiles + kFiles / 2);
  }

  // Times: the DOS listing and the build, then the build near the heap limit.
  std::vector<double> bare, build, nearLimit;
  long names = 0;
  std::size_t arenaPeak = 0;
  for (int phase = 0; phase < 2; ++phase) {
    if (phase == 1) {
      // Just above the peak of a build and the room that readings leave to the rest of the
      // program (4 MiB, and the merge's estimate for E:'s entries): blocks come from the ones
      // freed, hardly from new carving.
      TheHeap().SetLimit(NearLimit(arenaPeak));
    }
    for (int round = 0; round < kRounds; ++round) {
      auto t0 = std::chrono::steady_clock::now();
      long sink = BareListing();
      auto t1 = std::chrono::steady_clock::now();
      if (phase == 0) bare.push_back(Seconds(t0, t1));
      auto t2 = std::chrono::steady_clock::now();
      Ref<FileDir> dir(Build());
      auto t3 = std::chrono::steady_clock::now();
      if (!dir) {
        RemoveTrees();
        return bench::WrongResult("the FileDir could not be built%s", phase == 1 ? " near the heap limit" : "");
      }
      (phase == 0 ? build : nearLimit).push_back(Seconds(t2, t3));
      names = dir->names->count;
      if (names != peerNames || VersionCount(dir.get()) != peerVersions) {
        RemoveTrees();
        return bench::WrongResult("the FileDir holds %ld names and %ld versions, the merge in a "
                                  "std::map %ld and %ld",
                                  names, VersionCount(dir.get()), peerNames, peerVersions);
      }
      arenaPeak = std::max(arenaPeak, TheHeap().ArenaUsed());
      std::printf("%s round %d: DOS listing %.4f s, FileDir build %.4f s, %ld names (%ld)\n",
                  phase == 0 ? "free" : "near the limit", round, Seconds(t0, t1), Seconds(t2, t3), names, sink % 7);
      dir.Reset();
      while (TheLRUHeap().MDropI() != 0) {
      }
    }
  }
  TheHeap().SetLimit(HeapPackage::DefaultLimit());
  RemoveTrees();

  const double ratio = Median(build) / Median(bare);
  const double nearRatio = Median(nearLimit) / Median(bare);
  std::printf("median DOS listing %.4f s, FileDir build %.4f s, near the heap limit (%zu bytes) %.4f s; "
              "%ld name entries\n",
              Median(bare), Median(build), NearLimit(arenaPeak), Median(nearLimit), names);
  std::printf("peak memory a build adds: %ld kB (%.0f bytes per name entry); the std::map merge: %ld kB (%.0f)\n",
              ourPeak, double(ourPeak) * 1024 / double(names), peerPeak, double(peerPeak) * 1024 / double(names));
  const bool bytesHeld = bench::Result("file_dir_bytes", double(ourPeak) / double(peerPeak), 1.5);
  const bool timeHeld = bench::Result("file_dir", ratio, 1.5);
  const bool nearHeld = bench::Result("file_dir_near_limit", nearRatio, 1.5);
  return bytesHeld && timeHeld && nearHeld ? 0 : 1;
}
