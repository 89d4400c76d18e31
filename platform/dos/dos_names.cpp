// Per-directory alias tables: which host entry each 8.3 name stands for.
//
// Aliases of a directory are settled over all its names (clashes go by sorted host name), so
// resolving one component needs the whole directory's table. Tables are cached by host
// directory and trusted while the directory's identity and modification time are unchanged.
// A table built within two seconds of the directory's last change is not trusted (the host's
// time stamps are coarser than the changes that can follow them), so it is read again.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
};

constexpr std::size_t kCacheLimit = 64;
constexpr time_t kRacySeconds = 2;

std::unordered_map<std::string, CacheEntry>& Cache() {
  static std::unordered_map<std::string, CacheEntry> cache;
  return cache;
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
  hostErrno = ReadAliasedNames(fd, table->hosts, types, table->aliases);
  close(fd);
  if (hostErrno != 0) return nullptr;
  table->byAlias.resize(table->hosts.size());
  for (std::uint32_t i = 0; i < table->byAlias.size(); ++i) table->byAlias[i] = i;
  std::sort(table->byAlias.begin(), table->byAlias.end(),
            [&](std::uint32_t a, std::uint32_t b) { return table->aliases[a] < table->aliases[b]; });
  return table;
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

int ReadAliasedNames(int fd, std::vector<std::string>& hosts, std::vector<unsigned char>& types,
                     std::vector<std::string>& aliases) {
  hosts.clear();
  types.clear();
  aliases.clear();
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  DIR* dir = fdopendir(copy);
  if (!dir) {
    int e = errno;
    close(copy);
    return e;
  }
  rewinddir(dir);
  std::vector<std::pair<std::string, unsigned char>> names;
  errno = 0;
  bool stopped = false;
  while (struct dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    names.emplace_back(n, e->d_type);
    if (!KeepReading(names.size())) {
      stopped = true;
      break;
    }
  }
  int readErrno = stopped ? EINTR : errno;
  closedir(dir);
  if (readErrno != 0) return readErrno;
  std::sort(names.begin(), names.end());
  hosts.reserve(names.size());
  types.reserve(names.size());
  for (auto& n : names) {
    hosts.push_back(std::move(n.first));
    types.push_back(n.second);
  }
  std::vector<std::string_view> views(hosts.begin(), hosts.end());
  if (!names83::AliasSortedNames(views, aliases, [](std::size_t n) { return KeepReading(n); })) return EINTR;
  return 0;
}

const std::string* AliasTable::FindAlias(std::string_view alias) const {
  auto it = std::lower_bound(byAlias.begin(), byAlias.end(), alias,
                             [&](std::uint32_t i, std::string_view a) { return aliases[i] < a; });
  if (it == byAlias.end() || aliases[*it] != alias) return nullptr;
  return &hosts[*it];
}

const std::string* AliasTable::AliasOfHost(std::string_view host) const {
  auto it = std::lower_bound(hosts.begin(), hosts.end(), host,
                             [](const std::string& h, std::string_view n) { return h < n; });
  if (it == hosts.end() || *it != host) return nullptr;
  return &aliases[it - hosts.begin()];
}

const std::string* AliasTable::HostUpperCased(std::string_view upper) const {
  for (const std::string& h : hosts) {
    if (h.size() != upper.size()) continue;
    if (names83::UpperCase(h) == upper) return &h;
  }
  return nullptr;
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
    const CacheEntry& c = it->second;
    if (c.dev == st.st_dev && c.ino == st.st_ino && SameTime(c.mtime, st.st_mtim) &&
        st.st_mtim.tv_sec + kRacySeconds < c.builtAt)
      return c.table;
  }
  time_t builtAt = Now();
  auto table = ReadTable(hostDir, hostErrno);
  if (!table) return nullptr;
  if (cache.size() >= kCacheLimit) cache.clear();
  cache[hostDir] = CacheEntry{table, st.st_dev, st.st_ino, st.st_mtim, builtAt};
  return table;
}

void ForgetAliasTable(const std::string& hostDir) { Cache().erase(hostDir); }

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
  if (const std::string* h = table->FindAlias(component)) {
    hostName = *h;
    alias = std::string(component);
    return true;
  }
  if (const std::string* h = table->HostUpperCased(component)) {
    hostName = *h;
    alias = *table->AliasOfHost(*h);
    return true;
  }
  return false;
}

std::string AliasOf(const std::string& hostDir, std::string_view hostName) {
  if (PlainAlias(hostName)) return std::string(hostName);
  int err = 0;
  auto table = GetAliasTable(hostDir, err);
  if (!table) return names83::Alias(hostName);  // unreadable directory: the name's own alias
  if (const std::string* a = table->AliasOfHost(hostName)) return *a;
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
