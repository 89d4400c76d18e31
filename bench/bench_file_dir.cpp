// Building the merged FileDir of two large directories, beside the bare DOS-layer listing of
// the same two directories, and the memory its names hold beside the same merge held in
// standard containers.
//
// Two directories of 20,000 files each are made under $TMPDIR and mounted as D: and E:; half
// the names are shared, and a quarter of the shared files are identical (same size and
// stamp), so the merge folds versions, adds locations and counts totals. Each round times
// the bare listing (find first / find next over both directories) and the FileDir build of
// the same two paths from scratch, and the medians are compared.
//
// Memory: the block-heap bytes that the finished FileDir's names hold (entries, names,
// versions, collection nodes, each block once) beside the heap bytes that the same merge
// takes in a std::map from name to a vector of versions, each with a vector of the keys that
// hold it, counted as glibc's malloc takes them. The peer's merge also checks ours: both must
// hold the same names and versions. Bytes per name entry of both are printed on a line of
// their own; the arena growth of the first build, which also holds the listings merged and
// let go, is printed beside them.
//
// Last lines:
//   RESULT file_dir_bytes ratio=<our bytes / the std::map's bytes> target=1.5
//   RESULT file_dir ratio=<build / bare listing> target=3
#include <fcntl.h>
#include <sys/stat.h>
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
#include "dirmodel/name_entry.h"
#include "dirmodel/path_name.h"
#include "dirmodel/version.h"
#include "foundation/block_heap.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "panes/message_box.h"
#include "platform/dos/dos.h"

namespace {

constexpr int kFiles = 20000;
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

// D: holds F00000..F19999; E: holds the upper half of those names (shared) and as many of
// its own. A quarter of the shared ones are identical to D:'s.
void MakeTrees(const std::string& d, const std::string& e) {
  const time_t base = 760000000;
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "/F%05d.DAT", i);
    MakeFile(d + name, i % 997, base + i * 2);
  }
  for (int i = kFiles / 2; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "/F%05d.DAT", i);
    bool identical = (i % 4) == 0;
    MakeFile(e + name, identical ? i % 997 : i % 991 + 1, identical ? base + i * 2 : base + i * 4);
  }
  for (int i = 0; i < kFiles / 2; ++i) {
    std::snprintf(name, sizeof name, "/G%05d.DAT", i);
    MakeFile(e + name, i % 500, base + i);
  }
}

using bench::Seconds;

