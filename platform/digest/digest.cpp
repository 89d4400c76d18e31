// Digests through libxxhash (XXH3, 128 bits), and the host identity of open files.
#include "platform/digest/digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <vector>

namespace digest {

struct DigestStream::State {
  XXH3_state_t* xxh = XXH3_createState();
  ~State() { XXH3_freeState(xxh); }
};

DigestStream::DigestStream() : state_(std::make_unique<State>()) { XXH3_128bits_reset(state_->xxh); }

DigestStream::~DigestStream() = default;

void DigestStream::Add(const void* bytes, std::size_t count) { XXH3_128bits_update(state_->xxh, bytes, count); }

Digest DigestStream::Value() const {
  XXH128_hash_t h = XXH3_128bits_digest(state_->xxh);
  return Digest{h.low64, h.high64};
}

int FileIdentityOfHandle(int handle, FileIdentity& identity) {
  struct stat st;
  if (fstat(handle, &st) != 0) return -1;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::uint64_t>(st.st_size);
  identity.modifiedSeconds = st.st_mtim.tv_sec;
  identity.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return 0;
}

int ContentDigestOfHandle(int handle, Digest& out, ReadProgress progress, void* context, bool* stopped) {
  if (stopped != nullptr) *stopped = false;
  struct stat st;
  std::uint64_t total = fstat(handle, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Large reads keep the system calls few; the buffer stays in the cache between files.
  constexpr std::size_t kChunk = 1 << 20;
  static thread_local std::vector<unsigned char> buffer(kChunk);
  XXH3_state_t* state = XXH3_createState();
  XXH3_128bits_reset(state);
  std::uint64_t done = 0;
  // Progress is told every 64 MiB, so a small file costs no call at all.
  constexpr std::uint64_t kReportEvery = std::uint64_t(64) << 20;
  std::uint64_t nextReport = kReportEvery;
  for (;;) {
    ssize_t n = read(handle, buffer.data(), kChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      XXH3_freeState(state);
      errno = saved;
      return -1;
    }
    if (n == 0) break;
    XXH3_128bits_update(state, buffer.data(), static_cast<std::size_t>(n));
    done += static_cast<std::uint64_t>(n);
    if (progress != nullptr && done >= nextReport) {
      nextReport = done + kReportEvery;
      if (!progress(done, total, context)) {
        XXH3_freeState(state);
        if (stopped != nullptr) *stopped = true;
        return -1;
      }
    }
  }
  XXH128_hash_t h = XXH3_128bits_digest(state);
  XXH3_freeState(state);
  out = Digest{h.low64, h.high64};
  return 0;
}

}  // namespace digest
