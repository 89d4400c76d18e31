// Content digests: reading copies, several at once, and the memo by host identity.
#include "digests/content_digest.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/remote_path.h"
#include "names/version.h"
#include "files/archive_file.h"
#include "files/error_report.h"
#include "files/local_file.h"
#include "files/remote_tree.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "platform/digest/file_digests.h"
#include "platform/dos/dos.h"

namespace {

// A digest kept for a copy, with what the copy was when it was taken: the host identity of a
// file on disk, or for a member the text of its archive's identity and its path (a file on
// disk read alone has its identity's text too, for ByIdentity; a batch keeps none: a batch
// of many small files would spend more on the texts than on reading).
// A copy may instead (or also) be known to hold bytes of its own by its size alone. A pass
// that looked at the copy's host path leaves what it found here, for the rest of the pass.
struct Kept {
  std::optional<digest::FileIdentity> file;
  std::string identity;
  digest::Digest bytes;
  bool hasBytes = false;
  std::int64_t apartSize = -1;     // told apart by this listed size (-1: not)
  std::uint64_t lookedInPass = 0;  // the pass that looked at its host path (0: none)
  int lookError = 0;
  digest::FileIdentity looked;
};

// By copy: "H:" and the host path of a copy on disk, "M:" and the path of a member.
std::unordered_map<std::string, Kept>& ByCopy() {
  static std::unordered_map<std::string, Kept> memo;
  return memo;
}
// Digests by the identity of what was read, whichever path led there.
std::unordered_map<std::string, digest::Digest>& ByIdentity() {
  static std::unordered_map<std::string, digest::Digest> memo;
  return memo;
}
// The 8.3 names of the rows compared.
std::unordered_set<std::string>& NamesRead() {
  static std::unordered_set<std::string> names;
  return names;
}

std::string IdentityText(const digest::FileIdentity& id) {
  return std::to_string(id.device) + ":" + std::to_string(id.inode) + ":" + std::to_string(id.size) + ":" +
         std::to_string(id.modifiedSeconds) + ":" + std::to_string(id.modifiedNanoseconds);
}

// The host directories of the trees during a pass (the path held, so its address stays its own).
// One tree's directory as a pass knows it.
struct TreeDirectory {
  bool onDisk = false;               // neither inside an archive nor absent
  std::optional<std::string> host;   // its host path, ending in "/", when on disk and named
  bool looked = false;               // its kept copies were looked at (LookAtKeptCopiesIn)
};

// The directories of the trees during a pass (each path held, so its address stays its own).
struct PassCache {
  int depth = 0;
  std::unordered_map<const PathName*, TreeDirectory> directories;
  std::vector<Ref<PathName>> held;
  std::uint64_t number = 0;  // of the current pass: its looks are those with this number
};
PassCache& Pass() {
  static PassCache pass;
  return pass;
}

TreeDirectory LookUpDirectory(PathName* location) {
  TreeDirectory d;
  d.onDisk = !IsInArchive(location) && !IsAbsent(location);
  if (!d.onDisk) return d;
  d.host = dos::ToHostPath(DosPath(location));
  if (d.host && (d.host->empty() || d.host->back() != '/')) *d.host += '/';
  return d;
}

// A tree's directory: looked up once in a pass, else each time.
TreeDirectory& DirectoryOf(PathName* location) {
  PassCache& pass = Pass();
  if (pass.depth == 0) {
    static TreeDirectory alone;
    alone = LookUpDirectory(location);
    return alone;
  }
  auto it = pass.directories.find(location);
  if (it != pass.directories.end()) return it->second;
  pass.held.emplace_back(Ref<PathName>::Obligated(location));
  return pass.directories.emplace(location, LookUpDirectory(location)).first->second;
}

// Where a copy's bytes are: a file on disk by its host path, or a member by its path.
struct Place {
  bool onDisk = false;
  bool byHostName = false;  // found by the row's host name (no DOS path resolved)
  std::string host;         // on disk
  Ref<PathName> copy;       // a member, or a copy found by its 8.3 name
  std::string key;          // in ByCopy
};

// The copy by the row's host name in the tree on disk, when the row knows that name: no DOS
// path resolved but the tree's own, once a pass.
bool PlaceByHostName(const ContentCopy& c, Place& place) {
  if ((c.entry->form & NameEntry::kHostUnknown) != 0) return false;
  const TreeDirectory& directory = DirectoryOf(c.location);
  const char* name = EntryHost(c.entry);
  if (!directory.host || std::strchr(name, '/') != nullptr) return false;
  place.onDisk = true;
  place.byHostName = true;
  place.key.reserve(2 + directory.host->size() + std::strlen(name));
  place.key.append("H:").append(*directory.host).append(name);
  place.host.assign(place.key, 2);
  return true;
}

// The copy by the tree's own alias of the row's name (a case twin may hold the row's host
// name under another alias, a member has no host file): its DOS path, resolved.
Place PlaceOfCopyPath(Ref<PathName> copy) {
  Place place;
  if (IsInArchive(copy.get())) {
    place.key = "M:" + DisplayPath(copy.get());
  } else if (std::optional<std::string> host = dos::ToHostPath(DosPath(copy.get()))) {
    place.onDisk = true;
    place.host = *host;
    place.key = "H:" + place.host;
  } else {
    place.key = "M:" + DisplayPath(copy.get());
  }
  place.copy = std::move(copy);
  return place;
}

Place PlaceByAlias(const ContentCopy& c) {
  return PlaceOfCopyPath(Ref<PathName>(ChildOrParent(c.location, AliasIn(c.location, c.entry).c_str(), "DATA")));
}

Place PlaceOf(const ContentCopy& c) {
  Place place;
  if (PlaceByHostName(c, place)) return place;
  return PlaceByAlias(c);
}

// The copy as a failure names it.
std::string WhereOf(const ContentCopy& c, const Place& place) {
  if (place.copy) return DosPath(place.copy.get());
  return FailurePath(DosPathOf(c.location, c.entry->name).c_str(), place.host);
}

// The identity of a file on disk by its DOS path; empty when it cannot be opened.
std::string IdentityOfFile(const std::string& dosPath) {
  int handle = dos::Open(dosPath);
  if (handle < 0) return std::string();
  digest::FileIdentity id;
  int r = digest::FileIdentityOfHandle(handle, id);
  dos::Close(handle);
  return r == 0 ? IdentityText(id) : std::string();
}

// The outermost archive on disk that holds the copy, or null for a copy on disk.
PathName* ArchiveOnDisk(PathName* copy) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(copy->parent.get(), inner));
  while (archive && archive->parent != nullptr && IsInArchive(archive->parent.get())) {
    Ref<PathName> outer(SplitAtArchive(archive->parent.get(), inner));
    archive = std::move(outer);
  }
  return archive.Take();
}