long BareListing() {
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

// The heap footprint of a block: its size word rounded up to the 8-byte carving unit.
std::size_t Footprint(const void* payload) {
  return (std::size_t(HeapPackage::BlockSize(payload)) + 7) & ~std::size_t(7);
}

// The block-heap bytes that the FileDir's names hold: every collection node, entry, name text,
// version and locations node reachable from it, each distinct block once (shared location
// collections and paths count once).
std::size_t LiveBytes(FileDir* dir) {
  std::unordered_set<const void*> seen;
  std::size_t bytes = 0;
  auto add = [&](const void* block) {
    if (block != nullptr && seen.insert(block).second) bytes += Footprint(block);
  };
  std::function<void(Collection*, const std::function<void(Item*)>&)> nodes =
      [&](Collection* c, const std::function<void(Item*)>& visit) {
        while (c->count != 0) {
          add(c);
          nodes(c->left, visit);
          visit(c->item);
          c = c->right;
        }
      };
  nodes(dir->names.get(), [&](Item* item) {
    NameEntry* entry = static_cast<NameEntry*>(item);
    add(entry);
    add(entry->name);
    nodes(entry->versions.get(), [&](Item* v) {
      Version* version = static_cast<Version*>(v);
      add(version);
      nodes(version->locations.get(), [&](Item* path) { add(path); });
    });
  });
  return bytes;
}

// The heap bytes of the peer's containers, as glibc's malloc takes them: the request and an
// 8-byte header in 16-byte units, at least 32 bytes.
std::size_t peerBytes = 0;

template <typename T>
struct Counted {
  using value_type = T;
  Counted() = default;
  template <typename U>
  Counted(const Counted<U>&) {}
  static std::size_t Chunk(std::size_t n) { return std::max<std::size_t>(32, (n + 8 + 15) & ~std::size_t(15)); }
  T* allocate(std::size_t n) {
    peerBytes += Chunk(n * sizeof(T));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    peerBytes -= Chunk(n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const Counted&, const Counted&) { return true; }
};

struct PeerVersion {
  std::uint16_t date, time;
  std::uint64_t size;
  std::uint8_t attributes;
  std::vector<std::uint8_t, Counted<std::uint8_t>> keys;  // which directories hold it
};
using PeerName = std::basic_string<char, std::char_traits<char>, Counted<char>>;
using PeerVersions = std::vector<PeerVersion, Counted<PeerVersion>>;
using PeerView =
    std::map<PeerName, PeerVersions, std::less<>, Counted<std::pair<const PeerName, PeerVersions>>>;

// The merge of the two directories in standard containers: one entry per name, one version
// per distinct (stamp, size, attributes), the keys of the directories that hold it.
void PeerMerge(PeerView& view) {
  std::uint8_t key = 0;
  for (const char* search : {"D:\\*.*", "E:\\*.*"}) {
    dos::FindData f;
    for (int r = dos::FindFirst(search, dos::kEveryEntry, f); r == 0; r = dos::FindNext(f)) {
      PeerVersions& versions = view[PeerName(f.name.begin(), f.name.end())];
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
  // The peer's merge, built once: its heap bytes, and the names and versions ours must match.
  double peerPerEntry = 0;
  long peerNames = 0, peerVersions = 0;
  {
    PeerView view;
    PeerMerge(view);
    peerNames = long(view.size());
    for (const auto& [name, versions] : view) peerVersions += long(versions.size());
    peerPerEntry = double(peerBytes) / double(peerNames);
  }
  // What the trees hold: D:'s names, E:'s own; a version each, and a second one for the
  // shared names that differ.
  long expectedVersions = kFiles / 2 + kFiles / 2;
  for (int i = kFiles / 2; i < kFiles; ++i) expectedVersions += i % 4 == 0 ? 1 : 2;
  if (peerNames != kFiles + kFiles / 2 || peerVersions != expectedVersions) {
    RemoveTrees();
    return bench::WrongResult("the listings hold %ld names and %ld versions, expected %d and %ld",
                              peerNames, peerVersions, kFiles + kFiles / 2, expectedVersions);
  }
  std::vector<double> bare, build;
  double bytesPerEntry = 0;
  double peakPerEntry = 0;
  long names = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    long sink = BareListing();
    auto t1 = std::chrono::steady_clock::now();
    bare.push_back(Seconds(t0, t1));

    std::size_t before = TheHeap().ArenaUsed();
    Ref<Collection> paths(EmptyCollection());
    {
      CollectionCursor cursor(paths.Take(), MakePathTool());
      cursor.Insert(ParsePath("D:\\"), 1);
      cursor.Insert(ParsePath("E:\\"), 1);
      paths.Reset(cursor.Result());
    }
    Ref<DirKey> key(MakeDirKey(std::move(paths), 0, nullptr));
    auto t2 = std::chrono::steady_clock::now();
    Ref<FileDir> dir(BuildFileDir(key.get()));
    auto t3 = std::chrono::steady_clock::now();
    if (!dir) {
      RemoveTrees();
      return bench::WrongResult("the FileDir could not be built");
    }
    build.push_back(Seconds(t2, t3));
    names = dir->names->count;
    if (names != peerNames || VersionCount(dir.get()) != peerVersions) {
      RemoveTrees();
      return bench::WrongResult("the FileDir holds %ld names and %ld versions, the merge in a "
                                "std::map %ld and %ld",
                                names, VersionCount(dir.get()), peerNames, peerVersions);
    }
    // The first build carves a fresh arena; later rounds reuse its freed blocks, so only the
    // first shows the memory the FileDir takes (an upper bound: blocks freed while merging and
    // not reused yet count too).
    if (round == 0) peakPerEntry = double(TheHeap().ArenaUsed() - before) / double(names);
    bytesPerEntry = double(LiveBytes(dir.get())) / double(names);
    std::printf("round %d: bare listing %.4f s, FileDir build %.4f s, %ld names (%ld)\n", round,
                bare.back(), build.back(), names, sink % 7);
    dir.Reset();
    key.Reset();
    while (TheLRUHeap().MDropI() != 0) {
    }
  }
  RemoveTrees();

  double ratio = Median(build) / Median(bare);
  std::printf("median bare listing %.4f s, median FileDir build %.4f s, %ld name entries\n",
              Median(bare), Median(build), names);
  std::printf("block-heap bytes per name entry: %.1f held by the FileDir's names, %.1f arena\n"
              "growth during the first build (that includes the listings merged and let go)\n",
              bytesPerEntry, peakPerEntry);
  std::printf("std::map of the same merge: %.1f heap bytes per name entry\n", peerPerEntry);
  const bool bytesHeld = bench::Result("file_dir_bytes", bytesPerEntry / peerPerEntry, 1.5);
  const bool timeHeld = bench::Result("file_dir", ratio, 3);
  return bytesHeld && timeHeld ? 0 : 1;
}
