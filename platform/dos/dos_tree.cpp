// Entries addressed by host names inside open directories (atomic replacement is in
// dos_replace.cpp).
//
// Every call works relative to a directory descriptor (the *at() calls) and never follows a
// link it did not ask for, so what a search found is what is acted on, wherever the path
// came from. The alias table of a directory changed here is dropped from the cache, so the
// next search of it reads it again (once), never the calls here.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_tree.h"
#include "platform/names83/names83.h"

namespace dos {
namespace {

// Where the directory of a handle handed out is, for dropping its alias table when it changes
// and for naming it: a host path given whole (a directory opened by its path), or a name in
// the directory of the handle it was opened from. The text is put together only when asked
// for, so the handles a copy opens level by level down a deep tree hold a name each, not a
// path each (at the bottom of a tree 3,000 levels deep, some 20 MB of paths).
struct HandlePlace {
  std::shared_ptr<const HandlePlace> parent;  // null: `name` is the whole host path
  std::string name;
  // The directory's identity, looked up the first time it changes.
  mutable bool haveId = false;
  mutable dev_t device = 0;
  mutable ino_t inode = 0;
};
using Place = std::shared_ptr<const HandlePlace>;

std::unordered_map<int, Place>& HandlePlaces() {
  static std::unordered_map<int, Place> places;
  return places;
}

Place PlaceOf(int fd) {
  auto it = HandlePlaces().find(fd);
  return it == HandlePlaces().end() ? nullptr : it->second;
}

int Remember(int fd, Place place) {
  if (place) {
    HandlePlaces()[fd] = std::move(place);
  } else {
    HandlePlaces().erase(fd);
  }
  return fd;
}

// Inode numbers repeat from one file system to another, so only the pair of device and inode tells
// two entries apart.
EntryId IdOf(const struct stat& st) {
  return EntryId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

void detail::DirectoryChanged(int directory) {
  Place place = PlaceOf(directory);
  if (!place || !HoldsAliasTables()) return;
  if (!place->haveId) {
    struct stat st;
    if (fstat(directory, &st) != 0) return;
    place->haveId = true;
    place->device = st.st_dev;
    place->inode = st.st_ino;
  }
  ForgetAliasTableOf(place->device, place->inode);
}

std::string detail::HostPathOfHandle(int fd) {
  std::vector<const HandlePlace*> chain;
  for (const HandlePlace* p = PlaceOf(fd).get(); p != nullptr; p = p->parent.get()) chain.push_back(p);
  if (chain.empty()) return std::string();
  std::string path = chain.back()->name;
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
    if (path.empty() || path.back() != '/') path += '/';
    path += (*it)->name;
  }
  return path;
}

bool IsValidHostName(std::string_view name) {
  // Exactly one component passes. A slash would let an *at() call reach outside the open
  // directory, and a NUL would cut the name short at c_str(), so another entry would be acted on.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

int OpenDirectory(std::string_view dosPath) {
  detail::Resolved r;
  if (!detail::Resolve(dosPath, r)) return -1;
  if (!r.exists || r.host.empty()) return FailWith(kPathNotFound);
  int fd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOTDIR || errno == ENOENT ? FailWith(kPathNotFound) : Fail(errno);
  return Remember(fd, std::make_shared<const HandlePlace>(HandlePlace{nullptr, r.host}));
}

int OpenSubdirectory(int directory, std::string_view host) {
  std::string name(host);
  int fd = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return FailWith(kAccessDenied);  // a link: never walked through
    return errno == ENOTDIR || errno == ENOENT ? FailWith(kPathNotFound) : Fail(errno);
  }
  Place parent = PlaceOf(directory);
  return Remember(fd, parent ? std::make_shared<const HandlePlace>(HandlePlace{parent, std::move(name)}) : nullptr);
}

int CloseDirectory(int directory) {
  HandlePlaces().erase(directory);
  return Close(directory);
}

int LookEntry(int directory, std::string_view host, EntryState& state) {
  EntryStamp stamp;
  const int result = LookEntryStamp(directory, host, stamp);
  state = stamp.state;
  return result;
}

EntryId DirectoryId(int directory) {
  struct stat st;
  if (fstat(directory, &st) != 0) return EntryId{};
  return IdOf(st);
}

// Lists the directory itself first, then each ancestor: for /a/b the ids are those of b, a and the
// root. An ancestor that cannot be opened ends the chain there.
std::vector<EntryId> ParentChain(int directory) {
  std::vector<EntryId> chain;
  // The loop closes each descriptor as it climbs, so it works on a duplicate and the caller's
  // handle stays open.
  int fd = fcntl(directory, F_DUPFD_CLOEXEC, 0);
  while (fd >= 0 && chain.size() < 4096) {
    struct stat st;
    if (fstat(fd, &st) != 0) break;
    EntryId id = IdOf(st);
    if (!chain.empty() && chain.back() == id) break;  // ".." of the root is the root
    chain.push_back(id);
    // The parent is opened relative to fd, so fd can be closed only afterwards.
    int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = up;
  }
  if (fd >= 0) close(fd);
  return chain;
}

int OpenEntry(int directory, std::string_view host, FileStamp* stamp) {
  std::string name(host);
  struct stat st;
  // Flags of 0 follow a link, so a link to a regular file opens its target. The type is checked
  // before the open because opening a device or a FIFO can itself have effects or wait.
  if (fstatat(directory, name.c_str(), &st, 0) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode)) return FailWith(kAccessDenied);
  int fd = openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  return detail::FinishOpen(fd, stamp);
}

std::string DosPathOfEntry(int directory, std::string_view host) {
  std::string parent = detail::HostPathOfHandle(directory);
  if (parent.empty()) return std::string();
  return FromHostPath(detail::JoinHost(parent, host));
}

std::string HostNameOf(std::string_view dosPath) {
  detail::Resolved r;
  if (!detail::Resolve(dosPath, r)) return std::string();
  // Also filled for an entry that does not exist yet, with the name it would be made under; empty
  // for a drive's root.
  return r.lastHostName;
}

int MakeSubdirectory(int directory, std::string_view name) {
  if (!IsValidHostName(name)) return FailWith(kPathNotFound);
  std::string n(name);
  // The umask reduces 0777 to the user's usual directory permissions.
  if (mkdirat(directory, n.c_str(), 0777) != 0) return errno == EEXIST ? FailWith(kAccessDenied) : Fail(errno);
  detail::DirectoryChanged(directory);
  return 0;
}

int DeleteEntry(int directory, std::string_view host) { return DeleteEntryAs(EffectiveUser(), directory, host); }

unsigned EffectiveUser() { return geteuid(); }

int DeleteEntryAs(unsigned euid, int directory, std::string_view host) {
  std::string name(host);
  // Only an ordinary user has read-only files (as DOS sees them) to keep: root looks at none.
  if (euid != 0) {
    struct stat st;
    if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
    if (S_ISDIR(st.st_mode)) return FailWith(kAccessDenied);
    if (S_ISREG(st.st_mode) && !detail::WritableByUser(st, euid)) return FailWith(kAccessDenied);
  }
  // A directory is never deleted as a file: unlink refuses it (EISDIR).
  if (unlinkat(directory, name.c_str(), 0) != 0) return errno == EISDIR ? FailWith(kAccessDenied) : Fail(errno);
  detail::DirectoryChanged(directory);
  return 0;
}

bool IsMountPoint(int directory, std::string_view host) {
  return detail::IsMountPoint(directory, std::string(host).c_str());
}

bool HoldsUndeletable(int directory) {
  // A walk by handles: any depth, a few handles. What cannot be looked into counts as
  // undeletable, since nobody can tell what it holds.
  struct Finder : WalkVisitor {
    int Visit(int, const WalkEntry& entry) override {
      if (entry.readOnly || entry.mountPoint) return kStop;
      return entry.directory ? kDescend : kNext;
    }
    int Unreadable(int, const WalkEntry&) override { return kStop; }
  } finder;
  return WalkTree(directory, finder) != 0;
}

int RenameEntryTo(int directory, std::string_view host, int toDirectory, std::string_view newName) {
  if (!IsValidHostName(newName)) return FailWith(kPathNotFound);
  std::string from(host), to(newName);
  struct stat old;
  if (fstatat(directory, from.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  // A name whose DOS form already names another entry would show as that entry's twin.
  std::string toHost = detail::HostPathOfHandle(toDirectory);
  if (!toHost.empty()) {
    std::string existing, alias;
    int hostErrno = 0;
    if (detail::LookupComponent(toHost, names83::UpperCase(newName), newName, existing, alias, hostErrno)) {
      struct stat st;
      if (fstatat(toDirectory, existing.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          (st.st_dev != old.st_dev || st.st_ino != old.st_ino))
        return FailWith(kFileExists);
    }
  }
  detail::BeforeNoReplaceRename();
  if (renameat2(directory, from.c_str(), toDirectory, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return FailWith(kFileExists);
    if (errno == EXDEV) return FailWith(kNotSameDevice);
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
    // The file system cannot refuse replacement itself: look first.
    struct stat st;
    if (fstatat(toDirectory, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return FailWith(kFileExists);
    if (renameat(directory, from.c_str(), toDirectory, to.c_str()) != 0) return Fail(errno);
  }
  detail::DirectoryChanged(directory);
  detail::DirectoryChanged(toDirectory);
  return 0;
}

// --- entry stamps ---

int LookEntryStamp(int directory, std::string_view host, EntryStamp& stamp) {
  stamp = EntryStamp{};
  std::string name(host);
  struct stat st;
  if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  stamp.state.directory = S_ISDIR(st.st_mode);
  stamp.state.link = S_ISLNK(st.st_mode);
  stamp.state.regular = S_ISREG(st.st_mode);
  stamp.state.readOnly = stamp.state.regular && !detail::WritableByUser(st);
  stamp.state.id = IdOf(st);
  stamp.modified = st.st_mtim;
  stamp.size = st.st_size;
  return 0;
}

}  // namespace dos
