// NameEntry: one row of the file list, a name with all its versions.
//
// Kind 2 is a file or directory name found in any shown directory; kinds 0 and 1 are the
// "{ Parent }" and "{ Pick-Present-PATH }" rows, which sort before every name. A file and a
// directory of the same name are one entry: attributes take no part in the order. Names are
// compared as unsigned bytes, a shorter name before a longer one with the same beginning.
#pragma once
#include <cstdint>
#include <iosfwd>

#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"

class PathName;
namespace dos {
struct FindRecord;
}

enum NameEntryKind : uint8_t { kParentEntry = 0, kPresentPathEntry = 1, kFileEntry = 2 };

class NameEntry : public HashItem {
 public:
  ~NameEntry() override;  // leaves the hash package when entered, frees name

  UnequalFunction MGetUnequalPFI() override;
  // The name in a field of 12, a blank, then the versions.
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;

  uint8_t kind = kFileEntry;
  uint8_t attributes = 0;       // DOS attribute byte; 0x10 marks a directory; 255 in search keys
  char* name = nullptr;         // heap text, upper case; null for kinds 0 and 1
  Ref<Collection> versions;     // Version items, newest first
};

// A new entry; the name is copied; null versions stand for the empty collection.
NameEntry* MakeNameEntry(const char* name, uint8_t attributes, Ref<Collection> versions, int kind);
// The entry of one directory entry found on disk: its name, attributes and one version
// located in `directory` (borrowed).
NameEntry* NameEntryFromFind(const dos::FindRecord& record, PathName* directory);
inline int IsDirectoryEntry(const NameEntry* entry) { return entry->attributes & 0x10; }
// Whether one of the entry's versions is a directory, respectively not a directory. A name
// that is a file in one tree and a directory in another has both; its own attributes are
// those of the copy merged last and say nothing about the others.
int HasDirectoryVersion(const NameEntry* entry);
int HasFileVersion(const NameEntry* entry);
// A new heap copy of the name (FreeBlock when done).
char* EntryNameCopy(const NameEntry* entry);
// The one shared entry equal to `entry`, interned under the byte sum of its name plus the
// hash value of its versions; the end names of a multitree browse are kept so.
NameEntry* InternNameEntry(Ref<NameEntry> entry);
// Kind first, then the names as unsigned bytes. -1, 0 or +1.
int CompareNames(Item* a, Item* b);
