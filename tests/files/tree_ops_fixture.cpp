// The copy, delete and rename tests' fixture.
#include "tree_ops_fixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "../support/child_process.h"
#include "foundation/block_heap.h"
#include "foundation/hash_package.h"

// Builds host trees for the tests, describes them as text for comparison, and runs test bodies in
// child processes with other rights or mounts. SetUp records how much of the block heap and hash
// package is in use, and TearDown expects the same numbers again. The helpers go straight to the
// host's file calls and look at links themselves rather than at their targets. Snapshot walks a
// tree through HostNamesAt, whose sorted order makes two snapshots comparable.
void TreeOpsTest::SetUp() {
  FilesTest::SetUp();
  // Emptied before counting: something cached by an earlier test and dropped during this one would
  // otherwise lower the count and look like an error.
  DrainCaches();
  blocksBefore_ = TheHeap().BlocksInUse();
  hashUsersBefore_ = TheHashPackage().UserCount();
}

void TreeOpsTest::TearDown() {
  DrainCaches();
  EXPECT_EQ(TheHeap().BlocksInUse(), blocksBefore_) << "blocks left in the heap";
  EXPECT_EQ(TheHashPackage().UserCount(), hashUsersBefore_) << "items left in the hash package";
  FilesTest::TearDown();
}

// Both A.TXT files hold five bytes, so their size does not tell them apart; the bytes and the old
// stamp set at the end do.
void TreeOpsTest::MakeFaultTrees() {
  MakeDir("SRC");
  MakeFile("SRC/BIG.BIN", Bytes(600000, 1));
  MakeDir("SRC/SUB");
  MakeFile("SRC/SUB/A.TXT", "new a");
  MakeFile("SRC/SUB/HUGE.BIN", Bytes(600000, 2));
  MakeDir("DST");
  MakeFile("DST/BIG.BIN", "the old big file");
  MakeDir("DST/SUB");
  MakeFile("DST/SUB/A.TXT", "old a");
  MakeFile("DST/SUB/ONLY.TXT", "only in the old destination");
  SetTime("DST/SUB/A.TXT", 1000000000, 0);
}

// lstat makes a link with a missing target count as existing.
bool TreeOpsTest::Exists(const std::string& relative) const {
  struct stat st;
  return lstat(Host(relative).c_str(), &st) == 0;
}

std::vector<std::string> TreeOpsTest::Shown() const {
  std::vector<std::string> texts;
  for (const auto& e : log_.entries) texts.push_back(e.question == -1 ? "notice: " + e.text : e.text);
  return texts;
}

// Sets access and modification time alike, on a link itself if it is one. Creating an entry moves
// its directory's stamp, so stamp a directory after filling it.
void TreeOpsTest::SetTime(const std::string& relative, std::time_t seconds, long nanoseconds) {
  struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

struct timespec TreeOpsTest::TimeOf(const std::string& relative) const {
  struct stat st {};
  lstat(Host(relative).c_str(), &st);
  return st.st_mtim;
}

// The target is stored as given, not mapped to a host path; a relative one is resolved from the
// link's own directory.
void TreeOpsTest::Link(const std::string& target, const std::string& relative) {
  ASSERT_EQ(symlink(target.c_str(), Host(relative).c_str()), 0);
}

std::string TreeOpsTest::RunUnprivileged(const std::function<void()>& body) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0) {
    std::string command = "chown -R " + std::to_string(kNobody) + ":" + std::to_string(kNobody) +
                          " '" + root_ + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
  }
  ChildResult r = RunInChild([&] {
    // The group must change first: once the user is no longer root, setgid would be refused.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(70);
    body();
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  return r.standardOutput;
}

// A directory that cannot be opened gives an empty list, just as an empty one does.
std::vector<std::string> TreeOpsTest::HostNamesAt(const std::string& hostPath) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(hostPath.c_str())) {
    while (struct dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TreeOpsTest::LinkTarget(const std::string& hostPath) {
  char buffer[4096];
  ssize_t n = readlink(hostPath.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, std::size_t(n));
}

void TreeOpsTest::MakeHostFile(const std::string& hostPath, const std::string& content) {
  std::ofstream out(hostPath, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << hostPath;
}

void TreeOpsTest::MakeDeepTree(const std::string& top, int levels, bool readOnlyFile) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  // Only the current level stays open: with 3 levels the handle steps through d, d/d and d/d/d,
  // and no call sees more than one name.
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << i;
    int sub = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = sub;
    ASSERT_GE(fd, 0);
  }
  // Mode 0444 binds later opens only, so this handle can still write the byte.
  int file = openat(fd, "bottom.txt", O_WRONLY | O_CREAT, readOnlyFile ? 0444 : 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "x", 1), 1);
  close(file);
  close(fd);
}

