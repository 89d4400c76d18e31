// Name entries and their order.
#include "dirmodel/name_entry.h"

#include <cstring>
#include <iomanip>
#include <ostream>

#include "dirmodel/path_name.h"
#include "dirmodel/version.h"
#include "foundation/block_heap.h"
#include "foundation/collection.h"
#include "platform/dos/dos_find.h"

namespace {

char* CopyName(const char* name) {
  if (name == nullptr) return nullptr;
  std::size_t n = std::strlen(name);
  char* copy = static_cast<char*>(AllocText(n + 1));
  std::memcpy(copy, name, n + 1);
  return copy;
}

// Returns 0 for equal and 1 for unequal. Rows that are no file are settled before strcmp, because
// their names are null.
int NamesUnequal(Item* x, Item* y) {
  NameEntry* a = static_cast<NameEntry*>(x);
  NameEntry* b = static_cast<NameEntry*>(y);
  if (a->versions != b->versions || a->kind != b->kind || a->attributes != b->attributes) return 1;
  if (a->kind != kFileEntry) return 0;
  return std::strcmp(a->name, b->name) != 0;
}

}  // namespace

NameEntry::~NameEntry() {
  // Done first, while the name is still allocated; the versions are let go only after this body
  // ends.
  if (IsEntered()) MDeleteV(this);
  FreeBlockAndClear(&name);
}

UnequalFunction NameEntry::MGetUnequalPFI() { return NamesUnequal; }

void NameEntry::MOutToV(std::ostream& stream) {
  // setw pads with the stream's fill, so blanks are forced for the name column and the caller's
  // fill is back before the versions are written. A name longer than 12 is not cut.
  char fill = stream.fill(' ');
  stream << std::left << std::setw(12) << (name != nullptr ? name : "") << std::right << ' ';
  stream.fill(fill);
  ForEachItem(versions, [&](Item* v) { v->MOutToV(stream); });
}

NameEntry* MakeNameEntry(const char* name, uint8_t attributes, Ref<Collection> versions, int kind) {
  NameEntry* entry = new NameEntry();
  entry->kind = uint8_t(kind);
  entry->attributes = attributes;
  entry->name = CopyName(name);
  // Never left null: InternNameEntry and MergeEntries read through versions without a test.
  entry->versions = versions != nullptr ? std::move(versions) : Adopt(EmptyCollection());
  return entry;
}

NameEntry* NameEntryFromFind(const dos::FindRecord& record, PathName* directory) {
  // The directory is borrowed, so the locations collection gets a user of its own.
  Ref<Collection> locations(Single(Obligate(directory)));
  return MakeNameEntry(record.name.c_str(), record.attributes,
                       Adopt(Single(VersionFromFind(record, std::move(locations)))), kFileEntry);
}

namespace {

int HasVersionOfKind(const NameEntry* entry, bool directory) {
  int found = 0;
  ForEachItem(entry->versions, [&](Item* item) {
    // The test against 0 turns any nonzero flag into true; a raw 16 would not equal true.
    if ((IsDirectoryVersion(static_cast<Version*>(item)) != 0) == directory) found = 1;
  });
  return found;
}

}  // namespace

int HasDirectoryVersion(const NameEntry* entry) { return HasVersionOfKind(entry, true); }
int HasFileVersion(const NameEntry* entry) { return HasVersionOfKind(entry, false); }

char* EntryNameCopy(const NameEntry* entry) { return CopyName(entry->name); }

NameEntry* InternNameEntry(Ref<NameEntry> entry) {
  // Kind and attributes enter neither hash, though NamesUnequal compares them. The narrow hash is
  // cut to 15 bits: a sum of 40000 becomes 7232.
  int hash = (entry->name != nullptr ? ByteSum(entry->name) : 0) + entry->versions->hash;
  uint32_t wide = MixWideHash(
      entry->name != nullptr ? WideHashOf(entry->name, std::strlen(entry->name)) : 0,
      entry->versions->WideHash());
  return MInternUHashItem(entry.Take(), uint16_t(hash) & 0x7FFF, wide);
}

int CompareNames(Item* x, Item* y) {
  NameEntry* a = static_cast<NameEntry*>(x);
  NameEntry* b = static_cast<NameEntry*>(y);
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  // Two rows of the same non-file kind are equal; their null names must not reach the loop.
  if (a->kind != kFileEntry) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a->name);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b->name);
  for (; *p != 0 && *p == *q; ++p, ++q) {
  }
  // At the end of the shorter name its 0 byte decides: "AB" against "ABC" compares 0 with 'C' and
  // gives -1.
  return *p < *q ? -1 : (*p > *q ? 1 : 0);
}