// What identifies a member's bytes now: its archive's identity and its path; a remote file's,
// what the tree's listing gives of it.
std::string IdentityOfMember(PathName* copy) {
  if (IsOnRemote(copy)) return RemoteIdentityOf(copy);
  Ref<PathName> archive(ArchiveOnDisk(copy));
  if (!archive) return IdentityOfFile(DosPath(copy));
  std::string id = IdentityOfFile(DosPath(archive.get()));
  return id.empty() ? id : id + "|" + DisplayPath(copy);
}

// Keeps the bytes of a copy as it was (a size that told it apart no longer matters).
void Keep(const std::string& key, std::optional<digest::FileIdentity> file, std::string identity,
          const digest::Digest& bytes) {
  if (!identity.empty()) ByIdentity()[identity] = bytes;
  Kept& kept = ByCopy()[key];
  kept = Kept{};
  kept.file = file;
  kept.identity = std::move(identity);
  kept.bytes = bytes;
  kept.hasBytes = true;
}

// Reads the open file to its end into the digest, telling the progress of big files.
// 0; -1 when a read failed (LastError set) or the work was abandoned (`stopped` set).
int DigestOfHandle(int handle, const std::string& what, digest::Digest& out, bool& stopped) {
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  // Progress every 64 MiB: a small file costs no report at all.
  constexpr std::int64_t kReportEvery = std::int64_t(64) << 20;
  static std::vector<unsigned char> buffer(kChunk);
  const std::int64_t total = dos::Seek(handle, 0, dos::kSeekEnd);
  dos::Seek(handle, 0, dos::kSeekSet);
  digest::WillReadSequentially(handle);
  digest::DigestStream stream;
  std::int64_t done = 0, nextReport = kReportEvery;
  if (!ReportProgress(what.c_str(), 0, total)) {
    stopped = true;
    return -1;
  }
  for (;;) {
    const std::int64_t n = dos::Read(handle, buffer.data(), kChunk);
    if (n < 0) return -1;
    if (n == 0) break;
    stream.Add(buffer.data(), static_cast<std::size_t>(n));
    done += n;
    if (done >= nextReport) {
      nextReport = done + kReportEvery;
      if (!ReportProgress(what.c_str(), done, total)) {
        stopped = true;
        return -1;
      }
    }
  }
  out = stream.Value();
  return 0;
}

