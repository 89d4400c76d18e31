// The private directory behind "C:\TEVTMP.$$$".
//
// Made with mkdtemp under $TMPDIR (mode 0700) the first time it is needed, announced to
// children through TEVTMPDIR, and removed by the run that made it. Removal works on
// descriptors (openat with O_NOFOLLOW, getdents64, unlinkat) with fixed buffers, so it never
// follows a link out of the directory and may run from a signal handler.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace dos {
namespace {

char tempPath[PATH_MAX];      // fixed storage so the signal path needs no allocation
volatile bool tempExists = false;
volatile bool tempOwned = false;
std::string tempHost;

constexpr int kMaxDepth = 48;

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

}  // namespace

namespace detail {

bool IsMountPoint(int directory, const char* name) {
  struct statx here, there;
  if (statx(directory, "", AT_EMPTY_PATH, STATX_MNT_ID, &here) != 0 ||
      statx(directory, name, AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &there) != 0)
    return false;
  if ((here.stx_mask & there.stx_mask & STATX_MNT_ID) != 0) return here.stx_mnt_id != there.stx_mnt_id;
  // A kernel without mount ids: another device at least is another mount.
  return here.stx_dev_major != there.stx_dev_major || here.stx_dev_minor != there.stx_dev_minor;
}

void RemoveContents(int fd, int depth) {
  char buffer[1024];
  for (;;) {
    bool removed = false;
    if (lseek(fd, 0, SEEK_SET) < 0) return;
    for (;;) {
      long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long pos = 0; pos < n;) {
        auto* e = reinterpret_cast<LinuxDirent64*>(buffer + pos);
        pos += e->d_reclen;
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
          struct stat st;
          isDir = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir && depth < kMaxDepth && !IsMountPoint(fd, name)) {
          int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub >= 0) {
            RemoveContents(sub, depth + 1);
            close(sub);
          }
          if (unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
        } else if (!isDir && unlinkat(fd, name, 0) == 0) {
          removed = true;
        }
      }
    }
    if (!removed) return;  // a pass that removed nothing: done (or nothing more can go)
  }
}

}  // namespace detail

namespace detail {

void InitTemporaryFromEnvironment() {
  if (tempOwned) return;  // this run's own directory survives a re-Init
  tempExists = false;
  const char* inherited = getenv(kTemporaryDirectoryVariable);
  if (!inherited || inherited[0] != '/' || std::strlen(inherited) >= sizeof tempPath) return;
  struct stat st;
  // Only a real directory of this user, not a link planted under the name.
  if (lstat(inherited, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return;
  std::strcpy(tempPath, inherited);
  tempHost = tempPath;
  tempExists = true;
}

std::optional<std::string> UseTemporaryDirectory() {
  if (tempExists) return tempHost;
  const char* base = getenv("TMPDIR");
  if (!base || base[0] != '/') base = "/tmp";
  std::string pattern = NormalizeHostPath(base) + "/tev-XXXXXX";
  if (pattern.size() >= sizeof tempPath) {
    FailWith(kNameTooLong);
    return std::nullopt;
  }
  std::strcpy(tempPath, pattern.c_str());
  if (!mkdtemp(tempPath)) {
    Fail(errno);
    return std::nullopt;
  }
  tempHost = tempPath;
  tempOwned = true;
  tempExists = true;
  setenv(kTemporaryDirectoryVariable, tempPath, 1);
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(RemoveTemporaryDirectory);
  }
  return tempHost;
}

void ForgetTemporaryDirectory() {
  tempExists = false;
  tempOwned = false;
  unsetenv(kTemporaryDirectoryVariable);
}

bool TemporaryDirectoryExists() { return tempExists; }

const std::string& TemporaryHost() { return tempHost; }

}  // namespace detail

std::optional<std::string> TemporaryHostDirectory() {
  detail::EnsureInit();
  if (!tempExists) return std::nullopt;
  return tempHost;
}

void RemoveTemporaryDirectory() {
  if (!tempOwned || !tempExists) return;
  int saved = errno;
  int fd = open(tempPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    detail::RemoveContents(fd, 0);
    close(fd);
  }
  rmdir(tempPath);
  tempExists = false;
  tempOwned = false;
  errno = saved;
}

}  // namespace dos
