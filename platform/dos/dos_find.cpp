// Directory search over the host directory behind a DOS path.
//
// The directory's alias table (cached, dos_names.cpp) gives every entry's 8.3 name; only
// entries whose name matches the mask are looked at, with one fstatat each (a second one only
// for a symbolic link, to see its target). No entry is ever opened, so a FIFO or device in a
// listing cannot block. Records are sorted by DOS name so every run sees the same order.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_tree.h"
#include "platform/names83/names83.h"

namespace dos {
namespace {

// A mask or name in the 11-character form DOS compares: name padded to 8, extension to 3.
struct Template {
  char c[11];
};

Template MaskTemplate(std::string_view mask) {
  Template t;
  std::memset(t.c, ' ', sizeof t.c);
  std::size_t i = 0;
  int n = 0;
  for (; i < mask.size() && mask[i] != '.'; ++i) {
    if (mask[i] == '*') {
      while (n < 8) t.c[n++] = '?';
    } else if (n < 8) {
      t.c[n++] = mask[i];
    }
  }
  if (i < mask.size()) {
    n = 8;
    for (++i; i < mask.size(); ++i) {
      if (mask[i] == '*') {
        while (n < 11) t.c[n++] = '?';
      } else if (mask[i] == '.') {
        break;
      } else if (n < 11) {
        t.c[n++] = mask[i];
      }
    }
  }
  return t;
}

Template NameTemplate(std::string_view name) {
  Template t;
  std::memset(t.c, ' ', sizeof t.c);
  if (name == "." || name == "..") {
    std::memcpy(t.c, name.data(), name.size());
    return t;
  }
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, std::min<std::size_t>(dot, 8));
  std::memcpy(t.c, base.data(), std::min<std::size_t>(base.size(), 8));
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot + 1);
    std::memcpy(t.c + 8, ext.data(), std::min<std::size_t>(ext.size(), 3));
  }
  return t;
}

bool Matches(const Template& mask, const Template& name) {
  for (int i = 0; i < 11; ++i)
    if (mask.c[i] != '?' && mask.c[i] != name.c[i]) return false;
  return true;
}

bool MaskMatches(std::string_view mask, const Template& maskTemplate, std::string_view name) {
  if (mask == "." || mask == "..") return name == mask;
  return Matches(maskTemplate, NameTemplate(name));
}

std::int64_t HostTimeOf(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Fills the record's attributes, stamp and size from a host entry's lstat result (a link's
// from its target's, and the link's own in `self`).
void Describe(FindRecord& rec, const struct stat& entry, int dirFd, const char* hostName, bool readOnlyFs) {
  struct stat target = entry;
  rec.link = S_ISLNK(entry.st_mode);
  if (rec.link && fstatat(dirFd, hostName, &target, 0) != 0) target = entry;  // dangling: the link itself
  std::uint8_t attributes = 0;
  if (S_ISDIR(target.st_mode)) {
    attributes = kDirectory;
    rec.size = 0;
  } else if (S_ISREG(target.st_mode)) {
    attributes = kArchive;
    rec.size = static_cast<std::uint64_t>(target.st_size);
    if (readOnlyFs || !detail::WritableByUser(target)) attributes |= kReadOnly;
  } else {
    attributes = kSystem;  // device, FIFO, socket, dangling link
    rec.size = 0;
  }
  if (hostName[0] == '.') attributes |= kHidden;
  rec.attributes = attributes;
  DosStampFromTime(target.st_mtime, rec.time, rec.date);
  rec.stampRange = static_cast<std::int8_t>(DosStampRange(target.st_mtime));
  rec.hostTime = rec.stampRange != 0 ? HostTimeOf(target.st_mtim) : 0;
  rec.self = FindRecord::Link{};
  if (!rec.link) return;
  // The link itself, as a listing shows it: its own stamp and size, and where it points.
  DosStampFromTime(entry.st_mtime, rec.self.time, rec.self.date);
  rec.self.stampRange = static_cast<std::int8_t>(DosStampRange(entry.st_mtime));
  rec.self.hostTime = rec.self.stampRange != 0 ? HostTimeOf(entry.st_mtim) : 0;
  rec.self.size = static_cast<std::uint64_t>(entry.st_size);
  std::string text(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 0) + 1, '\0');
  ssize_t n = readlinkat(dirFd, hostName, text.data(), text.size());
  if (n >= 0 && static_cast<std::size_t>(n) < text.size()) {
    text.resize(static_cast<std::size_t>(n));
    rec.self.target = std::move(text);
  }
}

bool Wanted(std::uint8_t attributes, unsigned mask) {
  return (attributes & (kHidden | kSystem | kDirectory) & ~mask) == 0;
}

}  // namespace

