// Per-directory alias tables: which host entry each 8.3 name stands for.
//
// Aliases of a directory are settled over all its names (clashes go by sorted host name), so
// resolving one component needs the whole directory's table. Tables are cached by host
// directory and trusted while the directory's identity and modification time are unchanged.
// A table built within two seconds of the directory's last change is not trusted (the host's
// time stamps are coarser than the changes that can follow them), so it is read again.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_work.h"
#include "platform/names83/names83.h"

namespace dos::detail {
namespace {

struct CacheEntry {
  std::shared_ptr<const AliasTable> table;
  dev_t dev;
  ino_t ino;
  struct timespec mtime;
  time_t builtAt;
  std::uint64_t lastUse;  // the lookup count when the table was last handed out
};

// A full cache drops its least recently used table: the directories above the paths being
// read are looked at for every path and must stay, however many paths are read.
constexpr std::size_t kCacheLimit = 64;
constexpr time_t kRacySeconds = 2;

std::unordered_map<std::string, CacheEntry>& Cache() {
  static std::unordered_map<std::string, CacheEntry> cache;
  return cache;
}

std::uint64_t NextUse() {
  static std::uint64_t uses = 0;
  return ++uses;
}

void DropLeastRecentlyUsed(std::unordered_map<std::string, CacheEntry>& cache) {
  auto oldest = cache.begin();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->second.lastUse < oldest->second.lastUse) oldest = it;
  }
  if (oldest != cache.end()) cache.erase(oldest);
}

time_t Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

std::shared_ptr<AliasTable> ReadTable(const std::string& hostDir, int& hostErrno) {
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    hostErrno = errno;
    return nullptr;
  }
  auto table = std::make_shared<AliasTable>();
  std::vector<unsigned char> types;
  hostErrno = ReadAliasedNames(fd, *table, types);
  close(fd);
  if (hostErrno != 0) return nullptr;
  table->byAlias.resize(table->size());
  for (std::uint32_t i = 0; i < table->byAlias.size(); ++i) table->byAlias[i] = i;
  // Slots padded with NULs order as their aliases do (an alias holds no NUL).
  const char* slots = table->aliasText.data();
  std::sort(table->byAlias.begin(), table->byAlias.end(), [slots](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(slots + a * AliasTable::kAliasSlot, slots + b * AliasTable::kAliasSlot,
                       AliasTable::kAliasSlot) < 0;
  });
  return table;
}

// Sorts the NUL-ended names at text + at[i] bytewise (multikey quicksort: a step compares
// one character at a depth, so names that share long prefixes, as the files of one family
// do, are not compared from their first character again and again).
void SortNames(const char* text, std::uint32_t* at, std::size_t n, std::size_t depth) {
  auto c = [&](std::uint32_t i) { return static_cast<unsigned char>(text[i + depth]); };
  while (n > 1) {
    if (n < 12) {
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i; j > 0 && std::strcmp(text + at[j - 1] + depth, text + at[j] + depth) > 0; --j)
          std::swap(at[j - 1], at[j]);
      return;
    }
    unsigned char a = c(at[0]), b = c(at[n / 2]), d = c(at[n - 1]);
    unsigned char pivot = std::max(std::min(a, b), std::min(std::max(a, b), d));
    // [0, lt) below the pivot, [lt, gt) equal to it, [gt, n) above.
    std::size_t lt = 0, i = 0, gt = n;
    while (i < gt) {
      unsigned char x = c(at[i]);
      if (x < pivot) {
        std::swap(at[lt++], at[i++]);
      } else if (x > pivot) {
        std::swap(at[i], at[--gt]);
      } else {
        ++i;
      }
    }
    SortNames(text, at, lt, depth);
    SortNames(text, at + gt, n - gt, depth);
    if (pivot == 0) return;  // the equal names end here: they are one name
    at += lt;
    n = gt - lt;
    ++depth;
  }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool PlainAlias(std::string_view name) {
  // A host name that is its own alias whatever its siblings: valid 8.3 as it stands and
  // without "~" (only a hashed alias, which always has "~", or a case twin sorting before it
  // could take its name, and upper case sorts before lower case).
  return name.find('~') == std::string_view::npos && names83::IsValid83(name) && name != "." && name != "..";
}

}  // namespace

