// Digests of many files at once, on a few worker threads.
#include "platform/digest/file_digests.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace digest {

namespace {

// Reads of 1 MiB: few calls for a big file, one for a small one.
constexpr std::size_t kChunk = std::size_t(1) << 20;
// Files in flight: enough to keep a disk's queue and the host's caches busy.
constexpr unsigned kMostWorkers = 8;

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.modifiedSeconds = st.st_mtim.tv_sec;
  id.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return id;
}

bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

#ifdef TEV_TEST_SEAMS
struct ReadSeam {
  std::mutex lock;
  std::string suffix;
  std::function<void(std::int64_t)> afterRead;
  std::int64_t failAfter = -1;
  int hostErrno = 0;
};
ReadSeam& Seam() {
  static ReadSeam seam;
  return seam;
}
bool SeamApplies(const std::string& path, std::function<void(std::int64_t)>& afterRead, std::int64_t& failAfter,
                 int& hostErrno) {
  ReadSeam& seam = Seam();
  std::lock_guard<std::mutex> hold(seam.lock);
  if (seam.suffix.empty() || path.size() < seam.suffix.size() ||
      path.compare(path.size() - seam.suffix.size(), seam.suffix.size(), seam.suffix) != 0)
    return false;
  afterRead = seam.afterRead;
  failAfter = seam.failAfter;
  hostErrno = seam.hostErrno;
  return true;
}
#endif

// What the workers share.
struct Batch {
  Batch(const std::vector<FileToDigest>& f, std::vector<FileDigest>& r) : files(f), results(r) {}
  const std::vector<FileToDigest>& files;
  std::vector<FileDigest>& results;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<std::int64_t> bytesRead{0};
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable allDone;
};

