// Digests: fixed-size fingerprints of bytes, for telling trees and files apart quickly.
//
// Two uses: a listing's fingerprint (names, stamps and sizes of a directory) and a file's
// content fingerprint (its bytes as they are read), each fed piece by piece into a
// DigestStream. It is Debian's libxxhash (XXH3, 128 bits), so two different inputs giving one
// digest is not a case the program has to handle. A file's identity on the host
// (FileIdentityOfHandle: device, inode, size, modification time) tells whether a digest
// computed earlier still describes it.
//
//   digest::DigestStream s;
//   s.Add(name.data(), name.size());
//   digest::Digest d = s.Value();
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

// Tells the host that the open file will be read once from start to end (read-ahead).
void WillReadSequentially(int handle);

}  // namespace digest
