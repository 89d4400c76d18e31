// Special files and hard links for the tree copy: FIFOs and device nodes made again like
// their source, further names of a file already copied, and the one-step placement of an
// entry built beside its destination.
//
// A further name is given through a handle of the copy kept open without reading rights
// (O_PATH): linkat on /proc/self/fd/N with AT_SYMLINK_FOLLOW names the very file the handle
// holds, wherever it has been renamed to since, without any privilege.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_metadata.h"
#include "platform/dos/dos_tree.h"

namespace dos {

SpecialKind SpecialKindOf(int directory, std::string_view host) {
  std::string name(host);
  struct stat st;
  if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return SpecialKind::kNone;
  if (S_ISFIFO(st.st_mode)) return SpecialKind::kFifo;
  if (S_ISCHR(st.st_mode)) return SpecialKind::kCharacterDevice;
  if (S_ISBLK(st.st_mode)) return SpecialKind::kBlockDevice;
  if (S_ISSOCK(st.st_mode)) return SpecialKind::kSocket;
  return SpecialKind::kNone;
}

int CopySpecialFile(int fromDirectory, std::string_view host, int toDirectory, std::string_view name) {
  if (!IsValidHostName(name)) return FailWith(kPathNotFound);
  std::string source(host), target(name);
  struct stat st;
  if (fstatat(fromDirectory, source.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  int r;
  if (S_ISFIFO(st.st_mode)) {
    r = mkfifoat(toDirectory, target.c_str(), st.st_mode & 07777);
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    if (geteuid() != 0) return FailWith(kAccessDenied);
    r = mknodat(toDirectory, target.c_str(), (st.st_mode & S_IFMT) | (st.st_mode & 07777), st.st_rdev);
  } else {
    return FailWith(kInvalidArgument);  // a socket is made by the program that listens on it
  }
  if (r != 0) return errno == EEXIST ? FailWith(kFileExists) : Fail(errno);
  // The exact bits whatever the umask, the owner where the user may give it, the extended
  // attributes, as every other copied entry gets them; then the times.
  CopyEntryMetadata(fromDirectory, source, toDirectory, target);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  utimensat(toDirectory, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
  detail::DirectoryChanged(toDirectory);
  return 0;
}

int LinkCountOf(int directory, std::string_view host, EntryId& id) {
  std::string name(host);
  struct stat st;
  if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  id = EntryId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return static_cast<int>(st.st_nlink);
}

int OpenLinkSource(int directory, std::string_view name) {
  std::string n(name);
  int fd = openat(directory, n.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  return fd < 0 ? Fail(errno) : fd;
}

int LinkOpenedFile(int handle, int directory, std::string_view name) {
  if (!IsValidHostName(name)) return FailWith(kPathNotFound);
  std::string n(name);
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", handle);
  if (linkat(AT_FDCWD, procPath, directory, n.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return errno == EEXIST ? FailWith(kFileExists) : Fail(errno);
  detail::DirectoryChanged(directory);
  return 0;
}

int PlaceEntry(int fromDirectory, std::string_view name, int toDirectory, std::string_view toName) {
  std::string from(name), to(toName);
  struct stat st;
  bool directoryThere =
      fstatat(toDirectory, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
  int r = directoryThere ? renameat2(fromDirectory, from.c_str(), toDirectory, to.c_str(), RENAME_EXCHANGE)
                         : renameat(fromDirectory, from.c_str(), toDirectory, to.c_str());
  if (r != 0) return Fail(errno);
  detail::DirectoryChanged(fromDirectory);
  detail::DirectoryChanged(toDirectory);
  return 0;
}

}  // namespace dos
