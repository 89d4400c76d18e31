// The fixture of the copy, delete and rename tests: a private drive D:, the boxes recorded,
// a check that every test gives back what it took from the block heap and the hash package,
// and helpers for host time stamps, links and unprivileged runs.
#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "names/path_name.h"
#include "files_fixture.h"
#include "foundation/ref.h"

class TreeOpsTest : public FilesTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static Ref<PathName> Path(const std::string& text) { return ParsePath(text); }
  bool Exists(const std::string& relative) const;
  // The trees of the fault tests: SRC with a big file and a subdirectory SUB, and an old
  // destination DST that holds both under the same names (and a file only it has in SUB).
  void MakeFaultTrees();
  // The texts of the boxes and notices shown so far, in order (notices prefixed "notice: ").
  std::vector<std::string> Shown() const;
  void SetTime(const std::string& relative, std::time_t seconds, long nanoseconds);
  struct timespec TimeOf(const std::string& relative) const;
  void Link(const std::string& target, const std::string& relative);
  // The host names in a directory of the fixture ("" for D:'s root), sorted, hidden ones too.
  std::vector<std::string> HostNames(const std::string& relative) const { return HostNamesAt(Host(relative)); }

 public:
  static std::vector<std::string> HostNamesAt(const std::string& hostPath);
  static std::string LinkTarget(const std::string& hostPath);
  static void MakeHostFile(const std::string& hostPath, const std::string& content);
  // Makes `levels` nested directories "d" below `top` (host path), a file in the deepest one;
  // by handles, since the whole path is longer than the host allows in one call.
  static void MakeDeepTree(const std::string& top, int levels, bool readOnlyFile);
  // Everything a tree holds, as text: each entry's path, kind (FIFOs, sockets and device
  // numbers too), permissions with the setuid, setgid and sticky bits, owner and group,
  // extended attributes (ACLs among them), hard-link groups, size, time stamp to the
  // nanosecond, whether a file has holes, and its bytes (a file) or target (a link). Two
  // equal snapshots mean nothing was lost, changed or added.
  static std::string Snapshot(const std::string& hostPath);
  // True when process `pid` has an unnamed file (O_TMPFILE) of the directory open: a copy
  // that is writing into it.
  static bool WritesUnnamedFileIn(int pid, const std::string& hostDirectory);

 protected:

  // Runs body in a child process as an ordinary user (root ignores file modes, and read-only
  // files are what is tested); the fixture tree is handed to that user first. Returns what
  // the body printed on standard output.
  std::string RunUnprivileged(const std::function<void()>& body);

 private:
  unsigned blocksBefore_ = 0;
  int hashUsersBefore_ = 0;
};

// Bytes of a fixed pattern (seed picks one), for files whose every byte is checked.
std::string Bytes(std::size_t n, unsigned seed);
// True when a temporary entry of the program (".tev-...") is left anywhere below hostPath.
bool TemporaryLeft(const std::string& hostPath);
// Runs body in a child with a mount namespace of its own; what it prints comes back. The
// child prints "SKIP ..." when this machine does not let it mount.
std::string InMountNamespace(const std::function<void()>& body);
