// ListingIndex: an archiver's captured listing parsed once, for every level of the archive.
//
// A large archive is browsed level by level, and every level is answered from the whole
// listing. The listing is parsed here by the column table of the archive's type (the
// heading line, the separator under it, then one entry per one or two lines until the end
// separator) into one record per member, and the last parse is kept with the captured
// listing it came from. A capture is a temporary file whose name is never given out twice in
// a run, so the same capture name with the same size and stamp is the same listing; an
// archive whose size or stamp changed gets a new capture (files/archive_file.h), and so a new
// parse.
//
//   const ListingIndex* index = IndexOfArchive(archive.get(), *type);   // null: unreadable
//   for (const ListedMember& m : index->members) ... index->Name(m) ...
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "names/dos_stamp.h"

class ArchiveType;
class PathName;

// One acceptable member of a listing (names the program will not take are left out).
struct ListedMember {
  uint32_t nameAt = 0, nameSize = 0;      // in ListingIndex::text
  uint32_t storedAt = 0, storedSize = 0;  // the stored name, "" when the listing gives none
  uint32_t linkAt = 0, linkSize = 0;      // a link member's target as stored
  bool link = false;                      // a link member (its target given)
  int64_t length = 0;                     // the length word's value
  DosStamp stamp;                         // from the date and time words
  uint8_t attributes = 0;                 // from the attribute word (0 when the type has none)
  bool directoryMember = false;           // listed as a directory itself ("SUB/")
};

struct ListingIndex {
  std::vector<ListedMember> members;  // in listing order
  std::string text;                   // the members' names, one after another
  // Members listed but never shown: names that could leave the archive's tree (rooted, with a
  // drive, "." or ".."), and members hidden behind a file of their folder's name (a member
  // under a link or under a file of the same name, or a file under a folder's name listed
  // before it: the first member to give a name decides what it is).
  uint32_t unsafeNames = 0;
  uint32_t hiddenByName = 0;
  bool everyNameStored = true;  // every member's stored name is given
  // Listed directories carry their own stamps (a remote tree's listing): their entries show
  // them, so a directory and its copy on disk are one version.
  bool directoryStamps = false;
  // The first file member of each name, made on the first FindListedMember.
  mutable std::unordered_map<std::string_view, uint32_t> firstByName;

  // The member's name: upper case, "\" between components, a directory's trailing "\" removed.
  std::string_view Name(const ListedMember& m) const { return {text.data() + m.nameAt, m.nameSize}; }
  // The stored name ("/" between components), "" when the listing gives none.
  std::string_view Stored(const ListedMember& m) const { return {text.data() + m.storedAt, m.storedSize}; }
  // A link member's target ("" for other members).
  std::string_view LinkTarget(const ListedMember& m) const { return {text.data() + m.linkAt, m.linkSize}; }
};

// The parsed listing of `archive` (an archive file's path), captured through its archiver if
// need be; null when the listing cannot be had, read or parsed. Borrowed: valid until the next
// call.
const ListingIndex* IndexOfArchive(PathName* archive, const ArchiveType& type);

// The member the inner path names ("SUB\\A.TXT", letters in any case), the first one listed under
// that name; null when none is.
const ListedMember* FindListedMember(const ListingIndex& index, std::string_view inner);

// The notice of the members an archive's listing left out (none: ""), for the archive `shown`.
std::string LeftOutNotice(const ListingIndex& index, const std::string& shown);

// Parses a listing's text by the type's column table; false when it holds no heading with
// its separator or ends inside an entry.
bool ParseListing(std::string_view listing, const ArchiveType& type, ListingIndex& index);
