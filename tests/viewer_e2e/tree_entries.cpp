// TreeEntries: a fixture tree read entry by entry with lstat.
#include "tree_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "tests/support/tree_fixture.h"

namespace viewertest {
namespace {

// Flattens a directory tree into one text per entry, keyed by its path below the root, so that
// comparing two results shows what changed. EntriesOf starts the walk with an empty prefix, and
// Collect recurses into the same map, lengthening the prefix by "name/" per level. SetStampNs sets
// the times that such a reading reports.
void Collect(const std::string& hostDir, const std::string& relative, TreeEntries& out) {
  for (const std::string& name : tevtest::TreeFixture::Entries(hostDir)) {
    const std::string path = hostDir + "/" + name;
    const std::string key = relative + name;
    struct stat st;
    // A link is described itself and not followed, so the walk cannot loop through one.
    if (lstat(path.c_str(), &st) != 0) {
      out[key] = "(vanished)";
      continue;
    }
    std::ostringstream text;
    // Without the return to decimal, the owner ids would print in octal too.
    text << "mode=" << std::oct << (st.st_mode & 07777) << std::dec << " owner=" << st.st_uid << ":" << st.st_gid;
    if (S_ISDIR(st.st_mode)) {
      // Written before mtime is appended, so adding a child does not alter its directory's text.
      out[key] = "dir " + text.str();
      Collect(path, key + "/", out);
      continue;
    }
    text << " mtime=" << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISLNK(st.st_mode)) {
      std::string target(4096, '\0');
      ssize_t n = readlink(path.c_str(), target.data(), target.size());
      // readlink returns a length and adds no terminator; failure gives an empty target.
      target.resize(n < 0 ? 0 : std::size_t(n));
      out[key] = "link " + text.str() + " -> " + target;
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      out[key] = "file " + text.str() + " size=" + std::to_string(st.st_size) + " bytes=" + bytes;
    } else {
      out[key] = "other " + text.str();
    }
  }
}

}  // namespace

TreeEntries EntriesOf(const std::string& hostDir) {
  TreeEntries entries;
  Collect(hostDir, "", entries);
  return entries;
}

bool SetStampNs(const std::string& hostPath, const std::string& stamp, long nanoseconds) {
  const long long seconds = tevtest::TreeFixture::UtcSeconds(stamp);
  if (seconds < 0) return false;
  struct timespec times[2];
  times[0].tv_sec = time_t(seconds);
  times[0].tv_nsec = nanoseconds;
  // Access and modification times are set alike.
  times[1] = times[0];
  return utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace viewertest
