// Digests of many files at once: several files in flight, each read in large sequential reads,
// each failure kept with its file.
//
// Reading thousands of small files one after another waits on each open, read and close in
// turn; here a few worker threads take the files in the order given and read them at the same
// time, so the host's file system and the disk work on several at once. The caller's thread
// only waits, and is called back now and then (the progress, and the chance to stop: Esc).
//
// A file that still has the identity the caller knew (`known`) is not read at all. A file is
// looked at before it is opened, so that nothing but a regular file is ever opened (a FIFO or a
// device could hang or answer with other bytes each time), and again after its last byte: a
// file that changed meanwhile (size, modification or change time, or another number of bytes
// than its size) gets kChangedWhileRead, never a digest of bytes that mixed two states.
//
//   std::vector<digest::FileToDigest> files = {{"/srv/a/x.bin"}, {"/srv/b/x.bin"}};
//   std::vector<digest::FileDigest> results;
//   if (!digest::DigestFiles(files, results, [](std::int64_t bytes, std::size_t done) { return !EscPressed(); }))
//     ...stopped: results of files not finished have `finished` false
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/digest/digest.h"

namespace digest {

struct FileToDigest {
  std::string hostPath;
  std::optional<FileIdentity> known;  // when the file still has it, it is not read
};

// The host errno value of a file that changed while it was read (no host error has that meaning).
constexpr int kChangedWhileRead = -1;

struct FileDigest {
  bool finished = false;   // false: the work stopped before this file was done
  int error = 0;           // 0, a host errno value, or kChangedWhileRead
  bool unchanged = false;  // it had the known identity: not read, `bytes` not set
  FileIdentity identity;   // as the file was when its reading began (set unless error)
  Digest bytes;
};

// Bytes read so far and files done so far; false stops the work.
using DigestProgress = std::function<bool(std::int64_t bytesRead, std::size_t filesDone)>;

// Digests the files; `results` gets one entry per file, in the order of `files`. The progress
// is called on the calling thread about every 20 ms. True when every file was done (each with
// its digest or its failure), false when the progress stopped the work.
bool DigestFiles(const std::vector<FileToDigest>& files, std::vector<FileDigest>& results,
                 const DigestProgress& progress);

// The identity of the file a host path names now (links followed): 0, or a host errno value
// when it cannot be looked at. Not a regular file: EACCES.
int IdentityOfPath(const std::string& hostPath, FileIdentity& identity);

// What a host path names now, looked at several paths at once (a level's worth of marks to
// check): one entry per path, in their order; `error` 0, a host errno value, or EACCES for
// what is not a regular file.
struct PathIdentity {
  int error = 0;
  FileIdentity identity;
};
void IdentitiesOfPaths(const std::vector<std::string>& hostPaths, std::vector<PathIdentity>& out);

#ifdef TEV_TEST_SEAMS
// For tests: a function called by the worker after each read of a file whose host path ends
// with `suffix` (the bytes read so far given), so a test can change the file in the middle of
// its reading; a read of such a file fails with `hostErrno` once `failAfter` bytes were read
// (-1: never). An empty suffix clears the seam.
void SetDigestReadSeam(const std::string& suffix, std::function<void(std::int64_t bytesRead)> afterRead,
                       std::int64_t failAfter = -1, int hostErrno = 0);
#endif

}  // namespace digest