// One read of the file; -1 with errno set on failure (EINTR taken care of).
ssize_t ReadSome(int fd, unsigned char* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = read(fd, buffer, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Reads the open file (whose state at the start is `start`) into `out`; 0, a host errno
// value, kChangedWhileRead, or EINTR when the batch was stopped.
int ReadFile(Batch& batch, int fd, const struct stat& start, const std::string& path, std::vector<unsigned char>& buffer,
             XXH3_state_t* state, Digest& out) {
  const std::int64_t size = start.st_size;
  std::function<void(std::int64_t)> afterRead;
  std::int64_t failAfter = -1;
  int seamErrno = 0;
#ifdef TEV_TEST_SEAMS
  SeamApplies(path, afterRead, failAfter, seamErrno);
#else
  (void)path;
#endif
  if (size > std::int64_t(kChunk)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::int64_t total = 0;
  bool streaming = false;
  // The file is read up to the size it had at the start; the look afterwards tells whether
  // it grew, shrank or was written meanwhile.
  while (total < size) {
    if (batch.stop.load(std::memory_order_relaxed)) return EINTR;
    if (failAfter >= 0 && total >= failAfter) return seamErrno;
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size - total, std::int64_t(kChunk)));
    if (failAfter >= 0) want = static_cast<std::size_t>(std::min<std::int64_t>(std::int64_t(want), std::max<std::int64_t>(failAfter - total, 1)));
    ssize_t n = ReadSome(fd, buffer.data(), want);
    if (n < 0) return errno;
    if (n == 0) return kChangedWhileRead;  // shrank
    if (total == 0 && n == size) {
      // The whole file in one read: one call of the digest.
      XXH128_hash_t h = XXH3_128bits(buffer.data(), static_cast<std::size_t>(n));
      out = Digest{h.low64, h.high64};
    } else {
      if (!streaming) {
        XXH3_128bits_reset(state);
        streaming = true;
      }
      XXH3_128bits_update(state, buffer.data(), static_cast<std::size_t>(n));
    }
    total += n;
    batch.bytesRead.fetch_add(n, std::memory_order_relaxed);
    if (afterRead) afterRead(total);
  }
  if (streaming) {
    XXH128_hash_t h = XXH3_128bits_digest(state);
    out = Digest{h.low64, h.high64};
  } else if (size == 0) {
    XXH128_hash_t h = XXH3_128bits(nullptr, 0);
    out = Digest{h.low64, h.high64};
  }
  struct stat end;
  if (fstat(fd, &end) != 0) return errno;
  return SameState(start, end) ? 0 : kChangedWhileRead;
}

void DigestOne(Batch& batch, std::size_t i, std::vector<unsigned char>& buffer, XXH3_state_t* state) {
  const FileToDigest& file = batch.files[i];
  FileDigest& result = batch.results[i];
  struct stat st;
  if (stat(file.hostPath.c_str(), &st) != 0) {
    result.error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    result.error = EACCES;  // never opened: a FIFO or device could hang
  } else if (file.known && *file.known == IdentityOf(st)) {
    result.identity = IdentityOf(st);
    result.unchanged = true;
  } else {
    int fd = open(file.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened;
    if (fd < 0) {
      result.error = errno;
    } else if (fstat(fd, &opened) != 0) {
      result.error = errno;
    } else if (!S_ISREG(opened.st_mode)) {
      result.error = EACCES;  // swapped for something else since the look
    } else {
      result.identity = IdentityOf(opened);
      result.error = ReadFile(batch, fd, opened, file.hostPath, buffer, state, result.bytes);
    }
    if (fd >= 0) close(fd);
    if (result.error == EINTR && batch.stop.load()) return;  // not finished
  }
  result.finished = true;
}

// Signals from outside (a resize, a hang-up, SIGTERM) go to the program's own thread, whose
// handlers and event loop expect them; a worker only reads.
void LeaveSignalsToTheProgram() {
  sigset_t outside;
  sigfillset(&outside);
  for (int kept : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&outside, kept);
  pthread_sigmask(SIG_BLOCK, &outside, nullptr);
}

void Work(Batch& batch) {
  LeaveSignalsToTheProgram();
  std::vector<unsigned char> buffer(kChunk);
  XXH3_state_t* state = XXH3_createState();
  for (;;) {
    if (batch.stop.load(std::memory_order_relaxed)) break;
    std::size_t i = batch.next.fetch_add(1);
    if (i >= batch.files.size()) break;
    DigestOne(batch, i, buffer, state);
    if (batch.done.fetch_add(1) + 1 == batch.files.size()) {
      std::lock_guard<std::mutex> hold(batch.lock);
      batch.allDone.notify_all();
    }
  }
  XXH3_freeState(state);
}

}  // namespace

bool DigestFiles(const std::vector<FileToDigest>& files, std::vector<FileDigest>& results,
                 const DigestProgress& progress) {
  results.assign(files.size(), FileDigest{});
  if (files.empty()) return true;
  Batch batch(files, results);
  const unsigned workers =
      static_cast<unsigned>(std::min<std::size_t>(files.size(), std::max(2u, std::min(kMostWorkers, std::thread::hardware_concurrency()))));
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (unsigned k = 0; k < workers; ++k) threads.emplace_back(Work, std::ref(batch));
  bool stopped = false;
  {
    std::unique_lock<std::mutex> hold(batch.lock);
    while (batch.done.load() < files.size()) {
      batch.allDone.wait_for(hold, std::chrono::milliseconds(20));
      if (batch.done.load() >= files.size()) break;
      hold.unlock();
      const bool goOn = !progress || progress(batch.bytesRead.load(), batch.done.load());
      hold.lock();
      if (!goOn) {
        stopped = true;
        batch.stop = true;
        break;
      }
    }
  }
  for (std::thread& t : threads) t.join();
  return !stopped;
}

void IdentitiesOfPaths(const std::vector<std::string>& hostPaths, std::vector<PathIdentity>& out) {
  out.assign(hostPaths.size(), PathIdentity{});
  // A few hundred looks are quicker than starting a thread.
  constexpr std::size_t kPerWorker = 512, kTake = 64;
  const std::size_t workers = std::min<std::size_t>(
      {std::size_t(kMostWorkers), std::max(1u, std::thread::hardware_concurrency()), hostPaths.size() / kPerWorker + 1});
  std::atomic<std::size_t> next{0};
  auto look = [&] {
    for (;;) {
      const std::size_t from = next.fetch_add(kTake);
      if (from >= hostPaths.size()) return;
      for (std::size_t i = from; i < std::min(from + kTake, hostPaths.size()); ++i)
        out[i].error = IdentityOfPath(hostPaths[i], out[i].identity);
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < workers; ++k) threads.emplace_back([&] {
      LeaveSignalsToTheProgram();
      look();
    });
  look();
  for (std::thread& t : threads) t.join();
}

int IdentityOfPath(const std::string& hostPath, FileIdentity& identity) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  identity = IdentityOf(st);
  return 0;
}

#ifdef TEV_TEST_SEAMS
void SetDigestReadSeam(const std::string& suffix, std::function<void(std::int64_t)> afterRead, std::int64_t failAfter,
                       int hostErrno) {
  ReadSeam& seam = Seam();
  std::lock_guard<std::mutex> hold(seam.lock);
  seam.suffix = suffix;
  seam.afterRead = std::move(afterRead);
  seam.failAfter = failAfter;
  seam.hostErrno = hostErrno;
}
#endif

}  // namespace digest
