// Subtree digests: reading directories into records, the memo, and the digests of subtrees.
#include "digests/subtree_digest.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/remote_path.h"
#include "names/version.h"
#include "listings/list_directory.h"
#include "names/name_match.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_test_stall.h"

namespace {

// A subdirectory as its parent's record lists it.
struct Subdirectory {
  std::string name;   // the 8.3 name, as the listing shows it
  std::string host;   // the host name (disk), for opening it from its parent
};

// What one directory holds, and what tells whether that is still so.
struct Record {
  bool stale = false;
  // A disk directory: its identity and modification time.
  dos::EntryId id;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  // A level inside an archive: the stamp and size of the archive file on disk.
  std::uint16_t archiveTime = 0, archiveDate = 0;
  std::uint64_t archiveSize = 0;
  digest::Digest own;  // the directory's own entries
  std::vector<Subdirectory> subdirectories;
};

using RecordMap = std::unordered_map<std::string, Record>;

RecordMap& Memo() {
  static RecordMap memo;
  return memo;
}

// The 8.3 names of every directory with a record.
std::unordered_set<std::string>& NamesRead() {
  static std::unordered_set<std::string> names;
  return names;
}

std::string DiskWhere(const dos::EntryId& id) {
  return std::to_string(id.device) + ":" + std::to_string(id.inode);
}

// The flavor of a reading: the mask and the version order, which decide what a listing shows.
std::string FlavorOf(const char* mask, int toMinute) { return std::string(mask) + (toMinute ? "\n1" : "\n0"); }

// One entry into a directory's own digest, as the version order in force compares it.
void AddFile(digest::DigestStream& s, char kind, const std::string& name, std::uint16_t time, std::uint16_t date,
             std::int64_t size, std::uint8_t attributes, int toMinute) {
  s.AddValue(kind);
  s.Add(name.data(), name.size() + 1);
  if (toMinute) {
    time = static_cast<std::uint16_t>(time & ~0x1F);
    attributes = static_cast<std::uint8_t>(attributes & ~0x20);
  }
  s.AddValue(time);
  s.AddValue(date);
  s.AddValue(size);
  s.AddValue(attributes);
}

void AddDirectory(digest::DigestStream& s, const std::string& name) {
  s.AddValue('D');
  s.Add(name.data(), name.size() + 1);
}

// A digest that no other directory has: the subtree could not be read.
digest::Digest UnreadableDigest(const std::string& where) {
  digest::DigestStream s;
  s.Add("unreadable", 10);
  s.Add(where.data(), where.size());
  return s.Value();
}

// The archive file on disk that holds a level (the outermost archive, for one inside
// another), and its stamp; false when it cannot be found.
bool ArchiveStampOf(PathName* level, Record& r) {
  // A remote tree's levels come from its one listing of this run: they change only with it.
  if (IsOnRemote(level)) return true;
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(level, inner));
  while (archive && archive->parent != nullptr && IsInArchive(archive->parent.get())) {
    Ref<PathName> outer(SplitAtArchive(archive->parent.get(), inner));
    archive = std::move(outer);
  }
  if (!archive) return false;
  dos::FindData found;
  if (dos::FindFirst(DosPath(archive.get()), dos::kEveryEntry, found) != 0) return false;
  r.archiveTime = found.time;
  r.archiveDate = found.date;
  r.archiveSize = found.size;
  return true;
}

}  // namespace

// A walk over subtrees. Fresh: every directory is read anew into `staged`; else the memo's
// records are used while valid and changed directories are read again into the memo.
struct SubtreeReading::State {
  std::string mask;
  int toMinute;
  std::string flavor;
  bool fresh;
  bool stopped = false;
  RecordMap staged;
  std::unordered_map<std::string, digest::Digest> digests;  // subtree digests of this walk

  State(const char* m, int minute, bool isFresh)
      : mask(m), toMinute(minute), flavor(FlavorOf(m, minute)), fresh(isFresh) {}

  RecordMap& Target() { return fresh ? staged : Memo(); }

  // A record just read, kept under its key; its subdirectories' names count as read.
  const Record* Keep(const std::string& key, Record&& now) {
    for (const Subdirectory& sub : now.subdirectories) NamesRead().insert(sub.name);
    Record& kept = Target()[key];
    kept = std::move(now);
    return &kept;
  }

  // The record for the key if the memo's one may be used as it is.
  const Record* Reusable(const std::string& key, const Record& now, bool disk) {
    if (fresh) {
      auto it = staged.find(key);
      return it == staged.end() ? nullptr : &it->second;
    }
    auto it = Memo().find(key);
    if (it == Memo().end() || it->second.stale) return nullptr;
    const Record& r = it->second;
    if (disk) {
      if (!(r.id == now.id) || r.modifiedSeconds != now.modifiedSeconds ||
          r.modifiedNanoseconds != now.modifiedNanoseconds)
        return nullptr;
    } else if (r.archiveTime != now.archiveTime || r.archiveDate != now.archiveDate ||
               r.archiveSize != now.archiveSize) {
      return nullptr;
    }
    return &r;
  }

