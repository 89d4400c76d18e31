// What the stand-in archivers know about one archive member, and the DOS names members show.
//
// Each reader (libarchive for ZIP and LZH, lsar/unar for ARC and ZOO) fills a list of
// `Member` records in archive order. `AssignDosNames` then names them the way the DOS layer
// names a disk tree: every path component through the 8.3 alias function, each directory
// level of the archive settled as one directory, so a tree and its archived copy show the
// same names. A member whose stored name could leave the destination gets no DOS name: it
// is listed under a name the program skips and is never extracted. A member stored under the
// same name as an earlier one is a clash, as two such files in one directory would be: it
// shows under an alias of its own (the name's next clash step) and lands under that alias,
// so both members are listed, viewed and copied, each as itself.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace dosarc {

struct Member {
  std::string hostPath;          // the name as stored, "/" between components
  std::string dosPath;           // "SUB\A.TXT": 8.3 aliases joined by "\"; empty when unsafe
  std::string shownName;         // the name word of the listing
  // The name it lands under when extracted by stored names, and the stored name the listing
  // gives: `hostPath`, or for a later member of an earlier member's name that name's folders
  // and its own alias. Empty when unsafe.
  std::string landingPath;
  std::uint64_t length = 0;      // bytes when extracted, as its headers declare
  bool lengthKnown = true;       // false: the headers give no length (nothing to hold it to)
  std::int64_t packed = -1;      // bytes in the archive; -1 when the reader does not know
  std::string method;            // compression method word; empty when unknown
  std::int64_t crc = -1;         // stored check value; -1 when unknown
  std::time_t mtime = 0;         // modification time (the host's seconds)
  long mtimeNsec = 0;
  bool readOnly = false;
  bool hidden = false;           // its last component begins with "."
  bool system = false;           // neither a regular file nor a directory (link, device ...)
  bool link = false;             // a symbolic link
  std::string linkTarget;        // its target text as stored; empty when the reader cannot tell
  bool directory = false;        // a directory entry: not listed, never extracted
  // A hard link to an earlier member (tar, cpio): its bytes are that member's. `dataFrom` is
  // that member's index, -1 when no earlier member has the name it links to.
  bool hardLink = false;
  std::string hardLinkTarget;    // the stored name it links to
  long dataFrom = -1;
  bool encrypted = false;
  long index = 0;                // the reader's own number for the member
};

// True when writing `hostPath` below a destination cannot leave it: not absolute, no drive
// letter, no "." or ".." component, no empty component except a trailing one.
bool IsSafeMemberPath(std::string_view hostPath);

// Fills `dosPath` and `shownName` of every member (see the header comment).
void AssignDosNames(std::vector<Member>& members);

// The DOS path a safe stored name has when no other member's name clashes with it: each
// component's first alias, joined by "\\". A reader streaming an archive compares a request
// with it before settling the names read so far.
std::string UnclashedDosPath(std::string_view hostPath);


// The last component of a "/"-separated host path.
std::string_view LastComponent(std::string_view hostPath);

// A member request as the program writes it ("sub\a.txt", "\SUB\A.TXT\r") in the form of
// `Member::dosPath`: upper case, "\" separators, no line end or blanks around it. A leading
// "\" is kept: it names the archive's root only for `WithoutLeadingSeparator`.
std::string NormalizeRequest(std::string_view request);
std::string WithoutLeadingSeparator(std::string request);

}  // namespace dosarc
