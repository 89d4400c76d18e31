// The byte copy of one file, keeping what `cp -a` keeps (time stamps, mode with its special
// bits, owner when running as root, extended attributes and ACLs, holes), written beside the
// destination and put in its place only when complete. The host copies the bytes itself
// where it can (dos::CopyRange); otherwise they go through one buffer. Only the source's
// data extents are copied, so a sparse file stays sparse.
//
// The old destination is never opened for writing: the copy goes to an unnamed file in the
// destination's directory (a named hidden one where the file system has none), which
// replaces the destination in one rename once every byte, the metadata and the stamp are
// written. A read error, a full disk, a file-size limit, an error at close, a signal, or a
// source that changed while it was copied leaves the old destination byte for byte as it was
// and nothing of the copy behind.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "writes/copy_buffer.h"
#include "writes/copy_tree.h"
#include "files/error_report.h"
#include "writes/opened_directory.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos.h"

namespace {

// Where a copy failed, for the report: reading the source or writing the copy.
enum class Side { kNone, kRead, kWrite };

struct Failure {
  Side side = Side::kNone;
  int error = 0;
};

// The host copies this much at a time: large enough that the host reads ahead and writes
// in big pieces, small enough that Esc is looked at every fraction of a second.
constexpr std::int64_t kHostCopyStep = std::int64_t(32) << 20;

bool IsWriteError(int error) {
  return error == dos::kNoSpace || error == dos::kFileTooLarge || error == dos::kQuotaExceeded;
}

// Copies the bytes [start, end) of `in` to the same place in `out`: by the host where it can
// (`inHost` is cleared where it cannot), else through the buffer. False on a failure or Esc;
// a source that ends early only stops the copy (the change is found afterwards).
// `positioned`: both files already stand at `start` (as they do when just opened, before any
// look for holes moved the source's position), so no seek is needed.
bool CopyExtent(int in, int out, std::int64_t start, std::int64_t end, char* buffer, std::size_t size, bool& inHost,
                Failure& failure, bool positioned = false) {
  if (!positioned && (dos::Seek(in, start, dos::kSeekSet) < 0 || dos::Seek(out, start, dos::kSeekSet) < 0)) {
    failure = {Side::kRead, dos::LastError()};
    return false;
  }
  for (std::int64_t at = start; at < end;) {
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, inHost ? kHostCopyStep : std::int64_t(size)));
    std::int64_t got = inHost ? dos::CopyRange(in, out, want) : -2;
    if (got == -2) {
      inHost = false;
      got = dos::Read(in, buffer, std::min(want, size));
      if (got < 0) {
        failure = {Side::kRead, dos::LastError()};
        return false;
      }
      if (got > 0 && dos::Write(out, buffer, std::size_t(got)) != got) {
        failure = {Side::kWrite, dos::LastError()};
        return false;
      }
    } else if (got < 0) {
      int error = dos::LastError();
      failure = {IsWriteError(error) ? Side::kWrite : Side::kRead, error};
      return false;
    }
    if (got == 0) return true;  // the source is shorter now
    at += got;
    if (!StepCurrentWork(0)) return false;  // abandoned with Esc in the middle of a big file
  }
  return true;
}

// A file as its failure names it (FailurePath): the host path is the one of the directory the
// DOS path names, with the entry's host name; inside a tree that is being built, that is
// where the file would have been once the tree is in place.
std::string Shown(const char* dosPath, const std::string& host) {
  std::string text(dosPath);
  std::size_t cut = text.find_last_of('\\');
  std::optional<std::string> parent;
  if (cut != std::string::npos) parent = dos::ToHostPath(text.substr(0, cut == 2 ? 3 : cut));
  if (!parent) return text;
  return FailurePath(dosPath, *parent + (!parent->empty() && parent->back() == '/' ? "" : "/") + host);
}

}  // namespace