// Reads one copy through the DOS layer (a member through its extracted copy), using and
// renewing the memo. False when it could not be read (`error` set: a DOS error number, -1
// when the archiver's failure was reported already) or the reading was stopped.
bool ReadCopy(PathName* copy, const Place& place, digest::Digest& out, bool& stopped, int& error) {
  stopped = false;
  error = 0;
  std::string identity;
  std::optional<digest::FileIdentity> file;
  if (place.onDisk) {
    digest::FileIdentity id;
    if (digest::IdentityOfPath(place.host, id) == 0) {
      file = id;
      identity = IdentityText(id);
      // Kept for this copy (a batch keeps no identity texts), and unchanged.
      if (auto it = ByCopy().find(place.key); it != ByCopy().end() && it->second.hasBytes && it->second.file &&
                                                        *it->second.file == id) {
        out = it->second.bytes;
        return true;
      }
    }
  } else {
    identity = IdentityOfMember(copy);
  }
  if (!identity.empty()) {
    if (auto it = ByIdentity().find(identity); it != ByIdentity().end()) {
      out = it->second;
      Keep(place.key, file, identity, out);
      return true;
    }
  }
  // A member is read through its extracted copy; a file on disk as it is.
  Ref<LocalFile> local;
  std::string readFrom = DosPath(copy);
  if (!place.onDisk || IsOnRemote(copy)) {  // a remote file is read through its fetched copy
    local = ArchiveFile(copy);
    if (!local) {
      error = -1;  // the archiver's failure was reported
      return false;
    }
    readFrom = local->path;
  }
  int handle = dos::Open(readFrom);
  if (handle < 0) {
    error = dos::LastError();
    return false;
  }
  const int r = DigestOfHandle(handle, "Comparing the bytes of\n" + DisplayPath(copy), out, stopped);
  error = dos::LastError();
  dos::Close(handle);
  if (r != 0) return false;
  error = 0;
  if (!identity.empty()) Keep(place.key, file, identity, out);
  return true;
}

}  // namespace

namespace {

// Looks at every kept copy in the host directory at once (the first time in a pass).
void LookAtKeptCopiesIn(const std::string& directory) {
  PassCache& pass = Pass();
  std::vector<std::string> paths;
  std::vector<Kept*> kept;
  const std::string prefix = "H:" + directory;
  for (auto& [key, k] : ByCopy()) {
    if (k.hasBytes && key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
        key.find('/', prefix.size()) == std::string::npos) {
      paths.push_back(key.substr(2));
      kept.push_back(&k);
    }
  }
  std::vector<digest::PathIdentity> found;
  digest::IdentitiesOfPaths(paths, found);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    kept[i]->lookedInPass = pass.number;
    kept[i]->lookError = found[i].error;
    kept[i]->looked = found[i].identity;
  }
}

// What the host path of a kept copy names now: 0 or a host errno value.
int IdentityNow(const Place& place, const ContentCopy& c, const Kept& kept, digest::FileIdentity& now) {
  PassCache& pass = Pass();
  if (pass.depth > 0 && place.byHostName) {
    TreeDirectory& directory = DirectoryOf(c.location);
    if (!directory.looked && directory.host) LookAtKeptCopiesIn(*directory.host);
    directory.looked = true;
    if (kept.lookedInPass == pass.number) {
      now = kept.looked;
      return kept.lookError;
    }
  }
  return digest::IdentityOfPath(place.host, now);
}

}  // namespace