namespace {

// Every extended attribute of the entry itself (ACLs among them), sorted by name.
std::string XattrsOf(const std::string& path) {
  char names[65536];
  ssize_t n = llistxattr(path.c_str(), names, sizeof names);
  if (n <= 0) return std::string();
  std::map<std::string, std::string> all;
  for (const char* name = names; name < names + n; name += std::strlen(name) + 1) {
    char value[65536];
    ssize_t v = lgetxattr(path.c_str(), name, value, sizeof value);
    // A value that cannot be read still leaves a trace: its question mark comes out as 3f in the
    // hex below.
    all[name] = v < 0 ? std::string("?") : std::string(value, std::size_t(v));
  }
  std::string text;
  for (const auto& [name, value] : all) {
    text += " xattr:" + name + "=";
    for (unsigned char c : value) {
      static const char kHex[] = "0123456789abcdef";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

// One state serves the whole walk, so names of one inode in different directories share a number.
// Numbers follow the walk, not the inode, and so agree between a tree and its copy.
struct SnapshotState {
  std::ostringstream out;
  // Hard-link groups: each inode with several names gets a number at its first name.
  std::map<std::pair<dev_t, ino_t>, int> groups;
};

void SnapshotInto(const std::string& hostPath, const std::string& shown, SnapshotState& state) {
  std::ostringstream& out = state.out;
  for (const std::string& name : TreeOpsTest::HostNamesAt(hostPath)) {
    std::string path = hostPath + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    out << shown << name << " mode=" << std::oct << (st.st_mode & 07777) << std::dec << " owner=" << st.st_uid
        << ":" << st.st_gid << XattrsOf(path);
    // Directories are left out because their link count can exceed 1 merely through
    // subdirectories.
    if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
      auto key = std::make_pair(st.st_dev, st.st_ino);
      auto it = state.groups.find(key);
      if (it == state.groups.end()) it = state.groups.emplace(key, int(state.groups.size()) + 1).first;
      out << " hardlink#" << it->second;
    }
    if (S_ISLNK(st.st_mode)) {
      out << " link->" << TreeOpsTest::LinkTarget(path) << "\n";
    } else if (S_ISDIR(st.st_mode)) {
      out << " dir\n";
      SnapshotInto(path, shown + name + "/", state);
    } else if (S_ISFIFO(st.st_mode)) {
      out << " fifo\n";
    } else if (S_ISSOCK(st.st_mode)) {
      out << " socket\n";
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      out << (S_ISCHR(st.st_mode) ? " chardev=" : " blockdev=") << major(st.st_rdev) << "," << minor(st.st_rdev)
          << "\n";
    } else {
      std::ifstream in(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Large files by a checksum of every byte, small ones in full.
      unsigned long long sum = 1469598103934665603ull;
      // Multiplying after each byte makes the order of bytes count, too; the unsigned product
      // simply wraps.
      for (unsigned char c : bytes) sum = (sum ^ c) * 1099511628211ull;
      out << " size=" << st.st_size << " mtime=" << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
      // A file with fewer blocks than its size needs has holes (a sparse file).
      if (static_cast<long long>(st.st_blocks) * 512 < static_cast<long long>(st.st_size)) out << " sparse";
      if (bytes.size() <= 64) out << " bytes=" << bytes; else out << " fnv=" << sum;
      out << "\n";
    }
  }
}

}  // namespace

std::string TreeOpsTest::Snapshot(const std::string& hostPath) {
  SnapshotState state;
  SnapshotInto(hostPath, "", state);
  return state.out.str();
}

bool TreeOpsTest::WritesUnnamedFileIn(int pid, const std::string& hostDirectory) {
  char real[4096];
  // The links under /proc show resolved paths, so the directory is resolved too before the
  // prefixes are compared. A process that is gone lists no descriptors and gives false.
  if (realpath(hostDirectory.c_str(), real) == nullptr) return false;
  const std::string prefix = std::string(real) + "/#";  // how the host shows an unnamed file
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : HostNamesAt(fds)) {
    if (LinkTarget(fds + "/" + fd).rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  // The i / 251 term shifts the pattern every 251 bytes, so it does not just repeat every 256.
  // Seeds 1 and 2 differ at every offset: byte 0 is 31 or 62.
  for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7919 + seed * 31 + i / 251) & 0xFF);
  return s;
}

bool TemporaryLeft(const std::string& hostPath) {
  for (const std::string& name : TreeOpsTest::HostNamesAt(hostPath)) {
    if (name.rfind(".tev-", 0) == 0) return true;
    struct stat st;
    std::string path = hostPath + "/" + name;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && TemporaryLeft(path)) return true;
  }
  return false;
}

std::string InMountNamespace(const std::function<void()>& body) {
  ChildResult r = RunInChild([&] {
    // A new namespace may still share mount events with the host; making everything below /
    // private keeps the body's mounts inside the child. On failure the child returns normally, so
    // callers must look for SKIP in the output.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      std::printf("SKIP no mount namespace here (%s)", std::strerror(errno));
      return;
    }
    body();
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  return r.standardOutput;
}
