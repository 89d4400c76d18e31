// The listings the archivers print, column for column as the program parses them.
//
// The program finds the heading line by a text it contains, checks the separator line below
// it, then reads each entry's blank-separated words by number until a line whose first word
// is a run of hyphens. So every field printed here is exactly one word (never empty, never
// holding a blank), and the words stand where the archive-type table expects them:
//   ARC  name length method size ratio MM-DD-YY HH:MM crc
//   LZH  name / length size ratio YY-MM-DD HH:MM:SS attr method crc   (two lines)
//   ZIP  length method size ratio MM-DD-YY HH:MM crc attr name
//   ZOO  length cf size DD Mon YY HH:MM:SS name
// UNPACK (tar, 7z, cpio, ISO, deb, rpm) prints ZIP's columns under "Searching: ARCHIVE".
// Asked for stored names (storedNames true: the environment variable DOSARC_STORED_NAMES is
// set), each entry's last line ends in a tab and the member's stored name (for a further member
// of an earlier member's name, the name it lands under: member.h), "/" between its
// components, each byte below 32, 127 and "\" written as "\xNN" (a link member's line then
// ends in one more tab and its target, written alike): the table's words stand as
// before (no word holds a tab), and a name with blanks stays one field to the line's end.
// Two-digit years are printed as the originals did; the program reads 80-99 as 1980-1999 and
// 00-79 as 2000-2079, so stamps are clamped to 1980-01-01 … 2079-12-31 before printing.
#pragma once
#include <string>
#include <vector>

#include "archivers/command_line.h"
#include "archivers/member.h"

namespace dosarc {

// The whole listing of `members` (directory entries are left out) for the archive named
// `archiveName` as it was given on the command line.
std::string FormatListing(Dialect dialect, const std::string& archiveName, const std::vector<Member>& members,
                          bool storedNames = false);

// The environment variable that asks for stored names.
inline constexpr char kStoredNamesVariable[] = "DOSARC_STORED_NAMES";

}  // namespace dosarc