ContentPass::ContentPass() {
  PassCache& pass = Pass();
  if (pass.depth++ == 0) ++pass.number;
}

ContentPass::~ContentPass() {
  PassCache& pass = Pass();
  if (--pass.depth == 0) {
    pass.directories.clear();
    pass.held.clear();
  }
}

bool HasBytesToCompare(const Version* version, const PathName* location) {
  if (IsDirectoryVersion(version) || version->size < 0) return false;
  return (version->attributes & 0x04) == 0 || IsInArchive(location);
}

std::string FailureText(const CopyOutcome& outcome) {
  if (outcome.error == 0) return "It changed while it was read.";
  std::string text = SystemErrorText(outcome.error);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool DigestCopies(const std::vector<ContentCopy>& copies, const std::string& what, std::vector<CopyOutcome>& outcomes) {
  ContentPass pass;
  outcomes.assign(copies.size(), CopyOutcome{});
  std::vector<Place> places(copies.size());
  std::vector<digest::FileToDigest> files;
  std::vector<std::size_t> copyOfFile;
  std::vector<std::size_t> members;
  std::int64_t total = 0;
  ByCopy().reserve(ByCopy().size() + copies.size());
  files.reserve(copies.size());
  copyOfFile.reserve(copies.size());
  // A copy on disk goes to the worker threads (with what is known of it, so an unchanged file
  // is not read again); a member of an archive is read on its own afterwards.
  auto queue = [&](std::size_t i) {
    if (!places[i].onDisk) {
      members.push_back(i);
      return;
    }
    digest::FileToDigest file{places[i].host, std::nullopt};
    if (auto it = ByCopy().find(places[i].key); it != ByCopy().end() && it->second.hasBytes) file.known = it->second.file;
    files.push_back(std::move(file));
    copyOfFile.push_back(i);
  };
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (i == 0 || copies[i].entry != copies[i - 1].entry) NamesRead().insert(copies[i].entry->name);
    places[i] = PlaceOf(copies[i]);
    total += copies[i].size > 0 ? copies[i].size : 0;
    queue(i);
  }
  std::int64_t before = 0;  // the bytes of the batches done
  auto progress = [&](std::int64_t bytes, std::size_t) { return ReportProgress(what.c_str(), before + bytes, total); };
  if (!ReportProgress(what.c_str(), 0, total)) return false;

  // Takes in a batch's results; the copies not found by the row's host name come back in
  // `again`, found by their 8.3 name (a case twin's tree holds the name under another).
  auto takeIn = [&](const std::vector<digest::FileDigest>& results, std::vector<std::size_t>& again) {
    for (std::size_t k = 0; k < results.size(); ++k) {
      const std::size_t i = copyOfFile[k];
      const digest::FileDigest& r = results[k];
      Place& place = places[i];
      if (!r.finished) continue;
      CopyOutcome& outcome = outcomes[i];
      if (r.error == 0 && r.unchanged) {
        outcome.kind = CopyOutcome::kRead;
        Kept& kept = ByCopy()[place.key];
        outcome.bytes = kept.bytes;
        kept.apartSize = -1;
      } else if (r.error == 0) {
        outcome.kind = CopyOutcome::kRead;
        outcome.bytes = r.bytes;
        Keep(place.key, r.identity, std::string(), r.bytes);
      } else if (r.error == ENOENT && place.byHostName) {
        Place other = PlaceByAlias(copies[i]);
        if (other.key != place.key) {
          place = std::move(other);
          again.push_back(i);
          continue;
        }
      }
      if (r.error != 0) {
        ByCopy().erase(place.key);
        outcome.kind = CopyOutcome::kFailed;
        outcome.error = r.error == digest::kChangedWhileRead ? 0 : dos::FromErrno(r.error);
        outcome.where = WhereOf(copies[i], place);
      }
    }
  };
  std::vector<digest::FileDigest> results;
  const bool done = digest::DigestFiles(files, results, progress);
  std::vector<std::size_t> again;
  takeIn(results, again);
  if (!done) return false;
  for (const digest::FileDigest& r : results) before += r.unchanged ? 0 : std::int64_t(r.identity.size);
  // Copies found by their 8.3 name: on disk they are read as the others; a member is not.
  if (!again.empty()) {
    files.clear();
    copyOfFile.clear();
    for (std::size_t i : again) queue(i);
    std::vector<std::size_t> none;
    const bool finished = digest::DigestFiles(files, results, progress);
    takeIn(results, none);
    if (!finished) return false;
  }
  // Members, one after another: each is extracted by its archiver.
  for (std::size_t i : members) {
    digest::Digest bytes;
    bool stopped = false;
    int error = 0;
    if (ReadCopy(places[i].copy.get(), places[i], bytes, stopped, error)) {
      outcomes[i].kind = CopyOutcome::kRead;
      outcomes[i].bytes = bytes;
    } else if (stopped || WorkAbandoned()) {
      return false;
    } else {
      ByCopy().erase(places[i].key);
      outcomes[i].kind = CopyOutcome::kFailed;
      outcomes[i].error = error < 0 ? 0 : error;
      if (error < 0) outcomes[i].kind = CopyOutcome::kNotDone;  // its failure was shown already
      outcomes[i].where = WhereOf(copies[i], places[i]);
    }
  }
  return true;
}

