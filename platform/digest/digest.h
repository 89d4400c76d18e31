// Digests: fixed-size fingerprints of bytes, for telling trees and files apart quickly.
//
// Two uses: a listing's fingerprint (names, stamps and sizes of a directory, fed piece by piece
// into a DigestStream), and a file's content fingerprint (ContentDigestOfHandle reads the open
// file to its end). Both are Debian's libxxhash (XXH3, 128 bits), so two different inputs
// giving one digest is not a case the program has to handle. A file's identity on the host
// (FileIdentityOfHandle: device, inode, size, modification time) tells whether a digest
// computed earlier still describes it.
//
//   digest::DigestStream s;
//   s.Add(name.data(), name.size());
//   digest::Digest d = s.Value();
//   digest::Digest bytes;
//   if (digest::ContentDigestOfHandle(handle, bytes, Report, &state) == 0) ...
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace digest {

struct Digest {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const Digest&) const = default;
};

// Bytes in, one digest out; Add as often as needed.
class DigestStream {
 public:
  DigestStream();
  ~DigestStream();
  DigestStream(const DigestStream&) = delete;
  DigestStream& operator=(const DigestStream&) = delete;

  void Add(const void* bytes, std::size_t count);
  void AddDigest(const Digest& d) { Add(&d, sizeof d); }
  template <typename T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  Digest Value() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// What a regular file is on the host, for telling whether it changed: same device and
// inode, same size, same modification time to the nanosecond.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file (or directory); 0, or -1 when it cannot be looked at.
int FileIdentityOfHandle(int handle, FileIdentity& identity);

// Told the bytes read so far now and then; false stops the reading.
using ReadProgress = bool (*)(std::uint64_t done, std::uint64_t total, void* context);

// The digest of the open file's bytes from its current position to its end. 0; -1 when a
// read failed (errno kept) or the progress asked to stop (then `stopped` is set).
int ContentDigestOfHandle(int handle, Digest& out, ReadProgress progress, void* context, bool* stopped);

}  // namespace digest
