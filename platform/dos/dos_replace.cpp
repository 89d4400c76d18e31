// Atomic replacement: temporary entries beside their destination, put in place in one step.
//
// A copied file is written as an unnamed file (O_TMPFILE) in the destination's directory,
// so that nothing of it is left whatever ends the process, SIGKILL too; once complete it is
// linked in under a hidden name of the program's own (".tev-" and letters) and renamed over
// the destination at once. Where the file system has no unnamed files, it is written under
// that hidden name from the start. A directory is built under a hidden name and exchanged
// with the old one in one step. Until a named temporary entry is committed or discarded it
// is remembered in fixed storage, so an exit signal removes it without allocating
// (RemovePendingTemporaries).
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_tree.h"

namespace dos {
namespace {

// The temporary entries not yet committed or discarded, in fixed storage for the signal path.
// An entry is registered before it is made, so no signal can fall between the two. A moved-
// aside old entry (restoreTo set) is put back under its name if the new one is not in place
// yet, and removed once the new one is.
struct Pending {
  volatile sig_atomic_t used = 0;
  int directory = -1;  // the directory's handle: its holder keeps it open while pending
  char name[32] = {};
  char restoreTo[256] = {};  // "" for a temporary entry to remove
};
constexpr int kMaxPending = 128;
Pending pending[kMaxPending];

void Register(int directory, const std::string& name, const std::string& restoreTo = std::string()) {
  for (Pending& p : pending) {
    if (p.used) continue;
    p.directory = directory;
    std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
    std::snprintf(p.restoreTo, sizeof p.restoreTo, "%s", restoreTo.c_str());
    p.used = 1;
    return;
  }
}

void Unregister(int directory, std::string_view name) {
  for (Pending& p : pending) {
    if (!p.used || p.directory != directory || name != p.name) continue;
    p.used = 0;
    p.directory = -1;
    return;
  }
}

// Removes everything below a directory at any depth, a few handles open at a time (the walk
// of deletes, which never follows a link nor enters another mount); what cannot go stays.
class RemoveEverything : public WalkVisitor {
 public:
  bool WantsDetails() const override { return false; }
  int Visit(int directory, const WalkEntry& entry) override {
    if (entry.directory) return entry.mountPoint ? kNext : kDescend;
    std::string name(entry.host);
    unlinkat(directory, name.c_str(), 0);
    return kNext;
  }
  int Leave(int directory, const WalkEntry& entry) override {
    std::string name(entry.host);
    unlinkat(directory, name.c_str(), AT_REMOVEDIR);
    return kNext;
  }
  int Unreadable(int, const WalkEntry&) override { return kNext; }
};

// Removes one entry, a directory with everything in it; never follows a link. The walk of
// deletes goes to any depth with few handles; on the signal path (`fromSignal`), which may
// allocate nothing, a fixed-storage removal goes only so deep.
int RemoveAny(int directory, const char* name, bool fromSignal = false) {
  struct stat st;
  if (fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : -1;
  if (!S_ISDIR(st.st_mode)) return unlinkat(directory, name, 0);
  int sub = openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub >= 0) {
    if (fromSignal) {
      detail::RemoveContents(sub, 0);
    } else {
      RemoveEverything visitor;
      WalkTree(sub, visitor);
    }
    close(sub);
  }
  return unlinkat(directory, name, AT_REMOVEDIR);
}

// A hidden name of the program's own that no entry of the directory has yet.
// Random letters drawn once per process, then a counter: unguessable, and no system call
// per name (O_EXCL still settles a collision).
std::string TemporaryName() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long seed = 0;
  static unsigned long long counter = 0;
  if (seed == 0) {
    if (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) seed = 0;
    seed ^= static_cast<unsigned long long>(getpid()) << 32 ^ static_cast<unsigned long long>(time(nullptr));
    seed |= 1;
  }
  unsigned long long value = seed * 6364136223846793005ull + ++counter * 1442695040888963407ull;
  std::string name = ".tev-";
  for (int i = 0; i < 12; ++i, value /= 36) name += kLetters[value % 36];
  return name;
}

// Whether unnamed files can be linked in through /proc (checked once): without /proc an
// unnamed file could not be given a name, so the named temporary is used from the start.
bool CanLinkUnnamed() {
  static const bool proc = access("/proc/self/fd", X_OK) == 0;
  return proc;
}

// A named temporary file: registered before it is made, so a signal removes it.
int CreateNamedTemporary(int directory, unsigned mode, std::string& tempName) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempName = TemporaryName();
    Register(directory, tempName);
    int fd = openat(directory, tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      int e = errno;
      Unregister(directory, tempName);
      tempName.clear();
      if (e == EEXIST) continue;
      return Fail(e);
    }
    return fd;
  }
  return FailWith(kFileExists);
}