int ReadAliasedNames(int fd, AliasTable& table, std::vector<unsigned char>& types, std::vector<std::uint64_t>* inodes,
                     bool aliases) {
  table = AliasTable{};
  types.clear();
  if (inodes != nullptr) inodes->clear();
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  DIR* dir = fdopendir(copy);
  if (!dir) {
    int e = errno;
    close(copy);
    return e;
  }
  rewinddir(dir);
  // The names as read, one after another, each ended by a NUL and followed by its kind; then
  // put in order by their offsets, so that a large directory costs its names' bytes and a
  // few words per name.
  std::string read;
  std::vector<std::uint32_t> at;
  errno = 0;
  bool stopped = false;
  while (struct dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    at.push_back(std::uint32_t(read.size()));
    read.append(n, std::strlen(n) + 1);
    read.push_back(static_cast<char>(e->d_type));
    if (inodes != nullptr) {
      std::uint64_t inode = e->d_ino;
      read.append(reinterpret_cast<const char*>(&inode), sizeof inode);
    }
    if (!KeepReading(at.size())) {
      stopped = true;
      break;
    }
  }
  int readErrno = stopped ? EINTR : errno;
  closedir(dir);
  if (readErrno != 0) return readErrno;
  // The kind of each name goes behind its name's NUL while the names are sorted by offset.
  std::vector<std::uint32_t> sorted = at;
  SortNames(read.data(), sorted.data(), sorted.size(), 0);
  std::vector<std::uint32_t>().swap(at);
  table.hostText.reserve(read.size());
  table.hostAt.reserve(sorted.size());
  types.reserve(sorted.size());
  if (inodes != nullptr) inodes->reserve(sorted.size());
  for (std::uint32_t offset : sorted) {
    std::string_view n(read.data() + offset);
    table.hostAt.push_back(std::uint32_t(table.hostText.size()));
    table.hostText.append(n.data(), n.size() + 1);
    types.push_back(static_cast<unsigned char>(read[offset + n.size() + 1]));
    if (inodes != nullptr) {
      std::uint64_t inode;
      std::memcpy(&inode, read.data() + offset + n.size() + 2, sizeof inode);
      inodes->push_back(inode);
    }
  }
  std::string().swap(read);
  std::vector<std::uint32_t>().swap(sorted);
  if (!aliases) return 0;
  table.aliasText.assign(table.size() * AliasTable::kAliasSlot, 0);
  auto hostAt = [](const void* t, std::size_t i) { return static_cast<const AliasTable*>(t)->Host(i); };
  if (!names83::AliasSortedNamesInto(table.size(), hostAt, &table, table.aliasText.data(),
                                     [](std::size_t n) { return KeepReading(n); }))
    return EINTR;
  return 0;
}

void AliasTable::Pack() {
  if (packed || size() == 0) return;
  std::string text;
  text.reserve(hostText.size() / 2);
  std::string_view previous;
  for (std::size_t i = 0; i < size(); ++i) {
    std::string_view name = Host(i);
    std::size_t shared = 0;
    if (i % kRestart != 0) {
      const std::size_t most = std::min({previous.size(), name.size(), std::size_t(255)});
      while (shared < most && previous[shared] == name[shared]) ++shared;
    }
    // Offsets stay 32-bit: the packed text is never longer than the plain one.
    hostAt[i] = std::uint32_t(text.size());
    if (i % kRestart != 0) text.push_back(static_cast<char>(static_cast<unsigned char>(shared)));
    text.append(name.substr(shared));
    text.push_back('\0');
    previous = name;
  }
  // `previous` viewed the plain text, which goes only now.
  text.shrink_to_fit();
  hostText.swap(text);
  packed = true;
}

std::string_view AliasTable::Unpack(std::size_t i) const {
  // Record j ends with its NUL just before record j + 1 (or the text's end).
  auto end = [&](std::size_t j) { return j + 1 < size() ? hostAt[j + 1] - 1 : hostText.size() - 1; };
  const std::size_t first = i - i % kRestart;
  unpacked_.assign(hostText, hostAt[first], end(first) - hostAt[first]);
  for (std::size_t j = first + 1; j <= i; ++j) {
    const std::size_t at = hostAt[j];
    unpacked_.resize(static_cast<unsigned char>(hostText[at]));
    unpacked_.append(hostText, at + 1, end(j) - at - 1);
  }
  return unpacked_;
}

std::ptrdiff_t AliasTable::FindAlias(std::string_view alias) const {
  auto it = std::lower_bound(byAlias.begin(), byAlias.end(), alias,
                             [&](std::uint32_t i, std::string_view a) { return Alias(i) < a; });
  if (it == byAlias.end() || Alias(*it) != alias) return -1;
  return std::ptrdiff_t(*it);
}

std::ptrdiff_t AliasTable::FindHost(std::string_view host) const {
  std::size_t lo = 0, hi = size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (Host(mid) < host) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == size() || Host(lo) != host) return -1;
  return std::ptrdiff_t(lo);
}

std::ptrdiff_t AliasTable::HostUpperCased(std::string_view upper) const {
  // In order, each packed name made from the one before it rather than unpacked afresh.
  std::string name;
  for (std::size_t i = 0; i < size(); ++i) {
    std::string_view h;
    if (!packed) {
      h = Host(i);
    } else {
      const std::size_t at = hostAt[i], end = i + 1 < size() ? hostAt[i + 1] - 1 : hostText.size() - 1;
      if (i % kRestart == 0) {
        name.assign(hostText, at, end - at);
      } else {
        name.resize(static_cast<unsigned char>(hostText[at]));
        name.append(hostText, at + 1, end - at - 1);
      }
      h = name;
    }
    if (h.size() != upper.size()) continue;
    if (names83::UpperCase(h) == upper) return std::ptrdiff_t(i);
  }
  return -1;
}

