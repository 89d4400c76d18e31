// The metadata a copy takes over: stamps, owner, mode and extended attributes, in the order
// the host needs (owner, mode, attributes) and never granting more than the source did.
//
// ACLs are the extended attributes "system.posix_acl_access" and "system.posix_acl_default"
// and are copied as such; their value is read (in the kernel's layout) only when the copy's
// file system refuses one, to narrow the group bits to what the ACL gave the owning group.
#include <fcntl.h>
#include <endian.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace dos {
namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// What a file system or this user may refuse without the copy failing: an xattr namespace
// (trusted.* and security.* for an ordinary user, user.* on a link), ACLs or extended
// attributes on a file system without them, an owner only root may give, a value too large.
bool Refused(int e) {
  return e == EPERM || e == EACCES || e == ENOTSUP || e == EOPNOTSUPP || e == EINVAL || e == E2BIG || e == ERANGE ||
         e == ENODATA;
}

// The extended attributes of one entry: through its open handle, or by path for a link or
// special file (the link itself, never what it points at).
struct Attributes {
  int fd = -1;
  std::string path;

  ssize_t List(char* names, std::size_t size) const {
    return fd >= 0 ? flistxattr(fd, names, size) : llistxattr(path.c_str(), names, size);
  }
  ssize_t Get(const char* name, void* value, std::size_t size) const {
    return fd >= 0 ? fgetxattr(fd, name, value, size) : lgetxattr(path.c_str(), name, value, size);
  }
  int Set(const char* name, const void* value, std::size_t size) const {
    return fd >= 0 ? fsetxattr(fd, name, value, size, 0) : lsetxattr(path.c_str(), name, value, size, 0);
  }
  int Remove(const char* name) const { return fd >= 0 ? fremovexattr(fd, name) : lremovexattr(path.c_str(), name); }
};

// The names of every extended attribute, NUL-separated; false with errno set on a failure
// that is no refusal (a file system without extended attributes has none).
bool ListNames(const Attributes& of, std::string& names) {
  names.clear();
  for (;;) {
    ssize_t n = of.List(nullptr, 0);
    if (n < 0) return Refused(errno);
    if (n == 0) return true;
    names.resize(static_cast<std::size_t>(n));
    n = of.List(names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return Refused(errno);  // ERANGE: the list grew meanwhile
  }
}

// The value of one attribute; false when it is gone or refused (errno 0), or on a failure.
bool ReadValue(const Attributes& of, const char* name, std::string& value) {
  for (;;) {
    ssize_t n = of.Get(name, nullptr, 0);
    if (n >= 0) {
      value.resize(static_cast<std::size_t>(n));
      n = of.Get(name, value.data(), value.size());
      if (n >= 0) {
        value.resize(static_cast<std::size_t>(n));
        return true;
      }
      if (errno == ERANGE) continue;  // the value grew meanwhile
    }
    if (Refused(errno)) errno = 0;
    return false;
  }
}

// The mode whose group bits grant no more than the access ACL `acl` gave the owning group
// (its group entry, cut by its mask); group bits 0 when the value cannot be read.
unsigned NarrowedByAcl(unsigned mode, const std::string& acl) {
  unsigned group = 0, mask = 7;
  bool found = false;
  const std::size_t head = sizeof(posix_acl_xattr_header), step = sizeof(posix_acl_xattr_entry);
  if (acl.size() >= head && (acl.size() - head) % step == 0) {
    for (std::size_t at = head; at < acl.size(); at += step) {
      posix_acl_xattr_entry entry;
      std::memcpy(&entry, acl.data() + at, step);
      unsigned tag = le16toh(entry.e_tag), perm = le16toh(entry.e_perm) & 7u;
      if (tag == ACL_GROUP_OBJ) {
        group = perm;
        found = true;
      } else if (tag == ACL_MASK) {
        mask = perm;
      }
    }
  }
  unsigned bits = found ? (group & mask) : 0;
  return (mode & ~070u) | (bits & (mode >> 3) & 7u) << 3;
}

// Copies every extended attribute of `from` onto `to`, then removes ACLs `to` inherited and
// the source lacks (or that `to` refused: an inherited one must not stand in for it), also
// after a failure, since a caller may keep what it got (a directory whose metadata could not
// all be copied stays). When the access ACL is not taken, `narrow` is given the mode that
// grants no more without it.
template <typename Narrow>
int CopyAttributes(const Attributes& from, const Attributes& to, bool directory, unsigned mode, Narrow narrow) {
  std::string names, value;
  int failure = ListNames(from, names) ? 0 : errno;
  bool access = false, defaults = false;  // copied
  for (const char* name = names.data(); failure == 0 && name < names.data() + names.size();
       name += std::strlen(name) + 1) {
    if (*name == '\0') continue;
    if (!ReadValue(from, name, value)) {
      failure = errno;  // 0 when the attribute went or is refused meanwhile
      continue;
    }
    if (to.Set(name, value.data(), value.size()) != 0) {
      int e = errno;
      if (std::strcmp(name, kAccessAcl) == 0 && narrow(NarrowedByAcl(mode, value)) != 0) e = errno;
      if (!Refused(e)) failure = e;
      continue;
    }
    access |= std::strcmp(name, kAccessAcl) == 0;
    defaults |= std::strcmp(name, kDefaultAcl) == 0;
  }
  if (!access) to.Remove(kAccessAcl);  // ENODATA where there is none: nothing to do
  if (!defaults && directory) to.Remove(kDefaultAcl);  // only a directory has one
  return failure == 0 ? 0 : Fail(failure);
}

// The source's mode as the copy may have it: a setuid or setgid bit only with the owner or
// group it was given for (a copy made by another user, or that could not be given the owner,
// must not run as someone it does not belong to).
unsigned KeptMode(const struct stat& source, const struct stat& copy) {
  unsigned mode = static_cast<unsigned>(source.st_mode) & 07777u;
  if (copy.st_uid != source.st_uid) mode &= ~static_cast<unsigned>(S_ISUID);
  if (copy.st_gid != source.st_gid) mode &= ~static_cast<unsigned>(S_ISGID);
  return mode;
}

// The path by which an entry of an open directory is reached for its extended attributes:
// through the handle itself where /proc is mounted, else by the directory's host path.
std::string EntryPath(int directory, std::string_view name) {
  static const bool proc = access("/proc/self/fd", X_OK) == 0;
  std::string parent = proc ? "/proc/self/fd/" + std::to_string(directory) : detail::HostPathOfHandle(directory);
  return parent + "/" + std::string(name);
}

}  // namespace

