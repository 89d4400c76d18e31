// Name entries and their order.
#include "names/name_entry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <string>

#include "names/path_name.h"
#include "names/version.h"
#include "foundation/block_heap.h"
#include "foundation/collection.h"
#include "platform/dos/dos_find.h"
#include "platform/names83/names83.h"

namespace {

// Makes name entries, packs their names into one block and orders them for both views. Names come
// from a caller's EntryNames or a find record; MakeNameEntry copies them behind the object and
// notes in form, hostAt and ownAt what it stored. EntryHost and OwnAlias read the same three
// fields to find each name again, so the block and these fields must change together. The two
// orders compare only through those readers, and InternNameEntry uses the stricter NamesUnequal to
// share equal entries.
char* CopyName(const char* name) {
  if (name == nullptr) return nullptr;
  std::size_t n = std::strlen(name);
  char* copy = static_cast<char*>(AllocText(n + 1));
  std::memcpy(copy, name, n + 1);
  return copy;
}

// Stricter than CompareNames: an entry with an unknown host name and one with a known host name
// can tie in the order, yet they stay unequal here because their form differs.
int NamesUnequal(Item* x, Item* y) {
  NameEntry* a = static_cast<NameEntry*>(x);
  NameEntry* b = static_cast<NameEntry*>(y);
  if (a->versions != b->versions || a->kind != b->kind || a->attributes != b->attributes) return 1;
  // The rows of kinds 0 and 1 carry a null name, so strcmp must not be reached for them.
  if (a->kind != kFileEntry) return 0;
  return std::strcmp(a->name, b->name) != 0 || CompareNames(a, b) != 0 || a->form != b->form;
}

// The next text of a name block.
const char* After(const char* text) { return text + std::strlen(text) + 1; }

// Unsigned bytes, as strcmp compares them (and fast over the long beginnings that the names
// of one directory share).
int CompareBytes(const char* a, const char* b) {
  // strcmp promises only the sign of its result; the orders promise -1, 0 or +1.
  int r = std::strcmp(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

unsigned char Folded(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Returns 0 for names that differ only in ASCII case; callers break that tie with CompareHosts.
// "abc" against "ABD" passes two folded-equal bytes, then C against D gives -1.
int CompareFolded(const char* a, const char* b) {
  // Names of one directory often share a long beginning: the equal part is passed eight bytes
  // at a time (the lengths keep every load inside both names), and only a difference is folded.
  const std::size_t n = std::strlen(a), m = std::strlen(b), k = std::min(n, m);
  std::size_t i = 0;
  for (;;) {
    // Entered again after each difference that folding removes, so the fast steps resume behind
    // it. A differing block is left to the byte loop, which finds the exact place.
    while (i + 8 <= k) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) break;
      i += 8;
    }
    while (i < k && a[i] == b[i]) ++i;
    // One name is the beginning of the other: the shorter sorts first, as "READ" before "readme".
    if (i == k) return n < m ? -1 : (n > m ? 1 : 0);
    unsigned char x = Folded(static_cast<unsigned char>(a[i])), y = Folded(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    ++i;
  }
}

// The host names of two entries of equal sort text: byte for byte, or equal when a listing
// did not say which host name a member has.
int CompareHosts(const NameEntry* a, const NameEntry* b) {
  if (((a->form | b->form) & NameEntry::kHostUnknown) != 0) return 0;
  return CompareBytes(EntryHost(a), EntryHost(b));
}

}  // namespace

NameEntry::~NameEntry() {
  // The entry leaves the hash package while its name is still there.
  if (IsEntered()) MDeleteV(this);
  // A name packed behind the object goes with the object's own block; only a name with a block of
  // its own is freed here.
  if (name != NameRoomStart()) FreeBlockAndClear(&name);
}

void* NameEntry::operator new(std::size_t size, NameRoom room) { return AllocObject(size + room.bytes); }

void NameEntry::operator delete(void* block, NameRoom) { FreeBlock(block); }

UnequalFunction NameEntry::MGetUnequalPFI() { return NamesUnequal; }

void NameEntry::MOutToV(std::ostream& stream) {
  // The blank fill and left adjustment would outlast this call, unlike setw, which serves one
  // output. So the fill is put back and the adjustment set to right before the versions are
  // written.
  char fill = stream.fill(' ');
  stream << std::left << std::setw(12) << (name != nullptr ? name : "") << std::right << ' ';
  stream.fill(fill);
  ForEachItem(versions, [&](Item* v) { v->MOutToV(stream); });
}

// The name gets a block of its own and form stays 0, so EntryHost and OwnAlias both answer with
// the name.
Ref<NameEntry> MakeNameEntry(const char* name, uint8_t attributes, Ref<Collection> versions, int kind) {
  NameEntry* entry = new NameEntry();
  entry->kind = uint8_t(kind);
  entry->attributes = attributes;
  entry->name = CopyName(name);
  entry->versions = versions != nullptr ? std::move(versions) : Adopt(EmptyCollection());
  return Ref<NameEntry>(entry);
}

Ref<NameEntry> MakeNameEntry(const EntryNames& names, uint8_t attributes, Ref<Collection> versions, int kind) {
  // Without an alias there is nothing to pack, as for kinds 0 and 1.
  if (names.alias == nullptr) return MakeNameEntry(nullptr, attributes, std::move(versions), kind);
  // Only what differs from the alias is stored: most host names are their alias or need it
  // once, and an entry costs one block whatever it holds.
  const char* host = names.host != nullptr && std::strcmp(names.host, names.alias) != 0 ? names.host : nullptr;
  const char* own =
      names.ownAlias != nullptr && std::strcmp(names.ownAlias, names.alias) != 0 ? names.ownAlias : nullptr;
  std::size_t alias = std::strlen(names.alias) + 1;
  // An own alias forces the host name to be stored even when it equals the alias, because the
  // block's order is fixed: alias, host, own alias. For alias "ABC~2", host "Abc" and own alias
  // "ABC" the sizes are 6, 4 and 4, zeros included, giving hostAt 6 and ownAt 10.
  std::size_t hostBytes = host != nullptr || own != nullptr ? std::strlen(host != nullptr ? host : names.alias) + 1 : 0;
  std::size_t ownBytes = own != nullptr ? std::strlen(own) + 1 : 0;
  NameEntry* entry = new (NameEntry::NameRoom{alias + hostBytes + ownBytes}) NameEntry();
  char* block = entry->NameRoomStart();
  std::memcpy(block, names.alias, alias);
  if (hostBytes != 0) std::memcpy(block + alias, host != nullptr ? host : names.alias, hostBytes);
  if (ownBytes != 0) std::memcpy(block + alias + hostBytes, own, ownBytes);
  entry->kind = uint8_t(kind);
  entry->attributes = attributes;
  entry->form = uint8_t((hostBytes != 0 ? NameEntry::kHostStored : 0) | (ownBytes != 0 ? NameEntry::kOwnAliasStored : 0) |
                        (names.hostUnknown ? NameEntry::kHostUnknown : 0));
  // An offset above 255 does not fit the byte; 0 then tells EntryHost to search for the alias's
  // end.
  entry->hostAt = alias <= 255 ? uint8_t(alias) : 0;  // orders read the host name often
  // The offset must fit 16 bits.
  entry->ownAt = uint16_t(alias + hostBytes);          // and the own alias
  entry->name = block;
  entry->versions = versions != nullptr ? std::move(versions) : Adopt(EmptyCollection());
  return Ref<NameEntry>(entry);
}

// The pointers last only as long as the entry. Host and own alias are filled in even when they are
// just the alias; MakeNameEntry drops such repeats again.
EntryNames NamesOf(const NameEntry* entry) {
  EntryNames names;
  if (entry->name == nullptr) return names;
  names.alias = entry->name;
  names.host = EntryHost(entry);
  names.ownAlias = OwnAlias(entry);
  names.hostUnknown = (entry->form & NameEntry::kHostUnknown) != 0;
  return names;
}

const char* EntryHost(const NameEntry* entry) {
  if ((entry->form & NameEntry::kHostStored) == 0) return entry->name;
  return entry->hostAt != 0 ? entry->name + entry->hostAt : After(entry->name);
}

const char* OwnAlias(const NameEntry* entry) {
  return (entry->form & NameEntry::kOwnAliasStored) != 0 ? entry->name + entry->ownAt : entry->name;
}

Ref<NameEntry> NameEntryFromFind(const dos::FindRecord& record, PathName* directory) {
  Ref<Collection> locations(Single(Obligate(directory)));
  return NameEntryFromFind(record, locations.get());
}

Ref<NameEntry> NameEntryFromFind(const dos::FindRecord& record, Collection* locations) {
  EntryNames names;
  names.alias = record.name.c_str();
  names.host = record.host.empty() ? nullptr : record.host.c_str();
  // Declared outside the branch because names.ownAlias points into it until MakeNameEntry has
  // copied the text.
  std::string own;
  // Without a clash ownAlias stays null, which stands for the alias itself.
  if (record.clashed) {
    own = names83::Alias(record.host);
    names.ownAlias = own.c_str();
  }
  return MakeNameEntry(names, record.attributes, Adopt(Single(VersionFromFind(record, Obligated(locations)).Take())),
                       kFileEntry);
}

namespace {

// An entry without versions answers 0 for either kind.
int HasVersionOfKind(const NameEntry* entry, bool directory) {
  int found = 0;
  ForEachItem(entry->versions, [&](Item* item) {
    if ((IsDirectoryVersion(static_cast<Version*>(item)) != 0) == directory) found = 1;
  });
  return found;
}

}  // namespace

int HasDirectoryVersion(const NameEntry* entry) { return HasVersionOfKind(entry, true); }
int HasFileVersion(const NameEntry* entry) { return HasVersionOfKind(entry, false); }

char* EntryNameCopy(const NameEntry* entry) { return CopyName(entry->name); }

Ref<NameEntry> InternNameEntry(Ref<NameEntry> entry) {
  // Both hashes use only the name and the versions, which equal entries share. Host names that
  // differ under one alias may meet in the table, where NamesUnequal separates them. The name and
  // versions must not change while the entry is interned.
  int hash = (entry->name != nullptr ? ByteSum(entry->name) : 0) + entry->versions->hash;
  uint32_t wide = MixWideHash(
      entry->name != nullptr ? WideHashOf(entry->name, std::strlen(entry->name)) : 0,
      entry->versions->WideHash());
  return Ref<NameEntry>(MInternUHashItem(entry.Take(), uint16_t(hash) & 0x7FFF, wide));
}

int CompareNames(Item* x, Item* y) {
  NameEntry* a = static_cast<NameEntry*>(x);
  NameEntry* b = static_cast<NameEntry*>(y);
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  if (a->kind != kFileEntry) return 0;
  // An entry shown as "ABC~2" with own alias "ABC" sorts under "ABC"; the shown alias plays no
  // part.
  if (int r = CompareBytes(OwnAlias(a), OwnAlias(b))) return r;
  return CompareHosts(a, b);
}

int CompareHostNames(Item* x, Item* y) {
  NameEntry* a = static_cast<NameEntry*>(x);
  NameEntry* b = static_cast<NameEntry*>(y);
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  if (a->kind != kFileEntry) return 0;
  // The folded order decides first, so an unknown host name ties only with names that fold alike.
  // "HTTP" and "Http" tie here, and CompareHosts puts "HTTP" first, since T is a smaller byte than
  // t.
  if (int r = CompareFolded(EntryHost(a), EntryHost(b))) return r;
  return CompareHosts(a, b);
}
