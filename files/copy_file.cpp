// The byte copy of one file, keeping the source's time stamp and permissions, written beside
// the destination and put in its place only when complete. The host copies the bytes itself
// where it can (dos::CopyRange); otherwise they go through one buffer.
//
// The old destination is never opened for writing: the copy goes to a temporary hidden file
// in the destination's directory, which replaces the destination in one rename once every
// byte and the stamp are written. A read error, a full disk, a file-size limit or a signal
// removes the temporary file and leaves the old destination byte for byte as it was.
#include <cstdint>
#include <string>

#include "files/copy_buffer.h"
#include "files/copy_tree.h"
#include "files/error_report.h"
#include "files/opened_directory.h"
#include "panes/message_box.h"
#include "panes/work_progress.h"
#include "platform/dos/dos.h"

int CopyFileAt(int fromDirectory, const std::string& fromHost, const char* source, int toDirectory,
               const std::string& toHost, const char* destination, bool mayExist) {
  dos::FileStamp stamp;
  int in = dos::OpenEntry(fromDirectory, fromHost, &stamp);
  if (in < 0) {
    ReportFailure(dos::LastError(), "couldn't open for reading: ", source);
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
    ReportFailure(dos::kAccessDenied, "CopyFileI: couldn't open for writing: ", destination);
    dos::Close(in);
    return -1;
  }
  std::string temp;
  int out = dos::CreateTemporaryFile(toDirectory, stamp.mode, temp);
  if (out < 0) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", destination);
    dos::Close(in);
    return -1;
  }
  std::size_t size = 0;
  char* buffer = AllocCopyBuffer(&size);
  bool failed = buffer == nullptr;
  if (failed) ShowMessage("CopyFileI: couldn't allocate buffer");
  // The host copies the bytes itself where it can, a buffer's worth at a time so that Esc
  // is still looked at; the buffer copies the rest (or everything, where it cannot).
  bool atEnd = false;
  bool inHost = true;
  while (!failed && !atEnd && inHost) {
    std::int64_t got = dos::CopyRange(in, out, size * 16);
    if (got == -2) {
      inHost = false;
    } else if (got < 0) {
      int error = dos::LastError();
      bool writing = error == dos::kNoSpace || error == dos::kFileTooLarge || error == dos::kQuotaExceeded;
      ReportFailure(error, writing ? "CopyFileI: write error" : "CopyFileI: read error");
      failed = true;
    } else if (got == 0) {
      atEnd = true;
    } else if (!StepCurrentWork(0)) {
      failed = true;  // abandoned with Esc in the middle of a big file
    }
  }
  while (!failed && !atEnd) {
    std::int64_t got = dos::Read(in, buffer, size);
    if (got < 0) {
      ReportFailure(dos::LastError(), "CopyFileI: read error");
      failed = true;
    } else if (got == 0) {
      atEnd = true;
    } else if (dos::Write(out, buffer, std::size_t(got)) != got) {
      ReportFailure(dos::LastError(), "CopyFileI: write error");
      failed = true;
    } else if (!StepCurrentWork(0)) {
      failed = true;
    }
  }
  // The source's exact times, as they were when it was opened.
  if (!failed && dos::SetFileStamp(out, stamp) != 0) {
    ReportFailure(dos::LastError(), "CopyFileI: write error");
    failed = true;
  }
  if (buffer != nullptr) FreeCopyBuffer(buffer);
  // Closing can be where a full disk shows (delayed allocation): it is a write error too.
  if (dos::Close(out) != 0 && !failed) {
    ReportFailure(dos::LastError(), "CopyFileI: write error");
    failed = true;
  }
  dos::Close(in);
  if (!failed && dos::CommitTemporary(toDirectory, temp, toHost) != 0) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", destination);
    failed = true;
  }
  if (failed) {
    dos::DiscardTemporary(toDirectory, temp);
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
