// Content digests: reading copies, and the memo by host identity.
#include "digests/content_digest.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "names/path_name.h"
#include "names/remote_path.h"
#include "files/archive_file.h"
#include "files/error_report.h"
#include "files/local_file.h"
#include "files/remote_tree.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "platform/dos/dos.h"

namespace {

// Digests by the identity of what was read: "device:inode:size:seconds:nanoseconds", and for
// an archive member that of its archive and the member's path.
std::unordered_map<std::string, digest::Digest>& ByIdentity() {
  static std::unordered_map<std::string, digest::Digest> memo;
  return memo;
}
// The identity each copy had when its digest was taken, by the copy's path.
std::unordered_map<std::string, std::string>& ByCopy() {
  static std::unordered_map<std::string, std::string> memo;
  return memo;
}

// The last names of the copies read.
std::unordered_set<std::string>& NamesRead() {
  static std::unordered_set<std::string> names;
  return names;
}

std::string IdentityText(const digest::FileIdentity& id) {
  return std::to_string(id.device) + ":" + std::to_string(id.inode) + ":" + std::to_string(id.size) + ":" +
         std::to_string(id.modifiedSeconds) + ":" + std::to_string(id.modifiedNanoseconds);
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

// What identifies the copy's bytes now: its file's identity, or its archive's and its path.
std::string IdentityOfCopy(PathName* copy) {
  if (IsOnRemote(copy)) return RemoteIdentityOf(copy);  // as the tree's listing gives it
  Ref<PathName> archive(ArchiveOnDisk(copy));
  if (!archive) return IdentityOfFile(DosPath(copy));
  std::string id = IdentityOfFile(DosPath(archive.get()));
  return id.empty() ? id : id + "|" + DisplayPath(copy);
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

}  // namespace

bool DigestOfCopy(PathName* copy, digest::Digest& out, bool& stopped) {
  stopped = false;
  const std::string key = DisplayPath(copy);
  const std::string identity = IdentityOfCopy(copy);
  if (!identity.empty()) {
    if (auto it = ByIdentity().find(identity); it != ByIdentity().end()) {
      ByCopy()[key] = identity;
      NamesRead().insert(NameText(copy));
      out = it->second;
      return true;
    }
  }
  // A member is read through its extracted copy; a file on disk as it is.
  Ref<LocalFile> local;
  std::string readFrom = DosPath(copy);
  Ref<PathName> archive(ArchiveOnDisk(copy));
  if (archive || IsOnRemote(copy)) {  // a remote file is read through its fetched copy
    local.Reset(ArchiveFile(copy));
    if (!local) return false;  // the archiver's failure was reported
    readFrom = local->path;
  }
  int handle = dos::Open(readFrom);
  if (handle < 0) {
    ReportFailure(dos::LastError(), "reading", DosPath(copy).c_str());
    return false;
  }
  const int r = DigestOfHandle(handle, "Comparing the bytes of\n" + DisplayPath(copy), out, stopped);
  const int error = dos::LastError();
  dos::Close(handle);
  if (r != 0) {
    if (!stopped) ReportFailure(error, "reading", DosPath(copy).c_str());
    return false;
  }
  if (!identity.empty()) {
    ByIdentity()[identity] = out;
    ByCopy()[key] = identity;
    NamesRead().insert(NameText(copy));
  }
  return true;
}

std::optional<digest::Digest> KnownDigestOfCopy(PathName* copy) {
  auto it = ByCopy().find(DisplayPath(copy));
  if (it == ByCopy().end()) return std::nullopt;
  if (IdentityOfCopy(copy) != it->second) return std::nullopt;
  auto d = ByIdentity().find(it->second);
  if (d == ByIdentity().end()) return std::nullopt;
  return d->second;
}

bool AnyContentKnown() { return !ByCopy().empty(); }

bool MayKnowContentOf(const char* name) { return NamesRead().count(name) != 0; }

void ForgetAllContents() {
  NamesRead().clear();
  ByCopy().clear();
  ByIdentity().clear();
}
