// NameEntry: one row of the file list, a name with all its versions.
//
// Kind 2 is a file or directory name found in any shown directory; kinds 0 and 1 are the
// "{ Parent }" and "{ Pick-Present-PATH }" rows, which sort before every name. A file and a
// directory of the same name are one entry: attributes take no part in the order.
//
// An entry is its host name: two entries are one row only when their host names are equal
// byte for byte. Beside the host name it keeps the 8.3 alias it shows as (`name`) and, when a
// sibling took the name's own alias first, that own alias: the order of the 8.3 view is the
// own alias, then the host name, so the same host name meets itself in every tree whatever
// aliases its siblings moved it to. Archive listings give aliases only (`hostUnknown`): such
// an entry is one row with any entry of its alias. The host-names view orders by the host
// name with ASCII letters folded, then byte for byte.
#pragma once
#include <cstddef>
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

  // An entry with room for its name block right behind it: one heap block, exact in size,
  // for what is one of the commonest objects of a large listing.
  struct NameRoom {
    std::size_t bytes;
  };
  static void* operator new(std::size_t size, NameRoom room);
  static void operator delete(void* block, NameRoom room);  // a constructor that throws
  using Item::operator new;
  using Item::operator delete;
  // The name block behind the object (when it was made with NameRoom).
  char* NameRoomStart() { return reinterpret_cast<char*>(this) + sizeof(NameEntry); }

  UnequalFunction MGetUnequalPFI() override;
  // The name in a field of 12, a blank, then the versions.
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;

  // Bits of `form`: what the name block holds after the alias.
  static constexpr uint8_t kHostStored = 1;    // the host name follows (else it is the alias)
  static constexpr uint8_t kOwnAliasStored = 2;  // the own alias follows the host name
  static constexpr uint8_t kHostUnknown = 4;   // an archive member listed by its alias only

  uint8_t kind = kFileEntry;
  uint8_t attributes = 0;       // DOS attribute byte; 0x10 marks a directory; 255 in search keys
  uint8_t form = 0;             // kHostStored | kOwnAliasStored | kHostUnknown
  uint8_t hostAt = 0;           // where the host name begins in the block (0: after the alias)
  uint16_t ownAt = 0;           // where the own alias begins when stored (in what would be padding)
  // One heap block (the entry's own, behind it, or one of its own): the 8.3 alias (upper
  // case), then as `form` says the host name and the own alias, each zero-terminated; null
  // for kinds 0 and 1. Owned by the entry.
  char* name = nullptr;
  Ref<Collection> versions;     // Version items, newest first
};

// The names of an entry: its alias, its host name (null: the alias) and its own alias (null:
// the alias).
struct EntryNames {
  const char* alias = nullptr;
  const char* host = nullptr;
  const char* ownAlias = nullptr;
  bool hostUnknown = false;
};

// A new entry; the name is copied; null versions stand for the empty collection.
// The host name is the name itself.
Ref<NameEntry> MakeNameEntry(const char* name, uint8_t attributes, Ref<Collection> versions, int kind);
// The same with all its names (copied into one block).
Ref<NameEntry> MakeNameEntry(const EntryNames& names, uint8_t attributes, Ref<Collection> versions, int kind);
// What an entry's name block holds (pointers into it; null for kinds 0 and 1).
EntryNames NamesOf(const NameEntry* entry);
// The host name: byte for byte as on disk (the alias for archive members and search keys).
const char* EntryHost(const NameEntry* entry);
// The alias the 8.3 view orders by: the host name's own alias.
const char* OwnAlias(const NameEntry* entry);
// The entry of one directory entry found on disk: its name, attributes and one version
// located in `directory` (borrowed).
Ref<NameEntry> NameEntryFromFind(const dos::FindRecord& record, PathName* directory);
// The same with the version's locations given (borrowed): the one-directory collection that a
// reading makes once for all its entries.
Ref<NameEntry> NameEntryFromFind(const dos::FindRecord& record, Collection* locations);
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
Ref<NameEntry> InternNameEntry(Ref<NameEntry> entry);
// The order of the 8.3 view: kind first, then the own aliases as unsigned bytes, then the host
// names (equal when either is unknown). -1, 0 or +1.
int CompareNames(Item* a, Item* b);
// The order of the host-names view: kind, then the host names with ASCII letters folded to
// upper case, then byte for byte (equal when either is unknown).
int CompareHostNames(Item* a, Item* b);
