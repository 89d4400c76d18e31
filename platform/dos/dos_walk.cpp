// Walking a tree by directory handles, for the delete's survey and the delete itself; and
// the host root, whose content is never deleted.
//
// The walk is a loop over a stack of frames, one per directory level, each holding the names
// of its directory (read once, with their settled 8.3 aliases) and a position. Entries are
// looked at relative to their directory's handle, so the cost of an entry does not grow with
// its depth: no path text is built or resolved on the way down. Only the deepest few levels
// keep their handles open; a level whose handle was given up is opened again through ".."
// of the level below it when the walk climbs back, and must be the same directory (device
// and inode) it was, or the walk stops. So a tree of any depth needs neither more handles
// nor more stack than a shallow one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_tree.h"

namespace dos {
namespace {

// Handles of walk levels kept open at most (besides the top, which the caller owns).
constexpr std::size_t kOpenLevels = 16;

#ifdef TEV_TEST_SEAMS
std::string& HostRootForTests() {
  static std::string path;
  return path;
}
#endif

struct Frame {
  int fd = -1;                  // -1: given up, opened again through ".." when needed
  bool owned = true;            // false for the top, which the caller closes
  EntryId id;                   // this directory
  std::uint64_t mountId = 0;    // its mount, to tell another mount below it
  bool haveMountId = false;
  detail::AliasTable names;     // its entries
  std::vector<unsigned char> types;
  std::vector<std::uint64_t> inodes;  // as the directory records them (a walk without details)
  std::size_t next = 0;         // the next entry to visit
  std::size_t pathLength = 0;   // length of the relative DOS path of its parent
  // The entry this directory is in its parent (empty for the top); the texts of `entry` are
  // not kept (they would point into moved strings), host and alias are.
  std::string host;
  std::string alias;
  WalkEntry entry;
};

bool StatOf(int directory, const char* name, int flags, struct statx& sx) {
  return statx(directory, name, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &sx) == 0;
}

// The same (device, inode) pair as struct stat gives it (what EntryId elsewhere holds).
EntryId StatId(int directory, const char* name, int flags) {
  struct stat st;
  if (fstatat(directory, name, &st, flags | AT_SYMLINK_NOFOLLOW) != 0) return EntryId{};
  return EntryId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Reads the names of the frame's directory and its own identity (with `recorded`, also the
// inode numbers the directory records for its names).
int Load(Frame& frame, bool recorded, bool aliases) {
  struct statx sx;
  if (!StatOf(frame.fd, "", AT_EMPTY_PATH, sx)) return Fail(errno);
  frame.haveMountId = (sx.stx_mask & STATX_MNT_ID) != 0;
  frame.mountId = sx.stx_mnt_id;
  frame.id = StatId(frame.fd, "", AT_EMPTY_PATH);
  if (int e = detail::ReadAliasedNames(frame.fd, frame.names, frame.types, recorded ? &frame.inodes : nullptr, aliases))
    return Fail(e);
  return 0;
}

// Fills `entry` for name i of the frame from what the directory records, when that is enough:
// a file, link or special file of known kind (a directory is always looked at, for its mount).
bool DescribeRecorded(const Frame& frame, std::size_t i, int depth, std::string_view within, WalkEntry& entry) {
  if (i >= frame.inodes.size()) return false;
  const unsigned char type = frame.types[i];
  if (type == DT_DIR || type == DT_UNKNOWN) return false;
  entry = WalkEntry{};
  entry.host = frame.names.Host(i);
  entry.alias = frame.names.Alias(i);
  entry.within = within;
  entry.depth = depth;
  entry.link = type == DT_LNK;
  entry.regular = type == DT_REG;
  entry.id = EntryId{frame.id.device, frame.inodes[i]};
  entry.recorded = true;
  return true;
}

// Fills `entry` for name i of the frame (`euid`: the walk's effective user); false when it
// is gone meanwhile.
bool Describe(const Frame& frame, std::size_t i, uid_t euid, int depth, std::string_view within, WalkEntry& entry) {
  const char* host = frame.names.HostText(i);
  struct statx sx;
  if (!StatOf(frame.fd, host, 0, sx)) return false;
  struct stat st {};
  st.st_mode = sx.stx_mode;
  st.st_uid = sx.stx_uid;
  st.st_gid = sx.stx_gid;
  entry = WalkEntry{};
  entry.host = frame.names.Host(i);
  entry.alias = frame.names.Alias(i);
  entry.within = within;
  entry.depth = depth;
  entry.directory = S_ISDIR(sx.stx_mode);
  entry.link = S_ISLNK(sx.stx_mode);
  entry.regular = S_ISREG(sx.stx_mode);
  entry.readOnly = entry.regular && !detail::WritableByUser(st, euid);
  entry.size = entry.regular ? sx.stx_size : 0;
  // The identity as struct stat would give it: the device number in the host's encoding.
  entry.id = EntryId{static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
  if (entry.directory) {
    if (frame.haveMountId && (sx.stx_mask & STATX_MNT_ID) != 0) {
      entry.mountPoint = sx.stx_mnt_id != frame.mountId;
    } else {
      entry.mountPoint = makedev(sx.stx_dev_major, sx.stx_dev_minor) != frame.id.device;
    }
  }
  return true;
}

void Release(Frame& frame) {
  if (frame.owned && frame.fd >= 0) close(frame.fd);
  frame.fd = -1;
}

}  // namespace

EntryId HostRootId() {
  const char* rootPath = "/";
#ifdef TEV_TEST_SEAMS
  if (!HostRootForTests().empty()) rootPath = HostRootForTests().c_str();
#endif
  return StatId(AT_FDCWD, rootPath, 0);
}

bool IsHostRoot(int directory) {
  EntryId root = HostRootId();
  return root.inode != 0 && StatId(directory, "", AT_EMPTY_PATH) == root;
}

#ifdef TEV_TEST_SEAMS
void SetHostRootForTests(const std::string& hostPath) { HostRootForTests() = hostPath; }
#endif

namespace {

// Opens a subdirectory for the walk (never through a link); the handle, or -1.
int OpenWalkSubdirectory(int directory, std::string_view host) {
  std::string name(host);
  int fd = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? FailWith(kAccessDenied) : Fail(errno);
  return fd;
}

}  // namespace

int RemoveEmptySubdirectory(int directory, std::string_view host, bool& notEmpty) {
  notEmpty = false;
  std::string name(host);
  if (unlinkat(directory, name.c_str(), AT_REMOVEDIR) != 0) {
    notEmpty = errno == ENOTEMPTY || errno == EEXIST;
    return Fail(errno);
  }
  detail::DirectoryChanged(directory);
  return 0;
}

int WalkTree(int top, WalkVisitor& visitor) {
  std::vector<Frame> stack;
  stack.emplace_back();
  stack.back().fd = top;
  stack.back().owned = false;
  const bool recorded = !visitor.WantsDetails();
  const int namelessFrom = visitor.NamelessFrom();
  if (Load(stack.back(), recorded, namelessFrom > 0) != 0) return -1;
  const uid_t euid = geteuid();  // the same all through the walk
  std::string within;  // the relative DOS path of the directory being walked
  std::size_t open = 0;  // levels below the top with an open handle
  std::size_t firstOpen = 1;  // the shallowest of them (levels above it have given theirs up)
  int result = 0;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const int depth = int(stack.size()) - 1;
    if (frame.next < frame.names.size()) {
      std::size_t i = frame.next++;
      WalkEntry entry;
      const std::string_view shownWithin = depth < namelessFrom ? std::string_view(within) : std::string_view();
      if (!(recorded && DescribeRecorded(frame, i, depth, shownWithin, entry)) &&
          !Describe(frame, i, euid, depth, shownWithin, entry))
        continue;  // gone meanwhile
      int what = visitor.Visit(frame.fd, entry);
      if (what == WalkVisitor::kStop) {
        result = 1;
        break;
      }
      if (what != WalkVisitor::kDescend || !entry.directory || entry.mountPoint) continue;
      Frame sub;
      sub.host.assign(entry.host);
      sub.alias.assign(entry.alias);
      sub.fd = OpenWalkSubdirectory(frame.fd, sub.host);
      bool loaded = sub.fd >= 0 && Load(sub, recorded, int(stack.size()) < namelessFrom) == 0;
      if (loaded && !(sub.id == entry.id)) {  // replaced between the look and the open
        Release(sub);
        continue;
      }
      if (!loaded) {
        int error = LastError();
        Release(sub);
        SetLastError(error);
        if (visitor.Unreadable(frame.fd, entry) == WalkVisitor::kStop) {
          result = 1;
          break;
        }
        continue;
      }
      sub.entry = entry;  // its texts are set again from host and alias when it is left
      sub.pathLength = within.size();
      if (!within.empty()) within += '\\';
      within += sub.alias;
      stack.push_back(std::move(sub));
      // Keep only the deepest levels' handles open: the levels below the top with a handle
      // are always the deepest ones, from `firstOpen` on.
      if (++open > kOpenLevels) {
        while (firstOpen < stack.size() && stack[firstOpen].fd < 0) ++firstOpen;
        if (firstOpen < stack.size() - 1) {
          Release(stack[firstOpen++]);
          --open;
        }
      }
      continue;
    }
    // This directory is done: climb to its parent (opened again when its handle was given up).
    if (stack.size() == 1) break;
    Frame& parent = stack[stack.size() - 2];
    if (parent.fd < 0) {
      int up = openat(frame.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (up < 0 || !(StatId(up, "", AT_EMPTY_PATH) == parent.id)) {
        // The directory was moved meanwhile: its parent is not where the walk came from.
        if (up >= 0) close(up);
        Fail(up < 0 ? errno : ENOENT);
        result = -1;
        break;
      }
      parent.fd = up;
      ++open;
      firstOpen = stack.size() - 2;
    }
    Release(frame);
    --open;
    WalkEntry left = frame.entry;
    std::string host = std::move(frame.host), alias = std::move(frame.alias);
    left.host = host;
    left.alias = alias;
    within.resize(frame.pathLength);
    left.within = left.depth < namelessFrom ? std::string_view(within) : std::string_view();
    stack.pop_back();
    if (visitor.Leave(stack.back().fd, left) == WalkVisitor::kStop) {
      result = 1;
      break;
    }
  }
  for (Frame& frame : stack) Release(frame);
  return result;
}

}  // namespace dos