void NoteApartBySize(const ContentCopy& copy) {
  NamesRead().insert(copy.entry->name);
  ByCopy()[PlaceOf(copy).key].apartSize = copy.size;
}

std::optional<KnownContent> KnownContentOf(const ContentCopy& c) {
  Place place = PlaceOf(c);
  auto it = ByCopy().find(place.key);
  if (it != ByCopy().end() && it->second.apartSize >= 0 && it->second.apartSize == c.size) return KnownContent{true, {}};
  if (place.onDisk) {
    digest::FileIdentity now;
    int e = ENOENT;
    if (it != ByCopy().end()) e = IdentityNow(place, c, it->second, now);
    else if (place.byHostName) e = digest::IdentityOfPath(place.host, now);  // there, but not kept?
    if (e == ENOENT && place.byHostName) {
      // Not under the row's host name in this tree: under its 8.3 name, then.
      Place other = PlaceByAlias(c);
      if (other.key == place.key) return std::nullopt;
      place = std::move(other);
      it = ByCopy().find(place.key);
      if (it == ByCopy().end() || !place.onDisk || digest::IdentityOfPath(place.host, now) != 0) return std::nullopt;
    } else if (e != 0 || it == ByCopy().end()) {
      return std::nullopt;
    }
    if (!it->second.hasBytes || !it->second.file || !(*it->second.file == now)) return std::nullopt;
    return KnownContent{false, it->second.bytes};
  }
  if (it == ByCopy().end() || !it->second.hasBytes || IdentityOfMember(place.copy.get()) != it->second.identity)
    return std::nullopt;
  return KnownContent{false, it->second.bytes};
}

bool DigestOfCopy(PathName* copy, digest::Digest& out, bool& stopped) {
  Place place = PlaceOfCopyPath(Ref<PathName>::Obligated(copy));
  NamesRead().insert(NameText(copy));
  int error = 0;
  if (ReadCopy(copy, place, out, stopped, error)) return true;
  if (!stopped && error > 0) ReportFailure(error, "reading", DosPath(copy).c_str());
  return false;
}

std::optional<digest::Digest> KnownDigestOfCopy(PathName* copy) {
  Place place = PlaceOfCopyPath(Ref<PathName>::Obligated(copy));
  auto it = ByCopy().find(place.key);
  if (it == ByCopy().end() || !it->second.hasBytes) return std::nullopt;
  if (place.onDisk) {
    digest::FileIdentity now;
    if (digest::IdentityOfPath(place.host, now) != 0 || !it->second.file || !(*it->second.file == now)) return std::nullopt;
  } else if (IdentityOfMember(copy) != it->second.identity) {
    return std::nullopt;
  }
  return it->second.bytes;
}

bool AnyContentKnown() { return !ByCopy().empty(); }

bool MayKnowContentOf(const char* name) { return NamesRead().count(name) != 0; }

void ForgetAllContents() {
  NamesRead().clear();
  ByCopy().clear();
  ByIdentity().clear();
}
