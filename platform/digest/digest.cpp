// Digests through libxxhash (XXH3, 128 bits), and the host identity of open files.
#include "platform/digest/digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>


namespace digest {

// Feeds bytes piece by piece into one heap-held XXH3 state per stream, and reads a file's identity
// with fstat on its open handle.
struct DigestStream::State {
  XXH3_state_t* xxh = XXH3_createState();
  ~State() { XXH3_freeState(xxh); }
};

// A newly created state holds no valid start values, so the reset must precede the first Add.
DigestStream::DigestStream() : state_(std::make_unique<State>()) { XXH3_128bits_reset(state_->xxh); }

DigestStream::~DigestStream() = default;

// Piece boundaries leave no trace: "ab" then "c" gives the digest of "abc".
void DigestStream::Add(const void* bytes, std::size_t count) { XXH3_128bits_update(state_->xxh, bytes, count); }

// Reading the digest leaves the state unchanged, so Add may continue afterwards.
Digest DigestStream::Value() const {
  XXH128_hash_t h = XXH3_128bits_digest(state_->xxh);
  return Digest{h.low64, h.high64};
}

int FileIdentityOfHandle(int handle, FileIdentity& identity) {
  struct stat st;
  // On failure identity keeps its old contents.
  if (fstat(handle, &st) != 0) return -1;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::uint64_t>(st.st_size);
  identity.modifiedSeconds = st.st_mtim.tv_sec;
  identity.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return 0;
}

// Length 0 means up to the end of the file; the result is dropped because this is only a hint.
void WillReadSequentially(int handle) { posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL); }

}  // namespace digest