bool MatchesDosMask(std::string_view mask, std::string_view name) {
  return MaskMatches(mask, MaskTemplate(mask), name);
}

namespace detail {

bool WritableByUser(const struct stat& st) { return WritableByUser(st, geteuid()); }

bool WritableByUser(const struct stat& st, uid_t euid) {
  if (euid == 0) return true;
  if (st.st_uid == euid) return st.st_mode & S_IWUSR;
  // The groups are read again only when the user changed (a forked child may drop privileges).
  static uid_t groupsOf = static_cast<uid_t>(-1);
  static std::vector<gid_t> groups;
  if (groupsOf != euid) {
    groupsOf = euid;
    groups.assign(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)) + 1, 0);
    int n = getgroups(static_cast<int>(groups.size()) - 1, groups.data());
    groups.resize(static_cast<std::size_t>(std::max(n, 0)));
    groups.push_back(getegid());
  }
  if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

}  // namespace detail

int FindFirst(std::string_view searchText, unsigned attributeMask, FindData& data) {
  data = FindData{};
  std::string_view dirText, mask;
  std::size_t sep = searchText.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    dirText = searchText.substr(0, sep + 1);
    mask = searchText.substr(sep + 1);
  } else if (searchText.size() >= 2 && searchText[1] == ':') {
    dirText = searchText.substr(0, 2);
    mask = searchText.substr(2);
  } else {
    mask = searchText;
  }
  std::string upperMask = names83::UpperCase(mask);
  detail::Resolved dir;
  if (!detail::Resolve(dirText, dir)) return -1;
  if (!dir.exists || dir.host.empty()) return FailWith(kPathNotFound);
  int err = 0;
  auto table = detail::GetAliasTable(dir.host, err);
  if (!table) return Fail(err);
  int fd = open(dir.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  struct statvfs fs;
  bool readOnlyFs = fstatvfs(fd, &fs) == 0 && (fs.f_flag & ST_RDONLY);

  Template maskTemplate = MaskTemplate(upperMask);
  bool tempAtRoot = dir.drive == 2 && dir.isRoot && detail::TemporaryDirectoryExists();
  std::vector<FindData::Pending> found;
  std::vector<FindData::Extra> extras;
  found.reserve(table->size());
  struct stat st;
  FindRecord rec;
  // In DOS-name order, as the table keeps its aliases.
  for (std::size_t k = 0; k < table->size(); ++k) {
    if (!detail::KeepReading(k + 1)) {
      close(fd);
      return Fail(EINTR);  // asked to stop: the caller's long work was abandoned
    }
    std::size_t i = table->byAlias[k];
    std::string_view alias = table->Alias(i);
    if (!MaskMatches(upperMask, maskTemplate, alias)) continue;
    if (tempAtRoot && alias == detail::kTempName) continue;  // the private directory stands there
    const char* host = table->HostText(i);
    if (fstatat(fd, host, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    Describe(rec, st, fd, host, readOnlyFs);
    if (!Wanted(rec.attributes, attributeMask)) continue;
    std::uint32_t extraIndex = 0;
    if (rec.link || rec.stampRange != 0) {
      extraIndex = static_cast<std::uint32_t>(extras.size());
      extras.push_back(FindData::Extra{rec.hostTime, std::move(rec.self)});
    }
    found.push_back(FindData::Pending{rec.size, std::uint32_t(i), rec.time, rec.date, rec.attributes, rec.link,
                                      !names83::IsOwnAlias(host, alias), rec.stampRange, extraIndex});
  }
  std::optional<FindRecord> temporary;
  if (tempAtRoot && MaskMatches(upperMask, maskTemplate, detail::kTempName) && (attributeMask & kDirectory) &&
      lstat(detail::TemporaryHost().c_str(), &st) == 0) {
    FindRecord temp;
    Describe(temp, st, AT_FDCWD, detail::TemporaryHost().c_str(), false);
    temp.attributes &= static_cast<std::uint8_t>(~kHidden);
    temp.name = std::string(detail::kTempName);
    temporary = std::move(temp);
  }
  std::vector<FindRecord> dots;
  if (!dir.isRoot && (attributeMask & kDirectory)) {
    const char* names[2] = {".", ".."};
    const std::string* hosts[2] = {&dir.host, &dir.parentHost};
    for (int k = 0; k < 2; ++k) {
      if (!MaskMatches(upperMask, maskTemplate, names[k]) || stat(hosts[k]->c_str(), &st) != 0) continue;
      FindRecord dot;
      Describe(dot, st, AT_FDCWD, "x", false);
      dot.attributes = kDirectory;
      dot.name = names[k];
      dots.push_back(std::move(dot));
    }
  }
  close(fd);
  std::reverse(found.begin(), found.end());  // handed out from the back
  data.names = table;
  data.pending = std::move(found);
  data.extras = std::move(extras);
  data.temporary = std::move(temporary);
  for (auto it = dots.rbegin(); it != dots.rend(); ++it) data.dots.push_back(std::move(*it));
  if (data.pending.empty() && data.dots.empty() && !data.temporary) return FailWith(kFileNotFound);
  return FindNext(data);
}

namespace {

// Reads the entries of an open directory; with `describe`, each is looked at for its
// attributes, stamp and size, else only the directory's own record of its kind is used.
int ReadDirectory(int directory, bool describe, std::vector<FindRecord>& entries) {
  entries.clear();
  detail::AliasTable table;
  std::vector<unsigned char> types;
  if (int e = detail::ReadAliasedNames(directory, table, types)) return Fail(e);
  struct statvfs fs;
  bool readOnlyFs = describe && fstatvfs(directory, &fs) == 0 && (fs.f_flag & ST_RDONLY);
  entries.reserve(table.size());
  struct stat st;
  for (std::size_t i = 0; i < table.size(); ++i) {
    FindRecord rec;
    const char* host = table.HostText(i);
    unsigned char type = types[i];
    if (describe || type == DT_UNKNOWN) {
      if (fstatat(directory, host, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
      if (describe) {
        Describe(rec, st, directory, host, readOnlyFs);
      } else {
        rec.link = S_ISLNK(st.st_mode);
        rec.attributes = S_ISDIR(st.st_mode) ? kDirectory : S_ISREG(st.st_mode) ? kArchive : kSystem;
      }
    } else {
      rec.link = type == DT_LNK;
      rec.attributes = type == DT_DIR ? kDirectory : type == DT_REG ? kArchive : kSystem;
    }
    if (!describe && host[0] == '.') rec.attributes |= kHidden;
    rec.name = table.Alias(i);
    rec.host = table.Host(i);
    rec.clashed = !names83::IsOwnAlias(rec.host, rec.name);
    entries.push_back(std::move(rec));
  }
  std::sort(entries.begin(), entries.end(), [](const FindRecord& a, const FindRecord& b) { return a.name < b.name; });
  return 0;
}

}  // namespace

int ReadEntries(int directory, std::vector<FindRecord>& entries) { return ReadDirectory(directory, true, entries); }

int ReadEntryKinds(int directory, std::vector<FindRecord>& entries) {
  return ReadDirectory(directory, false, entries);
}

// A search of at least this many records gives back its room while it is handed out.
constexpr std::size_t kShrinkingSearch = 8192;

int FindNext(FindData& data) {
  if (!data.dots.empty()) {
    static_cast<FindRecord&>(data) = std::move(data.dots.back());
    data.dots.pop_back();
    return 0;
  }
  if (data.temporary &&
      (data.pending.empty() || std::string_view(data.temporary->name) < data.names->Alias(data.pending.back().index))) {
    static_cast<FindRecord&>(data) = std::move(*data.temporary);
    data.temporary.reset();
    return 0;
  }
  if (data.pending.empty()) {
    data.names.reset();
    return FailWith(kNoMoreFiles);
  }
  const FindData::Pending p = data.pending.back();
  data.pending.pop_back();
  data.name.assign(data.names->Alias(p.index));
  data.host.assign(data.names->Host(p.index));
  data.attributes = p.attributes;
  data.time = p.time;
  data.date = p.date;
  data.size = p.size;
  data.link = p.link;
  data.clashed = p.clashed;
  data.stampRange = p.stampRange;
  data.hostTime = 0;
  data.self = FindRecord::Link{};
  if (p.link || p.stampRange != 0) {
    FindData::Extra& extra = data.extras[p.extraIndex];
    data.hostTime = extra.hostTime;
    data.self = std::move(extra.self);
  }
  if (data.pending.empty() && !data.temporary) {
    // The last record is out: the vector and the names go back now, not when the search
    // state goes out of scope.
    const std::size_t held = data.pending.capacity();
    std::vector<FindData::Pending>().swap(data.pending);
    std::vector<FindData::Extra>().swap(data.extras);
    detail::ReturnFreedMemory(held);
  } else if (data.pending.capacity() >= kShrinkingSearch && data.pending.size() <= data.pending.capacity() / 2) {
    // Half of a large search is handed out: the records left move to a vector of their size,
    // so that what the caller builds from the records does not stand beside all of them.
    const std::size_t held = data.pending.capacity();
    data.pending.shrink_to_fit();
    detail::ReturnFreedMemory(held);
  }
  return 0;
}

}  // namespace dos
