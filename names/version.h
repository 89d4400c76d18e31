// Version: one distinct state of a file (stamp, size, attributes) and the directories that
// hold it.
//
// Copies that agree in stamp, size and attributes fold into one version whose locations
// are the directories where they were found, in path order. A name entry keeps its versions
// newest first. Where an archive is shown beside other directories, the order to the minute
// applies: archive listings carry no seconds and no archive bit, so a file and its archived
// copy fall into one version. An absent version (size -1) stands for "any version here" and
// compares equal to every version; ForgetFile uses it to find a deleted file.
//
// Two things the DOS words cannot say are kept beside them, so that two different things never
// fold into one version:
// - a stamp outside the range the words hold (before 1980, after 2107) clamps to one end; the
//   version then keeps the host stamp (ns) and versions compare by it;
// - a symbolic link is a version of its own kind (marked kLink, with its own stamp and size,
//   the length of its target text, and its target text), never one with what it points to.
// Both sit in the version's block behind the object, so an ordinary version costs nothing more.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "names/dos_stamp.h"
#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"

namespace dos {
struct FindRecord;
}

// What a version is besides its locations.
struct VersionFacts {
  DosStamp stamp;
  int64_t size = 0;
  uint8_t attributes = 0;
  bool link = false;           // a symbolic link (archive members the listing marks so too)
  int8_t stampRange = 0;       // -1 / +1: the host stamp lies before / after the DOS range
  int64_t hostTime = 0;        // that host stamp, ns since the epoch (read when stampRange != 0)
  const char* target = nullptr;  // a link's target text, when known
};

class Version : public HashItem {
 public:
  Version(DosStamp stamp, int64_t size, Ref<Collection> locations, uint8_t attributes);
  ~Version() override;

  // A version with room behind it for its host stamp and a link's target.
  struct ExtraRoom {
    std::size_t bytes;
  };
  static void* operator new(std::size_t size, ExtraRoom room);
  static void operator delete(void* block, ExtraRoom room);  // a constructor that throws
  using Item::operator new;
  using Item::operator delete;

  UnequalFunction MGetUnequalPFI() override;
  void MOutToV(std::ostream& stream) override;  // stamp with seconds, a blank, the size
  using Item::MOutToV;

  // Bits of `marks`.
  static constexpr uint8_t kLink = 1;         // a symbolic link
  static constexpr uint8_t kBeforeRange = 2;  // the stamp is clamped up to 1980-01-01; host stamp kept
  static constexpr uint8_t kAfterRange = 4;   // the stamp is clamped down to 2107-12-31; host stamp kept
  static constexpr uint8_t kTargetKept = 8;   // a link's target text is kept

  // The attribute byte sits beside the stamp, in what would be padding: a version is one of
  // the commonest objects of a large listing.
  DosStamp stamp;
  uint8_t attributes;
  uint8_t marks = 0;
  int64_t size;           // bytes; -1 marks an absent version
  Ref<Collection> locations;  // PathName items in path order
};

// The versions below hold the locations given and return one user.
Ref<Version> VersionFromFind(const dos::FindRecord& record, Ref<Collection> locations);
Ref<Version> MakeVersion(DosStamp stamp, int64_t size, Ref<Collection> locations, uint8_t attributes);
Ref<Version> MakeVersion(const VersionFacts& facts, Ref<Collection> locations);
// A version with everything of `like` (borrowed) but its locations.
Ref<Version> CopyVersion(const Version* like, Ref<Collection> locations);
Ref<Version> AbsentVersion(Ref<Collection> locations);
// What the version is besides its locations (the target points into the version).
VersionFacts FactsOf(const Version* version);
// -1 / +1 when the version's host stamp lies before / after the DOS range, else 0.
inline int StampRangeOf(const Version* version) {
  return (version->marks & Version::kBeforeRange) ? -1 : (version->marks & Version::kAfterRange) ? 1 : 0;
}
// The host stamp of a version whose stamp is out of range (ns since the epoch), else 0.
int64_t HostTimeOf(const Version* version);
inline bool IsLinkVersion(const Version* version) { return (version->marks & Version::kLink) != 0; }
// A link's target text, or null when none is kept.
const char* LinkTargetOf(const Version* version);
// Newer stamp first (by the host stamps where either stamp is out of range), then the larger
// size, then the attribute byte, then what it is (a link after a plain entry, targets by their
// bytes); an absent version is equal to any. To the minute: seconds and the archive bit (0x20)
// take no part.
int CompareVersions(Item* a, Item* b);
int CompareVersionsToMinute(Item* a, Item* b);
// Whether the version is a directory (attribute 0x10). A name can be a file in one shown tree
// and a directory in another; each version says which it is there. A link to a directory is
// one too: it is entered like a directory.
inline int IsDirectoryVersion(const Version* version) { return version->attributes & 0x10; }