// The seams of test builds (set only there).
void (*renameRaceHook)() = nullptr;
bool unnamedRefused = false;  // the tests' stand-in for a file system without unnamed files

}  // namespace

int CreateTemporaryFile(int directory, unsigned mode, std::string& tempName) {
  tempName.clear();
  int fd = -1;
  // An unnamed file vanishes with the process, whatever ends it; a file system without them
  // refuses with EOPNOTSUPP (EISDIR or EINVAL on older kernels).
  if (CanLinkUnnamed() && !unnamedRefused) {
    fd = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 0777u);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(errno);
  }
  if (fd < 0) fd = CreateNamedTemporary(directory, mode & 0777u, tempName);
  return fd;
}

int CreateFileInPrivateDirectory(int directory, std::string_view name, unsigned mode) {
  if (!IsValidHostName(name)) return FailWith(kPathNotFound);
  std::string n(name);
  int fd = openat(directory, n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777u);
  if (fd < 0) return errno == EEXIST ? FailWith(kFileExists) : Fail(errno);
  detail::DirectoryChanged(directory);
  return fd;
}

int NameTemporaryFile(int handle, int directory, std::string& tempName) {
  if (!tempName.empty()) return 0;  // named from the start
  std::string self = "/proc/self/fd/" + std::to_string(handle);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = TemporaryName();
    Register(directory, name);
    if (linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      tempName = name;
      return 0;
    }
    int e = errno;
    Unregister(directory, name);
    if (e != EEXIST) return Fail(e);
  }
  return FailWith(kFileExists);
}

#ifdef TEV_TEST_SEAMS
void SetRenameRaceHook(void (*hook)()) { renameRaceHook = hook; }

void SetUnnamedFilesRefused(bool refused) { unnamedRefused = refused; }
#endif

void detail::BeforeNoReplaceRename() {
  if (renameRaceHook != nullptr) renameRaceHook();
}

int MakeTemporaryDirectory(int directory, std::string& tempName) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempName = TemporaryName();
    Register(directory, tempName);
    if (mkdirat(directory, tempName.c_str(), 0700) != 0) {
      int e = errno;
      Unregister(directory, tempName);
      if (e == EEXIST) continue;
      return Fail(e);
    }
    return 0;
  }
  return FailWith(kFileExists);
}

int CommitTemporary(int directory, std::string_view tempName, std::string_view name) {
  std::string temp(tempName), final(name);
  // A file never replaces a directory: the rename itself refuses (EISDIR).
  if (renameat(directory, temp.c_str(), directory, final.c_str()) != 0)
    return errno == EISDIR || errno == ENOTEMPTY ? FailWith(kAccessDenied) : Fail(errno);
  Unregister(directory, temp);
  detail::DirectoryChanged(directory);
  return 0;
}

