// Writing extracted members flat into the current directory.
//
// Each member lands under its last name only. Its bytes go first to a hidden scratch file in
// the same directory, which replaces the target by one rename only when all bytes were
// written and the time stamp set: a damaged archive or a full disk never leaves a half file
// and never destroys the file it would have replaced. A member longer than the disk's free
// room is refused before a byte is written; one that fills the disk on the way (it expands to
// more than it declared) stops with a message that says so. The target is found the DOS way: an
// existing entry whose DOS name is the member's alias is overwritten (a directory, or a file
// the user may not write, is refused); otherwise the file is made under the member's host
// name when that name would show as the member's alias among the directory's entries, else
// under the alias itself, so that every member lands under the name its listing gave it.
// Asked for stored names (the program's own extractions, DOSARC_STORED_NAMES set), a member
// lands under the last component of the name its listing's stored field gives instead, byte
// for byte, and an existing entry of exactly that name is what it replaces. A link member then
// lands as a link with its stored target, when that target stays inside the link's folder
// (relative, never climbing above it: so it points inside every tree the folder is copied
// into); any other link is refused, and so is every link in a flat extraction of DOS form.
//
// A member whose bytes run past the length its headers declare is stopped at the first byte
// beyond it, nothing kept: an archive that lies about a member's size never fills a disk.
#pragma once
#include <memory>

#include "archivers/archive_reader.h"

namespace dosarc {

// An output writing into the process's current directory; `storedNames`: members land under
// their stored names.
std::unique_ptr<MemberOutput> MakeFlatOutput(bool storedNames = false);

}  // namespace dosarc