int CopyFileAt(int fromDirectory, const std::string& fromHost, const char* source, int toDirectory,
               const std::string& toHost, const char* destination, bool mayExist, bool privateDestination) {
  dos::FileStamp stamp;
  int in = dos::OpenEntry(fromDirectory, fromHost, &stamp);
  if (in < 0) {
    int error = dos::LastError();  // before Shown, which looks paths up
    ReportFailure(error, "couldn't open for reading: ", Shown(source, fromHost).c_str());
    return -1;
  }
  // A file is never copied onto itself (a hard link, or the same directory reached twice).
  dos::EntryState self, old;
  // A destination the caller knows was not there needs no look (the rename that puts the
  // copy in place never replaces a directory in any case).
  bool exists = mayExist && dos::LookEntry(toDirectory, toHost, old) == 0;
  if (exists && dos::LookEntry(fromDirectory, fromHost, self) == 0 && self.id == old.id) {
    ShowMessage(source, " and its destination are the same file.\n\nCopy aborted.");
    dos::Close(in);
    return -1;
  }
  // A read-only destination is kept, as DOS keeps it; a directory is never replaced by a file.
  if (exists && (old.directory || old.readOnly)) {
    ReportFailure(dos::kAccessDenied, "CopyFileI: couldn't open for writing: ", Shown(destination, toHost).c_str());
    dos::Close(in);
    return -1;
  }
  // Readable by its owner alone while it is written; the source's mode comes with the rest of
  // its metadata once every byte is in. In a directory nobody sees yet the file is made under
  // its own name (`temp` is that name, and it stays where it stands).
  std::string temp;
  int out = privateDestination ? dos::CreateFileInPrivateDirectory(toDirectory, toHost, 0600)
                               : dos::CreateTemporaryFile(toDirectory, 0600, temp);
  if (privateDestination) temp = toHost;
  if (out < 0) {
    int error = dos::LastError();
    ReportFailure(error, "CopyFileI: couldn't open for writing: ", Shown(destination, toHost).c_str());
    dos::Close(in);
    return -1;
  }
  std::size_t size = 0;
  char* buffer = AllocCopyBuffer(&size);
  bool failed = buffer == nullptr;
  if (failed) ShowMessage("CopyFileI: couldn't allocate buffer");
  // The data extents only: a hole of the source stays a hole of the copy.
  Failure failure;
  auto fail = [&](Side side) {
    failure = {side, dos::LastError()};
    failed = true;
  };
  bool inHost = true;
  std::int64_t at = 0;
  // A file that says it is empty may still give bytes (a file of /proc): it is read to its end.
  if (!failed && stamp.size == 0) failed = !CopyExtent(in, out, 0, INT64_MAX, buffer, size, inHost, failure, true);
  // A file whose blocks hold all its bytes has no holes to look for: one extent.
  if (!failed && stamp.size > 0 && stamp.allocated >= stamp.size) {
    failed = !CopyExtent(in, out, 0, stamp.size, buffer, size, inHost, failure, true);
    at = stamp.size;
  }
  while (!failed && at < stamp.size) {
    std::int64_t start = 0, end = 0;
    int found = dos::NextDataExtent(in, at, start, end);
    if (found < 0) {
      fail(Side::kRead);
    } else if (found == 0) {
      break;
    } else {
      end = std::min(end, stamp.size);
      failed = !CopyExtent(in, out, start, end, buffer, size, inHost, failure);
      at = end;
    }
  }
  // A hole at the end is made by the size alone.
  if (!failed && at < stamp.size && dos::SetFileSize(out, stamp.size) != 0) fail(Side::kWrite);
  // A source written to meanwhile would land as a file that matches neither version.
  dos::FileStamp after;
  if (!failed && dos::StampOfHandle(in, after) != 0) fail(Side::kRead);
  if (!failed && dos::StampsDiffer(stamp, after)) {
    ShowMessage(Shown(source, fromHost).c_str(), "\nchanged while it was being copied.  It is not copied.");
    failed = true;
  }
  // Owner, mode and extended attributes, then the source's exact times as they were when it
  // was opened; then the copy gets its temporary name, to be renamed over the destination.
  if (!failed && (dos::CopyMetadata(in, out) != 0 || dos::SetFileStamp(out, stamp) != 0)) fail(Side::kWrite);
  if (!failed && !privateDestination && dos::NameTemporaryFile(out, toDirectory, temp) != 0) fail(Side::kWrite);
  if (buffer != nullptr) FreeCopyBuffer(buffer);
  // Closing can be where a full disk shows (delayed allocation): it is a write error too.
  if (dos::Close(out) != 0 && !failed) fail(Side::kWrite);
  dos::Close(in);
  if (failure.side == Side::kRead) ReportFailure(failure.error, "CopyFileI: read error", Shown(source, fromHost).c_str());
  if (failure.side == Side::kWrite)
    ReportFailure(failure.error, "CopyFileI: write error", Shown(destination, toHost).c_str());
  if (!failed && !privateDestination && dos::CommitTemporary(toDirectory, temp, toHost) != 0) {
    int error = dos::LastError();
    ReportFailure(error, "CopyFileI: couldn't open for writing: ", Shown(destination, toHost).c_str());
    failed = true;
  }
  if (failed) {
    if (!temp.empty()) dos::DiscardTemporary(toDirectory, temp);
    return -1;
  }
  return 0;
}

int CopyFileI(const char* source, const char* destination) {
  std::string fromText(source), toText(destination);
  auto parentOf = [](const std::string& path) {
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string(".");
    return path.substr(0, cut == 2 && path[1] == ':' ? 3 : cut);
  };
  OpenedDirectory from(dos::OpenDirectory(parentOf(fromText)));
  std::string fromHost = dos::HostNameOf(fromText);
  if (from.get() < 0 || fromHost.empty()) {
    ReportFailure(dos::LastError(), "couldn't open for reading: ", source);
    return -1;
  }
  OpenedDirectory to(dos::OpenDirectory(parentOf(toText)));
  std::string toHost = dos::HostNameOf(toText);
  if (to.get() < 0 || toHost.empty()) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", destination);
    return -1;
  }
  return CopyFileAt(from.get(), fromHost, source, to.get(), toHost, destination);
}
