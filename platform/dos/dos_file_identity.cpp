// File identities from fstat and stat.
#include "platform/dos/dos_file_identity.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_internal.h"

namespace dos {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Both identity calls fill through here, so one taken from a handle and one from a path compare
// field by field.
void Fill(const struct stat& st, FileIdentity& identity) {
  identity.id.device = std::uint64_t(st.st_dev);
  identity.id.inode = std::uint64_t(st.st_ino);
  identity.size = std::int64_t(st.st_size);
  identity.modified = st.st_mtim;
  identity.changed = st.st_ctim;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  return id == other.id && size == other.size && SameTime(modified, other.modified) &&
         SameTime(changed, other.changed);
}

int IdentityOfHandle(int handle, FileIdentity& identity) {
  struct stat st;
  if (fstat(handle, &st) != 0) return Fail(errno);
  Fill(st, identity);
  return 0;
}

int IdentityOfPath(std::string_view dosPath, FileIdentity& identity) {
  detail::Resolved r;
  if (!detail::Resolve(dosPath, r)) return -1;
  // For C:\LOG\A.TXT: error 2 when only A.TXT is missing, 3 when C:\LOG is.
  if (!r.exists) return FailWith(r.parentExists ? kFileNotFound : kPathNotFound);
  struct stat st;
  // stat follows a link to its target, whose inode is also what fstat gives for a handle opened
  // through that link. A file deleted since Resolve fails here with ENOENT, again error 2.
  if (stat(r.host.c_str(), &st) != 0) return Fail(errno);
  Fill(st, identity);
  return 0;
}

}  // namespace dos
