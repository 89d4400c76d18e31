// Content digests: the digests of the bytes of the copies of a file, on disk or inside an
// archive, kept while the files are unchanged.
//
// A copy is a row's file in one of the shown trees (ContentCopy: the tree's directory and the
// row). DigestCopies reads many copies at once: copies on disk go to worker threads in large
// sequential reads, several files in flight (platform/digest/file_digests.h), found by the
// row's host name in each tree, so no DOS path is resolved per file; a member of an archive is
// read through its extracted copy (ArchiveFile). Digests are kept by what the host says of
// the file (device, inode, size, modification time), for a member by that of the archive file
// on disk and the member's path, so a second look at an unchanged file reads nothing. Each
// failure is kept with its copy and nothing is asked on the way: the caller tells the user
// once, when the batch is done. Long reads show their progress in bytes and Esc stops them
// (interaction/long_work.h).
//
// A copy whose size no other copy of its row has need not be read: NoteApartBySize records
// that its bytes were told apart by the size the listing gave.
//
//   std::vector<ContentCopy> copies = {{treeA, entry, 4096}, {treeB, entry, 4096}};
//   std::vector<CopyOutcome> outcomes;
//   if (!DigestCopies(copies, "Comparing the bytes of\nD:\\A", outcomes)) ...stopped by Esc
//   for (const CopyOutcome& o : outcomes) if (o.kind == CopyOutcome::kFailed) ...o.where, o.error
//   std::optional<KnownContent> k = KnownContentOf(copies[0], 4096);   // for the row marks
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/digest/digest.h"

class NameEntry;
class PathName;
class Version;

// One copy of a row's file: the row's name in the tree `location` (both borrowed), and the
// size the listing gives it (-1: not known, a link).
struct ContentCopy {
  PathName* location = nullptr;
  const NameEntry* entry = nullptr;
  std::int64_t size = -1;
};

// Whether a version's copy in the tree `location` has bytes to compare: not a directory, not
// absent, and on disk a regular file or a link to one (the "system" entries of a disk are
// devices, FIFOs, sockets and links that lead nowhere; in an archive the bit is a DOS file's).
bool HasBytesToCompare(const Version* version, const PathName* location);

// What reading one copy came to.
struct CopyOutcome {
  enum Kind { kRead, kFailed, kNotDone };
  Kind kind = kNotDone;     // kNotDone: the reading was stopped before this copy
  digest::Digest bytes;     // when read
  int error = 0;            // when failed: the DOS error number, 0 when it changed while read
  std::string where;        // when failed: the copy as a failure names it (its DOS path)
};

// The text of a failure of one copy: the error's text, or that the file changed meanwhile.
std::string FailureText(const CopyOutcome& outcome);

// Digests the copies, several at once, using and renewing the kept digests. Each copy's
// outcome goes to `outcomes` (in the order of `copies`); nothing is reported to the user but
// the progress, under `what`. False when Esc stopped the reading.
bool DigestCopies(const std::vector<ContentCopy>& copies, const std::string& what, std::vector<CopyOutcome>& outcomes);

// Records that the copy (at the listing's size `size`) was compared and no other copy of its
// row had that size: its bytes are its own, known without reading them.
void NoteApartBySize(const ContentCopy& copy);

// What is known of a copy's bytes now: their digest while the copy is unchanged, or that they
// were told apart by a size the listing still gives. Nothing when neither holds.
struct KnownContent {
  bool apartBySize = false;
  digest::Digest bytes;  // when not apart by size
};
std::optional<KnownContent> KnownContentOf(const ContentCopy& copy);

// While one lives, the host directory of each tree is looked up once (a pass over the rows of
// one level); the lookups made inside it hold for that moment. Passes nest.
class ContentPass {
 public:
  ContentPass();
  ~ContentPass();
  ContentPass(const ContentPass&) = delete;
  ContentPass& operator=(const ContentPass&) = delete;
};

// The digest of one copy's bytes, by its path (borrowed), read at once. False when it could
// not be read (said to the user) or the reading was stopped (then `stopped` is set).
bool DigestOfCopy(PathName* copy, digest::Digest& out, bool& stopped);
// The digest from the memo when the copy is unchanged since it was read; nothing else.
std::optional<digest::Digest> KnownDigestOfCopy(PathName* copy);
// Whether any digest is kept (a view with none to show costs nothing).
bool AnyContentKnown();
// Whether a copy of this 8.3 name was ever compared: false means nothing of its content can
// be known, at no cost (a view of many names asks for each).
bool MayKnowContentOf(const char* name);
// Drops every digest (tests, benchmarks).
void ForgetAllContents();