  // Reads the open directory's entries into the record; false when the reading stopped.
  bool ReadDisk(int handle, Record& r) {
    std::vector<dos::FindRecord> entries;
    if (dos::ReadEntries(handle, entries) != 0) return false;
    if (!StepCurrentWork(entries.size())) {
      stopped = true;
      return false;
    }
    digest::DigestStream s;
    for (const dos::FindRecord& e : entries) {
      if (!MatchName(mask.c_str(), e.name.c_str())) continue;
      if ((e.attributes & dos::kDirectory) != 0) {
        if (e.name[0] == '.') continue;
        if (e.link) {
          // Compared as an entry: a walk never leaves the tree through a link.
          AddFile(s, 'L', e.name, e.time, e.date, 0, e.attributes, toMinute);
          continue;
        }
        AddDirectory(s, e.name);
        r.subdirectories.push_back(Subdirectory{e.name, e.host});
      } else {
        AddFile(s, 'F', e.name, e.time, e.date, static_cast<std::int64_t>(e.size), e.attributes, toMinute);
      }
    }
    r.own = s.Value();
    return true;
  }

  // A test's stall (platform/dos/dos_test_stall.h), in a fresh reading only: the walk waits,
  // its box up and the keyboard looked at, until it is stopped; false then. True at once
  // without a progress.
  bool StallUntilStopped() {
    WorkProgress* progress = WorkProgress::Current();
    if (progress == nullptr) return true;
    while (progress->Report()) dos::StallAMoment();
    stopped = true;
    return false;
  }

  // The subtree digest of an open disk directory; null when the walk stopped.
  std::optional<digest::Digest> Disk(int handle, const std::string& where) {
    Record now;
    now.id = dos::DirectoryId(handle);
    dos::FileStamp stamp;
    if (dos::StampOfHandle(handle, stamp) != 0) return UnreadableDigest(where);
    now.modifiedSeconds = stamp.modified.tv_sec;
    now.modifiedNanoseconds = stamp.modified.tv_nsec;
    const std::string key = DiskWhere(now.id) + "\n" + flavor;
    if (auto it = digests.find(key); it != digests.end()) return it->second;
    const Record* r = Reusable(key, now, true);
    if (r == nullptr) {
      // Read before the entries, the stamp makes a change made during the reading show later.
      if (!ReadDisk(handle, now)) {
        if (stopped) return std::nullopt;
        return UnreadableDigest(where);
      }
      r = Keep(key, std::move(now));
    }
    // The record may move while the subdirectories are entered: work on a copy of the list.
    const digest::Digest own = r->own;
    const std::vector<Subdirectory> subdirectories = r->subdirectories;
    digest::DigestStream s;
    s.AddDigest(own);
    for (const Subdirectory& sub : subdirectories) {
      const std::string subWhere = where + "\\" + sub.name;
      if (fresh && dos::StallsAt(sub.host) && !StallUntilStopped()) return std::nullopt;
      digest::Digest d;
      int child = dos::OpenSubdirectory(handle, sub.host);
      if (child < 0) {
        d = UnreadableDigest(subWhere);
      } else {
        std::optional<digest::Digest> below = Disk(child, subWhere);
        dos::CloseDirectory(child);
        if (!below) return std::nullopt;
        d = *below;
      }
      s.Add(sub.name.data(), sub.name.size() + 1);
      s.AddDigest(d);
    }
    digest::Digest result = s.Value();
    digests[key] = result;
    return result;
  }

