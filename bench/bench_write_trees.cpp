// Benchmark: copying and deleting trees with CopyTree and DeleteTree, beside `cp -a` and
// `rm -rf` of the same trees in the same run.
//
// Trees: (a) 10 directories of 1,000 small files and one 1 GB file; (b) one flat directory
// of 10,000 files, half of them with long names (hashed aliases, many settled by clashes).
// Each operation is timed over three rounds, medians compared: every ratio must stay within
// its target. Then flat directories of 1,000, 10,000 and 50,000 files are copied and deleted
// once each: the time per file must not grow with the directory's size. Every copy is
// checked to hold every file of its source under the same name and size.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "names/path_name.h"
#include "writes/copy_tree.h"
#include "writes/delete_tree.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

constexpr int kRounds = 3;
constexpr double kTarget = 1.3;
constexpr double kGrowthLimit = 1.5;  // per-file time at 50,000 files over that at 1,000

using bench::Clock;
using bench::Median;
using bench::Seconds;

bool MakeFile(const std::string& path, std::size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::string bytes(size, 'x');
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// A 1 GB file of real blocks (not sparse), so both copies move every byte.
bool MakeBigFile(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 131 + i / 4096);
  bool ok = true;
  for (int i = 0; i < 1024 && ok; ++i) ok = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  return close(fd) == 0 && ok;
}

bool MakeFlat(const std::string& dir, int files) {
  if (mkdir(dir.c_str(), 0755) != 0) return false;
  char name[128];
  for (int i = 0; i < files; ++i) {
    if (i % 2)
      std::snprintf(name, sizeof name, "%s/f%06d.dat", dir.c_str(), i);
    else
      std::snprintf(name, sizeof name, "%s/%06d quarterly report final version.text", dir.c_str(), i);
    if (!MakeFile(name, static_cast<std::size_t>(i % 700))) return false;
  }
  return true;
}

bool MakeTreeA(const std::string& dir) {
  if (mkdir(dir.c_str(), 0755) != 0) return false;
  for (int d = 0; d < 10; ++d) {
    std::string sub = dir + "/directory-" + std::to_string(d);
    if (mkdir(sub.c_str(), 0755) != 0) return false;
    for (int i = 0; i < 1000; ++i) {
      if (!MakeFile(sub + "/small file " + std::to_string(i) + ".txt", static_cast<std::size_t>(i % 500))) return false;
    }
  }
  return MakeBigFile(dir + "/one big file.bin");
}

// Every file below dir by relative path, with its size.
void Inventory(const std::string& dir, const std::string& prefix, std::map<std::string, long long>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    std::string path = dir + "/" + n;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      Inventory(path, prefix + n + "/", out);
    else
      out[prefix + n] = st.st_size;
  }
  closedir(d);
}

bool SameTree(const std::string& a, const std::string& b) {
  std::map<std::string, long long> x, y;
  Inventory(a, "", x);
  Inventory(b, "", y);
  return !x.empty() && x == y;
}

Ref<PathName> PathOf(const std::string& host) { return ParsePath(dos::FromHostPath(host)); }

// Copies source into a new directory destination with CopyTree; seconds, or -1 on failure.
double OurCopy(const std::string& source, const std::string& destination) {
  auto t0 = Clock::now();
  std::string dos = dos::FromHostPath(destination);
  if (dos::MakeDirectory(dos) != 0) return -1;
  if (!CopyTree(PathOf(source).get(), PathOf(destination).get(), "*.*", 1)) return -1;
  return Seconds(t0, Clock::now());
}

double OurDelete(const std::string& tree) {
  auto t0 = Clock::now();
  if (!DeleteTree(PathOf(tree).get(), nullptr, 1)) return -1;
  return Seconds(t0, Clock::now());
}

