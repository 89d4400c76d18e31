// Subtree digests: one fingerprint of everything below a directory, on disk or inside an
// archive, as the file list would show it level by level.
//
// A directory's record holds the digest of its own entries as a listing shows them (8.3
// names, and for files the stamp, size and attributes; the file mask applied) and the list
// of its subdirectories; the digest of a subtree combines a directory's own digest with the
// subtree digests of its subdirectories, so two trees have equal digests exactly when walking
// them level by level shows the same entries everywhere. Directory stamps take no part (a
// directory whose own stamp differs but whose content is the same is the same below), and a
// link to a directory is compared as an entry, never followed. An unreadable directory's
// digest equals no other.
//
// Records are kept in a memo keyed by the directory's host identity (device, inode; for a
// level inside an archive, its path and the archive file's stamp) and the mask, and stay valid
// while the directory's modification time is unchanged and no write of the program touched
// it (ForgetSubtreesUnder). A fresh reading (SubtreeReading) reads everything again and
// enters its records only when it completed; KnownSubtreeDigest answers from the memo and
// reads again only the directories that changed, so marks are renewed after a write at the
// cost of the changed directories alone.
//
//   SubtreeReading reading("*.*", 0);
//   digest::Digest a, b;
//   if (reading.Read(left, a) && reading.Read(right, b)) reading.Commit();
//   std::optional<digest::Digest> again = KnownSubtreeDigest(left, "*.*", 0);
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/digest/digest.h"

class PathName;

// One fresh reading of subtrees; nothing enters the memo until Commit.
class SubtreeReading {
 public:
  // mask: the file mask of the view; toMinute: the version order to the minute (an archive
  // beside other paths): seconds and the archive bit take no part.
  SubtreeReading(const char* mask, int toMinute);
  ~SubtreeReading();
  SubtreeReading(const SubtreeReading&) = delete;
  SubtreeReading& operator=(const SubtreeReading&) = delete;

  // Reads the subtree below the directory (borrowed) and gives its digest; false when the
  // current work was abandoned (Esc). Entries read count as steps of the current work.
  bool Read(PathName* directory, digest::Digest& out);
  // Puts every record read into the memo.
  void Commit();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The digest of the subtree below the directory (borrowed) from the memo, reading again what
// changed since; nothing when the directory was never read, or the reading was abandoned.
std::optional<digest::Digest> KnownSubtreeDigest(PathName* directory, const char* mask, int toMinute);
// Whether any record is kept (so a view with none to show costs nothing).
bool AnySubtreeKnown();
// Whether a directory of this 8.3 name was ever read: false means its digest cannot be known,
// at no cost (a view of many directories asks for each).
bool MayKnowSubtreeOf(const char* name);
// Marks the records of the disk directory the DOS path names, and of all below it, as to be
// read again.
void ForgetSubtreesUnder(const char* dosPath);
// Drops every record (tests, and the end of the program).
void ForgetAllSubtrees();