bool StampsDiffer(const FileStamp& before, const FileStamp& after) {
  auto same = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return before.size != after.size || !same(before.modified, after.modified) || !same(before.changed, after.changed);
}

void detail::FillStamp(const struct stat& st, FileStamp& stamp) {
  stamp.accessed = st.st_atim;
  stamp.modified = st.st_mtim;
  stamp.changed = st.st_ctim;
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.allocated = static_cast<std::int64_t>(st.st_blocks) * 512;
  stamp.mode = static_cast<unsigned>(st.st_mode) & 07777u;
}

int StampOfHandle(int handle, FileStamp& stamp) {
  struct stat st;
  if (fstat(handle, &st) != 0) return Fail(errno);
  detail::FillStamp(st, stamp);
  return 0;
}

int SetFileStamp(int handle, const FileStamp& stamp) {
  struct timespec times[2] = {stamp.accessed, stamp.modified};
  if (futimens(handle, times) != 0) return Fail(errno);
  return 0;
}

int SetMode(int handle, unsigned mode) {
  if (fchmod(handle, mode & 07777u) != 0) return Fail(errno);
  return 0;
}

int CopyMetadata(int fromHandle, int toHandle) {
  struct stat source, copy;
  if (fstat(fromHandle, &source) != 0) return Fail(errno);
  // Root gives the copy its source's owner; an ordinary user keeps the group where it is
  // one of the user's own (as cp -a), and is refused silently elsewhere.
  if (geteuid() == 0) {
    if (fchown(toHandle, source.st_uid, source.st_gid) != 0 && !Refused(errno)) return Fail(errno);
  } else {
    (void)fchown(toHandle, static_cast<uid_t>(-1), source.st_gid);
  }
  if (fstat(toHandle, &copy) != 0) return Fail(errno);
  unsigned mode = KeptMode(source, copy);
  if (fchmod(toHandle, mode) != 0) return Fail(errno);
  return CopyAttributes(Attributes{fromHandle, {}}, Attributes{toHandle, {}}, S_ISDIR(copy.st_mode), mode,
                        [&](unsigned narrowed) { return fchmod(toHandle, narrowed); });
}

int CopyEntryMetadata(int fromDirectory, std::string_view fromName, int toDirectory, std::string_view toName) {
  std::string from(fromName), to(toName);
  struct stat source, copy;
  if (fstatat(fromDirectory, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  if (geteuid() == 0 && fchownat(toDirectory, to.c_str(), source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW) != 0 &&
      !Refused(errno))
    return Fail(errno);
  if (fstatat(toDirectory, to.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  unsigned mode = KeptMode(source, copy);
  // A link has no mode of its own; anything else is changed itself, never through a link.
  auto setMode = [&](unsigned m) {
    if (S_ISLNK(copy.st_mode)) return 0;
    return fchmodat(toDirectory, to.c_str(), m, AT_SYMLINK_NOFOLLOW) == 0 || Refused(errno) ? 0 : -1;
  };
  if (setMode(mode) != 0) return Fail(errno);
  return CopyAttributes(Attributes{-1, EntryPath(fromDirectory, from)}, Attributes{-1, EntryPath(toDirectory, to)},
                        false, mode, setMode);
}

}  // namespace dos
