// Making and removing directories, deleting and renaming entries.
//
// These follow DOS's rules where the host's are laxer: a read-only file cannot be deleted,
// a rename never replaces an existing entry, a rename cannot cross drives. Nothing here
// follows a symbolic link: deleting or removing a link removes the link.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/names83/names83.h"

namespace dos {
namespace {

bool IsTemporaryRoot(const detail::Resolved& r) {
  return r.drive == 2 && r.depth == 1 && r.lastHostName == detail::kTempName;
}

int MissingError(const detail::Resolved& r) { return r.parentExists ? kFileNotFound : kPathNotFound; }

}  // namespace

int MakeDirectory(std::string_view path) {
  detail::Resolved r;
  if (!detail::Resolve(path, r)) return -1;
  if (IsTemporaryRoot(r)) {
    if (detail::TemporaryDirectoryExists()) return FailWith(kAccessDenied);
    return detail::UseTemporaryDirectory() ? 0 : -1;
  }
  if (r.isRoot || r.exists) return FailWith(kAccessDenied);
  // A directory the user names is made as typed: any valid host name, not only an 8.3 one.
  if (!r.parentExists || !IsValidHostName(r.lastHostName)) return FailWith(kPathNotFound);
  if (mkdir(r.host.c_str(), 0777) != 0) return errno == EEXIST ? FailWith(kAccessDenied) : Fail(errno);
  detail::ForgetAliasTable(r.parentHost);
  return 0;
}

int RemoveDirectory(std::string_view path) {
  detail::Resolved r;
  if (!detail::Resolve(path, r)) return -1;
  if (r.isRoot) return FailWith(kAccessDenied);
  if (!r.exists || r.host.empty()) return FailWith(kPathNotFound);
  if (r.dos.substr(3) == detail::Drives().cwd[r.drive]) return FailWith(kCurrentDirectory);
  struct stat st;
  if (lstat(r.host.c_str(), &st) != 0) return Fail(errno);
  if (S_ISLNK(st.st_mode)) {
    // A linked directory lists as a directory; removing it removes the link only.
    if (unlink(r.host.c_str()) != 0) return Fail(errno);
  } else if (!S_ISDIR(st.st_mode)) {
    return FailWith(kPathNotFound);
  } else if (rmdir(r.host.c_str()) != 0) {
    return Fail(errno);
  }
  if (IsTemporaryRoot(r))
    detail::ForgetTemporaryDirectory();
  else
    detail::ForgetAliasTable(r.parentHost);
  return 0;
}

int Delete(std::string_view path) {
  detail::Resolved r;
  if (!detail::Resolve(path, r)) return -1;
  if (r.isRoot || r.host.empty()) return FailWith(kAccessDenied);
  if (!r.exists) return FailWith(MissingError(r));
  struct stat st;
  if (lstat(r.host.c_str(), &st) != 0) return Fail(errno);
  if (S_ISDIR(st.st_mode)) return FailWith(kAccessDenied);
  if (S_ISREG(st.st_mode) && !detail::WritableByUser(st)) return FailWith(kAccessDenied);
  if (unlink(r.host.c_str()) != 0) return Fail(errno);
  detail::ForgetAliasTable(r.parentHost);
  return 0;
}

int Rename(std::string_view from, std::string_view to) {
  detail::Resolved a, b;
  if (!detail::Resolve(from, a) || !detail::Resolve(to, b)) return -1;
  if (a.drive != b.drive) return FailWith(kNotSameDevice);
  if (a.isRoot || b.isRoot || IsTemporaryRoot(a) || IsTemporaryRoot(b) || a.host.empty() || b.host.empty())
    return FailWith(kAccessDenied);
  if (!a.exists) return FailWith(MissingError(a));
  if (b.exists) return FailWith(kFileExists);
  if (!b.parentExists || !names83::IsValid83(b.lastHostName)) return FailWith(kPathNotFound);
  if (renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? FailWith(kFileExists) : Fail(errno);
    // The file system cannot refuse replacement itself; the entry was checked absent above.
    struct stat st;
    if (lstat(b.host.c_str(), &st) == 0) return FailWith(kFileExists);
    if (rename(a.host.c_str(), b.host.c_str()) != 0) return Fail(errno);
  }
  detail::ForgetAliasTable(a.parentHost);
  detail::ForgetAliasTable(b.parentHost);
  return 0;
}

}  // namespace dos
