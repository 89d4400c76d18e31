// CopyFileI: the byte copy of one file through one buffer, keeping the source's time stamp.
//
// The order of the steps is what keeps data safe: the old destination is deleted only once
// the source is open, so an unreadable source leaves it in place; a copy broken by a read or
// write error (a full disk) is deleted rather than left looking complete.
#include <cstdint>

#include "files/copy_buffer.h"
#include "files/copy_tree.h"
#include "files/error_report.h"
#include "platform/dos/dos.h"
#include "tools/message_box.h"

int CopyFileI(const char* source, const char* destination) {
  int in = dos::Open(source);
  if (in < 0) {
    ReportFailure(dos::LastError(), "couldn't open for reading: ", source);
    return -1;
  }
  dos::Delete(destination);  // a missing destination is no error
  int out = dos::Create(destination);
  if (out < 0) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", destination);
    dos::Close(in);
    return -1;
  }
  std::size_t size = 0;
  char* buffer = AllocCopyBuffer(&size);
  if (buffer == nullptr) {
    ShowMessage("CopyFileI: couldn't allocate buffer");
    dos::Close(out);
    dos::Close(in);
    return -1;
  }
  bool failed = false;
  for (;;) {
    std::int64_t got = dos::Read(in, buffer, size);
    if (got < 0) {
      ReportFailure(dos::LastError(), "CopyFileI: read error");
      failed = true;
      break;
    }
    if (got == 0) {
      dos::CopyFileTime(in, out);
      break;
    }
    if (dos::Write(out, buffer, std::size_t(got)) != got) {
      ReportFailure(dos::LastError(), "CopyFileI: write error");
      failed = true;
      break;
    }
  }
  FreeCopyBuffer(buffer);
  // Closing can be where a full disk shows (delayed allocation): it is a write error too.
  if (dos::Close(out) != 0 && !failed) {
    ReportFailure(dos::LastError(), "CopyFileI: write error");
    failed = true;
  }
  dos::Close(in);
  if (failed) {
    dos::Delete(destination);
    return -1;
  }
  return 0;
}
