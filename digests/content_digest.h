// Content digests: the digest of the bytes of one copy of a file, on disk or inside an
// archive, kept while the file is unchanged.
//
// A copy on disk is read to its end through the DOS layer; a member of an archive is read
// through its extracted copy (ArchiveFile). Digests are memoised by what the host says of the
// file (device, inode, size, modification time), for a member by that of the archive file
// on disk and the member's path, so a second look at an unchanged file reads nothing. Long
// reads show their progress in bytes and Esc stops them (interaction/long_work.h).
//
//   Ref<PathName> copy(ChildOrParent(directory, "BIG.BIN", "DATA"));
//   digest::Digest d;
//   bool stopped = false;
//   if (DigestOfCopy(copy.get(), d, stopped)) ...
//   std::optional<digest::Digest> again = KnownDigestOfCopy(copy.get());
#pragma once
#include <optional>

#include "platform/digest/digest.h"

class PathName;

// The digest of the copy's bytes (borrowed path). False when it could not be read (said to
// the user) or the reading was stopped (then `stopped` is set).
bool DigestOfCopy(PathName* copy, digest::Digest& out, bool& stopped);
// The digest from the memo when the copy is unchanged since it was read; nothing else.
std::optional<digest::Digest> KnownDigestOfCopy(PathName* copy);
// Whether any digest is kept (a view with none to show costs nothing).
bool AnyContentKnown();
// Whether a copy of this 8.3 name was ever read: false means no digest of it can be known, at
// no cost (a view of many names asks for each).
bool MayKnowContentOf(const char* name);
// Drops every digest (tests, benchmarks).
void ForgetAllContents();