void ReturnFreedMemory(std::size_t entries) {
  // Below this the working memory is small beside what the program holds anyway.
  constexpr std::size_t kLargeDirectory = 4096;
  if (entries >= kLargeDirectory) malloc_trim(0);
}

std::shared_ptr<const AliasTable> GetAliasTable(const std::string& hostDir, int& hostErrno) {
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) {
    hostErrno = errno;
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    hostErrno = ENOTDIR;
    return nullptr;
  }
  auto& cache = Cache();
  auto it = cache.find(hostDir);
  if (it != cache.end()) {
    CacheEntry& c = it->second;
    if (c.dev == st.st_dev && c.ino == st.st_ino && SameTime(c.mtime, st.st_mtim) &&
        st.st_mtim.tv_sec + kRacySeconds < c.builtAt) {
      c.lastUse = NextUse();
      return c.table;
    }
  }
  time_t builtAt = Now();
  auto table = ReadTable(hostDir, hostErrno);
  if (!table) return nullptr;
  table->Pack();  // cached beside the listing: as small as it can be
  if (it == cache.end() && cache.size() >= kCacheLimit) DropLeastRecentlyUsed(cache);
  cache[hostDir] = CacheEntry{table, st.st_dev, st.st_ino, st.st_mtim, builtAt, NextUse()};
  ReturnFreedMemory(table->size());  // the reading's working copies (and a table replaced)
  return table;
}

void ForgetAliasTable(const std::string& hostDir) { Cache().erase(hostDir); }

bool HoldsAliasTables() { return !Cache().empty(); }

void ForgetAliasTableOf(dev_t device, ino_t inode) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();) {
    it = it->second.dev == device && it->second.ino == inode ? cache.erase(it) : std::next(it);
  }
}

bool LookupComponent(const std::string& hostDir, std::string_view component, std::string_view asTyped,
                     std::string& hostName, std::string& alias, int& hostErrno) {
  hostErrno = 0;
  struct stat st;
  std::string probe;
  if (!asTyped.empty()) {
    // A name as the user typed it names that host entry first.
    probe = hostDir == "/" ? "/" : hostDir + "/";
    probe += asTyped;
    if (asTyped != "." && asTyped != ".." && lstat(probe.c_str(), &st) == 0) {
      hostName = std::string(asTyped);
      alias = AliasOf(hostDir, asTyped);
      return true;
    }
  }
  if (PlainAlias(component)) {
    probe = hostDir == "/" ? "/" : hostDir + "/";
    probe += component;
    if (lstat(probe.c_str(), &st) == 0) {
      hostName = std::string(component);
      alias = hostName;
      return true;
    }
  }
  auto table = GetAliasTable(hostDir, hostErrno);
  if (!table) return false;
  if (std::ptrdiff_t i = table->FindAlias(component); i >= 0) {
    hostName = std::string(table->Host(std::size_t(i)));
    alias = std::string(component);
    return true;
  }
  if (std::ptrdiff_t i = table->HostUpperCased(component); i >= 0) {
    hostName = std::string(table->Host(std::size_t(i)));
    alias = std::string(table->Alias(std::size_t(i)));
    return true;
  }
  return false;
}

std::string AliasOf(const std::string& hostDir, std::string_view hostName) {
  if (PlainAlias(hostName)) return std::string(hostName);
  int err = 0;
  auto table = GetAliasTable(hostDir, err);
  // A directory that does not exist holds nothing: the name is upper-cased, as under one
  // that lacks it, so a chain of directories to create keeps every name as typed. One that
  // cannot be read: the name's own alias.
  if (!table) return err == ENOENT || err == ENOTDIR ? names83::UpperCase(hostName) : names83::Alias(hostName);
  if (std::ptrdiff_t i = table->FindHost(hostName); i >= 0) return std::string(table->Alias(std::size_t(i)));
  return names83::UpperCase(hostName);
}

}  // namespace dos::detail

void dos::ForgetNames() { detail::Cache().clear(); }

namespace {

dos::WorkHook workHook = nullptr;
constexpr std::uint64_t kEntriesPerReport = 1024;

}  // namespace

dos::WorkHook dos::SetWorkHook(WorkHook hook) {
  WorkHook previous = workHook;
  workHook = hook;
  return previous;
}

bool dos::detail::KeepReading(std::uint64_t entries) {
  if (workHook == nullptr || entries % kEntriesPerReport != 0) return true;
  return workHook(entries);
}
