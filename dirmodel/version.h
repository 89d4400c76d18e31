// Version: one distinct state of a file (stamp, size, attributes) and the directories that
// hold it.
//
// Copies that agree in stamp, size and attributes fold into one version whose locations
// are the directories where they were found, in path order. A name entry keeps its versions
// newest first. Where an archive is shown beside other directories, the order to the minute
// applies: archive listings carry no seconds and no archive bit, so a file and its archived
// copy fall into one version. An absent version (size -1) stands for "any version here" and
// compares equal to every version; ForgetFile uses it to find a deleted file.
#pragma once
#include <cstdint>
#include <iosfwd>

#include "dirmodel/dos_stamp.h"
#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"

namespace dos {
struct FindRecord;
}

class Version : public HashItem {
 public:
  Version(DosStamp stamp, int64_t size, Ref<Collection> locations, uint8_t attributes);
  ~Version() override;

  UnequalFunction MGetUnequalPFI() override;
  void MOutToV(std::ostream& stream) override;  // stamp with seconds, a blank, the size
  using Item::MOutToV;

  DosStamp stamp;
  int64_t size;           // bytes; -1 marks an absent version
  Ref<Collection> locations;  // PathName items in path order
  uint8_t attributes;
};

// The versions below hold the locations given and return one user.
Version* VersionFromFind(const dos::FindRecord& record, Ref<Collection> locations);
Version* MakeVersion(DosStamp stamp, int64_t size, Ref<Collection> locations, uint8_t attributes);
Version* AbsentVersion(Ref<Collection> locations);
// Newer stamp first, then the larger size, then the attribute byte; an absent version is
// equal to any. To the minute: seconds and the archive bit (0x20) take no part.
int CompareVersions(Item* a, Item* b);
int CompareVersionsToMinute(Item* a, Item* b);
// Whether the version is a directory (attribute 0x10). A name can be a file in one shown tree
// and a directory in another; each version says which it is there.
inline int IsDirectoryVersion(const Version* version) { return version->attributes & 0x10; }