int SwapInTemporary(int directory, std::string_view tempName, std::string_view name, bool& oldRemains) {
  oldRemains = false;
  std::string temp(tempName), final(name);
  if (renameat2(directory, temp.c_str(), directory, final.c_str(), RENAME_NOREPLACE) == 0) {
    Unregister(directory, temp);
    detail::DirectoryChanged(directory);
    return 0;
  }
  if (errno == EEXIST) {
    // The old entry takes the temporary name in the same step, and stays registered under
    // it, so even a signal now leaves the new tree in place and removes the old one.
    if (renameat2(directory, temp.c_str(), directory, final.c_str(), RENAME_EXCHANGE) == 0) {
      oldRemains = true;
      detail::DirectoryChanged(directory);
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
  } else if (errno != EINVAL && errno != ENOSYS) {
    return Fail(errno);
  }
  // A file system without exchange: the old entry moves aside under a name of its own first.
  struct stat st;
  bool exists = fstatat(directory, final.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    std::string aside = TemporaryName();
    Register(directory, aside, final);
    if (renameat(directory, final.c_str(), directory, aside.c_str()) != 0) {
      int e = errno;
      Unregister(directory, aside);
      return Fail(e);
    }
    if (renameat(directory, temp.c_str(), directory, final.c_str()) != 0) {
      int e = errno;
      renameat(directory, aside.c_str(), directory, final.c_str());
      Unregister(directory, aside);
      return Fail(e);
    }
    // The new entry is in place; the caller discards the old one under the name it knows
    // (a signal meanwhile removes it: the new one is in place).
    Unregister(directory, temp);
    if (renameat(directory, aside.c_str(), directory, temp.c_str()) == 0) {
      Register(directory, temp);
      Unregister(directory, aside);
    }
    oldRemains = true;
  } else {
    if (renameat(directory, temp.c_str(), directory, final.c_str()) != 0) return Fail(errno);
    Unregister(directory, temp);
  }
  detail::DirectoryChanged(directory);
  return 0;
}

int DiscardTemporary(int directory, std::string_view tempName) {
  std::string temp(tempName);
  int r = RemoveAny(directory, temp.c_str());
  int e = errno;
  Unregister(directory, temp);
  detail::DirectoryChanged(directory);
  return r == 0 ? 0 : Fail(e);
}

int CopyLink(int fromDirectory, std::string_view host, int toDirectory, std::string_view name) {
  std::string source(host);
  struct stat st;
  if (fstatat(fromDirectory, source.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  if (!S_ISLNK(st.st_mode)) return FailWith(kInvalidArgument);
  std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
  for (;;) {
    ssize_t n = readlinkat(fromDirectory, source.c_str(), target.data(), target.size());
    if (n < 0) return Fail(errno);
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      break;
    }
    target.resize(target.size() * 2);  // the link grew meanwhile
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp = TemporaryName();
    Register(toDirectory, temp);
    if (symlinkat(target.c_str(), toDirectory, temp.c_str()) != 0) {
      int e = errno;
      Unregister(toDirectory, temp);
      if (e == EEXIST) continue;
      return Fail(e);
    }
    // The link's owner and extended attributes, and its own times, as cp -a keeps them, so a
    // copied link shows as the same version.
    if (CopyEntryMetadata(fromDirectory, source, toDirectory, temp) != 0) {
      int e = LastError();
      DiscardTemporary(toDirectory, temp);
      return FailWith(e);
    }
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(toDirectory, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);
    // A directory in the way is exchanged with the link and then removed; anything else is
    // replaced by the rename itself.
    bool oldRemains = false;
    if (SwapInTemporary(toDirectory, temp, name, oldRemains) != 0) {
      int e = LastError();
      DiscardTemporary(toDirectory, temp);
      return FailWith(e);
    }
    if (oldRemains) DiscardTemporary(toDirectory, temp);
    return 0;
  }
  return FailWith(kFileExists);
}

int MoveEntryOver(int fromDirectory, std::string_view host, int toDirectory, std::string_view name) {
  std::string from(host), to(name);
  struct stat st;
  if (fstatat(fromDirectory, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  if (S_ISDIR(st.st_mode)) return FailWith(kAccessDenied);
  if (fstatat(toDirectory, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    return FailWith(kAccessDenied);
  if (renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()) != 0) return Fail(errno);
  detail::DirectoryChanged(fromDirectory);
  detail::DirectoryChanged(toDirectory);
  return 0;
}

void RemovePendingTemporaries() {
  int saved = errno;
  for (Pending& p : pending) {
    if (!p.used) continue;
    struct stat st;
    if (p.restoreTo[0] == 0) {
      RemoveAny(p.directory, p.name, true);
    } else if (fstatat(p.directory, p.restoreTo, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      RemoveAny(p.directory, p.name, true);  // the new entry is in place: the old one goes
    } else {
      renameat(p.directory, p.name, p.directory, p.restoreTo);  // the old one comes back
    }
    p.used = 0;
  }
  errno = saved;
}

}  // namespace dos
