// The scan window: stretches of a file read with one positioned read each.
#include "files/scan_window.h"

#include <algorithm>

#include "files/error_report.h"
#include "files/open_file.h"
#include "platform/dos/dos.h"

bool ScanWindow::Holds(const OpenFile* file, int64_t offset) const {
  return file != nullptr && serial_ == file->serial && offset >= start_ && offset < end_;
}

bool ScanWindow::Cover(OpenFile* file, int64_t offset, int64_t limit, int direction, bool* failed,
                       bool* cutShort) {
  if (Holds(file, offset)) return true;
  if (file == nullptr || offset < 0 || offset >= limit) return false;
  // A stretch that follows the last one goes on growing; any other starts small again.
  const bool follows = serial_ == file->serial && (direction > 0 ? offset == end_ : offset + 1 == start_);
  size_ = follows ? std::min(size_ * 2, kLargestSize) : kFirstSize;
  int64_t from, to;
  if (direction > 0) {
    from = offset;
    to = std::min(limit, offset + size_);
  } else {
    to = offset + 1;
    from = std::max<int64_t>(0, to - size_);
  }
  if (int64_t(bytes_.size()) < to - from) bytes_.resize(std::size_t(to - from));
  serial_ = 0;
  int64_t got = 0;
  while (from + got < to) {
    const int64_t n = dos::ReadAt(file->handle, bytes_.data() + got, std::size_t(to - from - got), from + got);
    if (n < 0) {
      MReportErrorI("read()", dos::LastError());
      *failed = true;
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  serial_ = file->serial;
  start_ = from;
  end_ = from + got;
  if (got < to - from) *cutShort = true;  // the file is shorter than it was
  return Holds(file, offset);
}