  // The subtree digest of a level inside an archive.
  std::optional<digest::Digest> Archive(PathName* level) {
    const std::string where = "A" + DisplayPath(level);
    const std::string key = where + "\n" + flavor;
    if (auto it = digests.find(key); it != digests.end()) return it->second;
    Record now;
    if (!ArchiveStampOf(level, now)) return UnreadableDigest(where);
    const Record* r = Reusable(key, now, false);
    if (r == nullptr) {
      Ref<Item> listing(ListDirectory(Ref<PathName>::Obligated(level), 0, mask.c_str()));
      if (WorkAbandoned()) {
        stopped = true;
        return std::nullopt;
      }
      if (IsEmptyItem(listing.get())) return UnreadableDigest(where);
      digest::DigestStream s;
      std::int64_t count = 0;
      ForEachItem(static_cast<Collection*>(listing.get()), [&](Item* item) {
        auto* entry = static_cast<NameEntry*>(item);
        if (entry->kind != kFileEntry) return;
        ++count;
        const std::string name = entry->name;
        if (IsDirectoryEntry(entry)) {
          AddDirectory(s, name);
          now.subdirectories.push_back(Subdirectory{name, std::string()});
          return;
        }
        auto* v = static_cast<Version*>(ItemAt(entry->versions, 0));
        AddFile(s, 'F', name, v->stamp.time, v->stamp.date, v->size, v->attributes, toMinute);
      });
      if (!StepCurrentWork(0)) {
        stopped = true;
        return std::nullopt;
      }
      now.own = s.Value();
      r = Keep(key, std::move(now));
    }
    const digest::Digest own = r->own;
    const std::vector<Subdirectory> subdirectories = r->subdirectories;
    digest::DigestStream s;
    s.AddDigest(own);
    for (const Subdirectory& sub : subdirectories) {
      Ref<PathName> child(ChildOrParent(level, sub.name.c_str(), ""));
      std::optional<digest::Digest> below = Archive(child.get());
      if (!below) return std::nullopt;
      s.Add(sub.name.data(), sub.name.size() + 1);
      s.AddDigest(*below);
    }
    digest::Digest result = s.Value();
    digests[key] = result;
    return result;
  }

  std::optional<digest::Digest> Subtree(PathName* directory) {
    // Archive levels and remote levels are both read from a listing.
    if (IsInArchive(directory) || IsOnRemote(directory)) return Archive(directory);
    const std::string dosPath = DosPath(directory);
    int handle = dos::OpenDirectory(dosPath);
    if (handle < 0) return UnreadableDigest(dosPath);
    std::optional<digest::Digest> d = Disk(handle, dosPath);
    dos::CloseDirectory(handle);
    return d;
  }
};

SubtreeReading::SubtreeReading(const char* mask, int toMinute)
    : state_(std::make_unique<State>(mask, toMinute, true)) {}

SubtreeReading::~SubtreeReading() = default;

bool SubtreeReading::Read(PathName* directory, digest::Digest& out) {
  if (state_->stopped) return false;
  if (directory->parent != nullptr) NamesRead().insert(NameText(directory));
  std::optional<digest::Digest> d = state_->Subtree(directory);
  if (!d) return false;
  out = *d;
  return true;
}

void SubtreeReading::Commit() {
  for (auto& [key, record] : state_->staged) Memo()[key] = std::move(record);
  state_->staged.clear();
}

namespace {

// Whether the memo holds a record of the directory (valid or not).
bool Known(PathName* directory, const std::string& flavor) {
  if (IsInArchive(directory) || IsOnRemote(directory)) return Memo().count("A" + DisplayPath(directory) + "\n" + flavor) != 0;
  int handle = dos::OpenDirectory(DosPath(directory));
  if (handle < 0) return false;
  const dos::EntryId id = dos::DirectoryId(handle);
  dos::CloseDirectory(handle);
  return Memo().count(DiskWhere(id) + "\n" + flavor) != 0;
}

}  // namespace

std::optional<digest::Digest> KnownSubtreeDigest(PathName* directory, const char* mask, int toMinute) {
  if (Memo().empty()) return std::nullopt;
  SubtreeReading::State walk(mask, toMinute, false);
  if (!Known(directory, walk.flavor)) return std::nullopt;
  return walk.Subtree(directory);
}

bool AnySubtreeKnown() { return !Memo().empty(); }

bool MayKnowSubtreeOf(const char* name) { return NamesRead().count(name) != 0; }

void ForgetSubtreesUnder(const char* dosPath) {
  if (Memo().empty()) return;
  int handle = dos::OpenDirectory(dosPath);
  if (handle < 0) return;
  // The flavors in use: a record's key is its directory's identity and a flavor.
  std::vector<std::string> flavors;
  for (const auto& [key, record] : Memo()) {
    std::string flavor = key.substr(key.find('\n') + 1);
    if (std::find(flavors.begin(), flavors.end(), flavor) == flavors.end()) flavors.push_back(flavor);
  }
  // The directory's records, and through their subdirectories all below.
  std::vector<int> pending{handle};
  while (!pending.empty()) {
    int h = pending.back();
    pending.pop_back();
    const std::string where = DiskWhere(dos::DirectoryId(h));
    std::vector<std::string> hosts;
    for (const std::string& flavor : flavors) {
      auto it = Memo().find(where + "\n" + flavor);
      if (it == Memo().end() || it->second.stale) continue;
      it->second.stale = true;
      for (const Subdirectory& sub : it->second.subdirectories) hosts.push_back(sub.host);
    }
    for (const std::string& host : hosts) {
      int child = dos::OpenSubdirectory(h, host);
      if (child >= 0) pending.push_back(child);
    }
    dos::CloseDirectory(h);
  }
}

void ForgetAllSubtrees() {
  Memo().clear();
  NamesRead().clear();
}