double Peer(const std::vector<std::string>& args) {
  auto t0 = Clock::now();
  if (!bench::RunQuietly(args)) return -1;
  return Seconds(t0, Clock::now());
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// One tree: copies and deletes, ours and the peers', alternating; false on a wrong result.
bool Compare(const char* name, const std::string& source, const std::string& work, bool& missed) {
  std::vector<double> copyOurs, copyPeer, deleteOurs, deletePeer;
  std::string ours = work + "/ours", theirs = work + "/theirs";
  for (int round = 0; round < kRounds; ++round) {
    // Every timed step starts with nothing waiting to be written back, so neither side pays
    // for the other's writes.
    sync();
    double a = OurCopy(source, ours);
    sync();
    double b = Peer({"cp", "-a", source, theirs});
    if (a < 0 || b < 0 || !SameTree(source, ours) || !SameTree(source, theirs)) {
      std::fprintf(stderr, "%s: copy failed or incomplete\n", name);
      return false;
    }
    sync();
    double c = OurDelete(ours);
    sync();
    double d = Peer({"rm", "-rf", theirs});
    if (c < 0 || d < 0 || Exists(ours) || Exists(theirs)) {
      std::fprintf(stderr, "%s: delete failed or incomplete\n", name);
      return false;
    }
    copyOurs.push_back(a);
    copyPeer.push_back(b);
    deleteOurs.push_back(c);
    deletePeer.push_back(d);
    std::printf("%s round %d: CopyTree %.3f s, cp -a %.3f s, DeleteTree %.3f s, rm -rf %.3f s\n", name, round + 1, a,
                b, c, d);
  }
  double copyRatio = Median(copyOurs) / Median(copyPeer);
  double deleteRatio = Median(deleteOurs) / Median(deletePeer);
  std::printf("RESULT write_trees_copy_%s ratio=%.2f target=%.1f\n", name, copyRatio, kTarget);
  std::printf("RESULT write_trees_delete_%s ratio=%.2f target=%.1f\n", name, deleteRatio, kTarget);
  missed = missed || copyRatio > kTarget || deleteRatio > kTarget;
  return true;
}

// Where the trees are made: TEV_BENCH_DIR, else /dev/shm (memory, so that the figures are the
// programs' and not the disk's write-back, which varies tenfold between rounds), else $TMPDIR.
std::string BenchBase() {
  if (const char* dir = getenv("TEV_BENCH_DIR"); dir && *dir) return dir;
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* base = getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

}  // namespace

int main() {
  std::string root = BenchBase() + "/bench-write-trees-XXXXXX";
  if (!mkdtemp(root.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  setenv("LC_ALL", "C", 1);
  dos::Init();
  std::printf("trees in %s\n", root.c_str());
  bool ok = true, missed = false;
  std::printf("making the trees...\n");
  std::fflush(stdout);
  if (!MakeTreeA(root + "/tree") || !MakeFlat(root + "/flat", 10000)) {
    std::perror("making the trees");
    ok = false;
  }
  if (ok) ok = Compare("tree", root + "/tree", root, missed);
  if (ok) ok = Compare("flat", root + "/flat", root, missed);

  // The time per file, copy and delete, as the directory grows.
  double perFile[2][3] = {};
  const int sizes[3] = {1000, 10000, 50000};
  for (int s = 0; s < 3 && ok; ++s) {
    std::string source = root + "/grow-" + std::to_string(sizes[s]);
    std::string copy = source + "-copy";
    if (!MakeFlat(source, sizes[s])) {
      ok = false;
      break;
    }
    sync();
    double c = OurCopy(source, copy);
    ok = c >= 0 && SameTree(source, copy);
    sync();
    double d = ok ? OurDelete(copy) : -1;
    ok = ok && d >= 0 && !Exists(copy);
    perFile[0][s] = c / sizes[s] * 1e6;
    perFile[1][s] = d / sizes[s] * 1e6;
    std::printf("%6d files: CopyTree %.2f us per file, DeleteTree %.2f us per file\n", sizes[s], perFile[0][s],
                perFile[1][s]);
  }
  if (ok) {
    for (int k = 0; k < 2; ++k) {
      double growth = perFile[k][2] / perFile[k][0];
      std::printf("RESULT write_trees_%s_growth ratio=%.2f target=%.1f\n", k == 0 ? "copy" : "delete", growth,
                  kGrowthLimit);
      missed = missed || growth > kGrowthLimit;
    }
  }
  std::string cleanup = "rm -rf '" + root + "'";
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "cleanup of %s failed\n", root.c_str());
  if (!ok) {
    std::fprintf(stderr, "wrong result\n");
    return 1;
  }
  return missed ? 2 : 0;
}
