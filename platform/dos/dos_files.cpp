// File handles on host file descriptors.
//
// Opening checks the kind of the entry before and after the open (the open itself is
// non-blocking), so a FIFO or device is never read and a swapped-in one is refused.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/names83/names83.h"

namespace dos {

int detail::FinishOpen(int fd, FileStamp* stamp) {
  // A FIFO swapped in after the look was opened without blocking and is refused here;
  // O_NONBLOCK changes nothing for the regular file that is kept, so it stays set.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return FailWith(kAccessDenied);
  }
  if (stamp != nullptr) FillStamp(st, *stamp);
  return fd;
}

namespace {

int MissingError(const detail::Resolved& r) { return r.parentExists ? kFileNotFound : kPathNotFound; }

}  // namespace

int Open(std::string_view path) {
  detail::Resolved r;
  if (!detail::Resolve(path, r)) return -1;
  if (!r.exists) return FailWith(MissingError(r));
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode)) return FailWith(kAccessDenied);
  int fd = open(r.host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  return detail::FinishOpen(fd, nullptr);
}

int Create(std::string_view path) {
  detail::Resolved r;
  if (!detail::Resolve(path, r)) return -1;
  if (!r.parentExists || r.isRoot || r.host.empty()) return FailWith(kPathNotFound);
  if (r.exists) {
    struct stat st;
    if (stat(r.host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return FailWith(kAccessDenied);
  } else if (!names83::IsValid83(r.lastHostName)) {
    return FailWith(kPathNotFound);
  }
  int fd = open(r.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(errno);
  detail::ForgetAliasTable(r.parentHost);
  return detail::FinishOpen(fd, nullptr);
}

namespace {

// The faults of the tests (set only in test builds): bytes left before reads or writes fail
// (-1: no fault), and the error of the next close of a written handle (0: none). Volatile: a
// signal handler of a test may clear a stalled read's fault.
volatile std::int64_t readFaultLeft = -1;
volatile int readFaultErrno = 0;
std::int64_t writeFaultLeft = -1;
int writeFaultErrno = 0;
int closeFaultErrno = 0;
int lastWritten = -1;  // the handle Write or CopyRange wrote to last

// A write of `count` bytes as a test's write fault lets it through: the count allowed (0 when
// the write is to fail now).
std::size_t WriteAllowed(std::size_t count) {
  if (writeFaultLeft < 0) return count;
  return static_cast<std::int64_t>(count) > writeFaultLeft ? static_cast<std::size_t>(writeFaultLeft) : count;
}

void Wrote(int handle, std::int64_t n) {
  lastWritten = handle;
  if (writeFaultLeft > 0) writeFaultLeft -= n;
}

}  // namespace

#ifdef TEV_TEST_SEAMS
void SetReadFault(std::int64_t bytes, int hostErrno) {
  readFaultLeft = bytes;
  readFaultErrno = hostErrno;
}

void SetWriteFault(std::int64_t bytes, int hostErrno) {
  writeFaultLeft = bytes;
  writeFaultErrno = hostErrno;
}

void SetCloseFault(int hostErrno) { closeFaultErrno = hostErrno; }
#endif

namespace {

// A positioned read when `at` is 0 or more, else a read at the handle's position; a test's
// read fault applies to both.
std::int64_t ReadFrom(int handle, void* buffer, std::size_t count, std::int64_t at) {
  // A disk that stalls: only a signal ends the wait (its handler may clear the fault).
  while (readFaultLeft == 0 && readFaultErrno == 0) pause();
  if (readFaultLeft >= 0) {
    if (readFaultLeft == 0) return Fail(readFaultErrno);
    if (static_cast<std::int64_t>(count) > readFaultLeft) count = static_cast<std::size_t>(readFaultLeft);
  }
  for (;;) {
    ssize_t n = at >= 0 ? pread(handle, buffer, count, off_t(at)) : read(handle, buffer, count);
    if (n >= 0) {
      if (readFaultLeft > 0) readFaultLeft = readFaultLeft - n;
      return n;
    }
    if (errno != EINTR) return Fail(errno);
  }
}

}  // namespace

std::int64_t Read(int handle, void* buffer, std::size_t count) {
  return ReadFrom(handle, buffer, count, -1);
}

std::int64_t ReadAt(int handle, void* buffer, std::size_t count, std::int64_t at) {
  if (at < 0) return Fail(EINVAL);
  return ReadFrom(handle, buffer, count, at);
}

std::int64_t CopyRange(int from, int to, std::size_t count) {
  // A test's read or write fault is a fault of Read or Write: the buffer path shows it.
  if (readFaultLeft >= 0 || writeFaultLeft >= 0) return -2;
  for (;;) {
    ssize_t n = copy_file_range(from, nullptr, to, nullptr, count, 0);
    if (n > 0) Wrote(to, n);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) return -2;
    return Fail(errno);
  }
}

std::int64_t Write(int handle, const void* buffer, std::size_t count) {
  const char* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    std::size_t allowed = WriteAllowed(count - done);
    if (allowed == 0) return Fail(writeFaultErrno);
    ssize_t n = write(handle, p + done, allowed);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) return Fail(ENOSPC);
    Wrote(handle, n);
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(count);
}

int Close(int handle) {
  bool written = handle == lastWritten;
  if (written) lastWritten = -1;
  int r = close(handle);
  if (written && closeFaultErrno != 0) {
    int e = closeFaultErrno;
    closeFaultErrno = 0;
    return Fail(e);
  }
  if (r != 0 && errno != EINTR) return Fail(errno);
  return 0;
}

int NextDataExtent(int handle, std::int64_t at, std::int64_t& start, std::int64_t& end) {
  off_t data = lseek(handle, off_t(at), SEEK_DATA);
  if (data < 0) {
    if (errno == ENXIO) return 0;  // nothing but a hole from `at` to the end
    if (errno != EINVAL && errno != EOPNOTSUPP) return Fail(errno);
    // No word of holes here: the rest of the file is data.
    struct stat st;
    if (fstat(handle, &st) != 0) return Fail(errno);
    if (st.st_size <= at) return 0;
    start = at;
    end = st.st_size;
    return 1;
  }
  off_t hole = lseek(handle, data, SEEK_HOLE);
  if (hole < 0) {
    if (errno == ENXIO) return 0;  // cut meanwhile
    return Fail(errno);
  }
  start = data;
  end = hole;
  return 1;
}

int SetFileSize(int handle, std::int64_t size) {
  for (;;) {
    if (ftruncate(handle, off_t(size)) == 0) return 0;
    if (errno != EINTR) return Fail(errno);
  }
}

std::int64_t Seek(int handle, std::int64_t offset, int origin) {
  int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
  off_t pos = lseek(handle, offset, whence);
  if (pos < 0) return Fail(errno);
  return pos;
}

std::int64_t Tell(int handle) { return Seek(handle, 0, kSeekCurrent); }

int Dup(int handle) {
  int fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Fail(errno);
  return fd;
}

void RaiseHandleLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int Dup2(int handle, int target) {
  if (handle == target) {
    // dup2 onto itself keeps close-on-exec; the target must reach children.
    int flags = fcntl(handle, F_GETFD);
    if (flags < 0) return Fail(errno);
    fcntl(handle, F_SETFD, flags & ~FD_CLOEXEC);
    return target;
  }
  if (dup2(handle, target) < 0) return Fail(errno);
  return target;
}

int GetFileTime(int handle, std::uint16_t& time, std::uint16_t& date) {
  struct stat st;
  if (fstat(handle, &st) != 0) return Fail(errno);
  DosStampFromTime(st.st_mtime, time, date);
  return 0;
}

int SetFileTime(int handle, std::uint16_t time, std::uint16_t date) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = TimeFromDosStamp(time, date);
  times[1].tv_nsec = 0;
  if (futimens(handle, times) != 0) return Fail(errno);
  return 0;
}

int CopyFileTime(int from, int to) {
  struct stat st;
  if (fstat(from, &st) != 0) return Fail(errno);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(to, times) != 0) return Fail(errno);
  return 0;
}

}  // namespace dos
