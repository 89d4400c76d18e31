// Versions, what they keep beside the DOS words, and the two version orders.
#include "names/version.h"

#include <cstring>
#include <ostream>

#include "foundation/block_heap.h"
#include "foundation/collection.h"
#include "platform/dos/dos_find.h"

namespace {

// Builds versions whose less common facts lie in the same heap block, right behind the object, and
// compares them. MakeVersion sizes the block, sets the marks and writes the extras; HostTimeOf and
// LinkTargetOf find them again from the marks, so marks and layout must change together. Both
// orders hand their stamp result to CompareRest, which breaks ties.
int Sign64(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

constexpr int64_t kNanosecondsPerMinute = int64_t(60) * 1000000000;

// The extras behind a version: the host stamp (8 bytes) when out of range, then a link's target.
char* ExtrasOf(const Version* v) { return reinterpret_cast<char*>(const_cast<Version*>(v)) + sizeof(Version); }
bool KeepsHostTime(const Version* v) { return (v->marks & (Version::kBeforeRange | Version::kAfterRange)) != 0; }

// A version without a target sorts before one that has it, and two without are equal, so strcmp
// never sees null.
int CompareTargets(const Version* a, const Version* b) {
  const char* x = LinkTargetOf(a);
  const char* y = LinkTargetOf(b);
  if (x == nullptr || y == nullptr) return (x != nullptr) - (y != nullptr);
  int r = std::strcmp(x, y);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Stricter than the orders: locations and all marks count too, so two versions that an order ties
// can still be unequal here.
int VersionsUnequal(Item* x, Item* y) {
  Version* a = static_cast<Version*>(x);
  Version* b = static_cast<Version*>(y);
  return !(a->size == b->size && a->stamp.time == b->stamp.time &&
           a->stamp.date == b->stamp.date && a->locations == b->locations &&
           a->attributes == b->attributes && a->marks == b->marks && HostTimeOf(a) == HostTimeOf(b) &&
           CompareTargets(a, b) == 0);
}

// Two stamps whose DOS words agree (to the minute or exactly): where either lies outside the
// range the words hold, the host stamps decide, b's against a's (a newer one first). A stamp
// before the range is older, and one after it newer, than any stamp inside it.
int CompareOutOfRange(const Version* a, const Version* b, bool toMinute) {
  int ra = StampRangeOf(a), rb = StampRangeOf(b);
  if (ra == 0 && rb == 0) return 0;
  // With a before the range (-1) and b inside it (0) the result is 1, which puts b, the newer,
  // first.
  if (ra != rb) return rb > ra ? 1 : -1;
  int64_t ta = HostTimeOf(a), tb = HostTimeOf(b);
  // Plain division would put -1 ns and +1 ns both in minute 0. The correction gives -1 ns minute
  // -1, the same as -60000000000 ns, which divides evenly and needs no correction.
  if (toMinute) {
    // Floor division: stamps before 1970 are negative.
    auto minute = [](int64_t t) { return t / kNanosecondsPerMinute - (t % kNanosecondsPerMinute < 0 ? 1 : 0); };
    ta = minute(ta);
    tb = minute(tb);
  }
  return tb > ta ? 1 : (tb < ta ? -1 : 0);
}

int CompareRest(Version* a, Version* b, int stampOrder, uint8_t attributeMask, bool toMinute) {
  if (stampOrder == 0) stampOrder = CompareOutOfRange(a, b, toMinute);
  if (stampOrder != 0) return stampOrder;
  // Operands are swapped so the larger size comes first: a of 100 and b of 300 give 1.
  int r = Sign64(b->size - a->size);
  if (r != 0) return r;
  r = Sign64(int(a->attributes & attributeMask) - int(b->attributes & attributeMask));
  if (r != 0) return r;
  r = Sign64(int(a->marks & Version::kLink) - int(b->marks & Version::kLink));
  if (r != 0) return r;
  return CompareTargets(a, b);
}

}  // namespace

Version::Version(DosStamp stamp, int64_t size, Ref<Collection> places, uint8_t attributes)
    : stamp(stamp), attributes(attributes), size(size), locations(std::move(places)) {}

Version::~Version() = default;

// One allocation holds the object and its extras, so they are freed together and need no owner of
// their own.
void* Version::operator new(std::size_t size, ExtraRoom room) { return AllocObject(size + room.bytes); }

// The counterpart of the placement new above; the language calls it only when the constructor
// throws.
void Version::operator delete(void* block, ExtraRoom) { FreeBlock(block); }

UnequalFunction Version::MGetUnequalPFI() { return VersionsUnequal; }

void Version::MOutToV(std::ostream& stream) {
  StampTextSeconds(stream, stamp);
  stream << ' ' << size;
}

Ref<Version> MakeVersion(const VersionFacts& facts, Ref<Collection> locations) {
  const bool keepTime = facts.stampRange != 0;
  // The count includes the closing zero, so an empty target still takes one byte and reads back as
  // "" and not as null. A target given without the link flag is dropped.
  const std::size_t targetBytes = facts.link && facts.target != nullptr ? std::strlen(facts.target) + 1 : 0;
  const std::size_t extra = (keepTime ? sizeof(int64_t) : 0) + targetBytes;
  // A kept host time and the target "..\A" need 8 + 5 = 13 extra bytes.
  Version* v = extra == 0 ? new Version(facts.stamp, facts.size, std::move(locations), facts.attributes)
                          : new (Version::ExtraRoom{extra})
                                Version(facts.stamp, facts.size, std::move(locations), facts.attributes);
  v->marks = uint8_t((facts.link ? Version::kLink : 0) | (facts.stampRange < 0 ? Version::kBeforeRange : 0) |
                     (facts.stampRange > 0 ? Version::kAfterRange : 0) | (targetBytes != 0 ? Version::kTargetKept : 0));
  char* extras = ExtrasOf(v);
  if (keepTime) {
    std::memcpy(extras, &facts.hostTime, sizeof(int64_t));
    extras += sizeof(int64_t);
  }
  if (targetBytes != 0) std::memcpy(extras, facts.target, targetBytes);
  return Ref<Version>(v);
}

VersionFacts FactsOf(const Version* v) {
  VersionFacts facts;
  facts.stamp = v->stamp;
  facts.size = v->size;
  facts.attributes = v->attributes;
  facts.link = IsLinkVersion(v);
  facts.stampRange = int8_t(StampRangeOf(v));
  facts.hostTime = HostTimeOf(v);
  // Borrowed: the target points into v's own block, so the facts must not outlive v.
  facts.target = LinkTargetOf(v);
  return facts;
}

int64_t HostTimeOf(const Version* v) {
  if (!KeepsHostTime(v)) return 0;
  int64_t t;
  std::memcpy(&t, ExtrasOf(v), sizeof t);
  return t;
}

const char* LinkTargetOf(const Version* v) {
  if ((v->marks & Version::kTargetKept) == 0) return nullptr;
  // The target starts 8 bytes further on when a host time comes before it.
  return ExtrasOf(v) + (KeepsHostTime(v) ? sizeof(int64_t) : 0);
}

Ref<Version> VersionFromFind(const dos::FindRecord& record, Ref<Collection> locations) {
  VersionFacts facts;
  facts.attributes = record.attributes;
  if (record.link) {
    // The link as itself; only its kind (directory, file, other) is its target's.
    facts.link = true;
    facts.stamp = DosStamp{record.self.time, record.self.date};
    facts.size = int64_t(record.self.size);
    facts.stampRange = record.self.stampRange;
    facts.hostTime = record.self.hostTime;
    // Borrowed from the record, which lasts long enough because MakeVersion copies the text before
    // returning.
    facts.target = record.self.target.c_str();
  } else {
    facts.stamp = DosStamp{record.time, record.date};
    facts.size = int64_t(record.size);
    facts.stampRange = record.stampRange;
    facts.hostTime = record.hostTime;
  }
  return MakeVersion(facts, std::move(locations));
}

Ref<Version> MakeVersion(DosStamp stamp, int64_t size, Ref<Collection> locations, uint8_t attributes) {
  return Ref<Version>(new Version(stamp, size, std::move(locations), attributes));
}

Ref<Version> CopyVersion(const Version* like, Ref<Collection> locations) {
  // No marks means no extras, so the plain object is a full copy; otherwise the extras must be
  // carried over through FactsOf.
  if (like->marks == 0) return Ref<Version>(new Version(like->stamp, like->size, std::move(locations), like->attributes));
  return MakeVersion(FactsOf(like), std::move(locations));
}

Ref<Version> AbsentVersion(Ref<Collection> locations) {
  // Size -1 is what both orders test to recognise an absent version.
  return Ref<Version>(new Version(DosStamp{}, -1, std::move(locations), 0));
}

int CompareVersions(Item* x, Item* y) {
  Version* a = static_cast<Version*>(x);
  Version* b = static_cast<Version*>(y);
  // An absent version ties with any other, whatever the stamps; VersionsUnequal still tells it
  // from a present one by size.
  if (a->size == -1 || b->size == -1) return 0;
  return CompareRest(a, b, CompareStamps(b->stamp, a->stamp), 0xFF, false);
}

int CompareVersionsToMinute(Item* x, Item* y) {
  Version* a = static_cast<Version*>(x);
  Version* b = static_cast<Version*>(y);
  if (a->size == -1 || b->size == -1) return 0;
  // Leaves the archive bit (0x20) out, so attributes 0x21 and 0x01 tie here but not in
  // CompareVersions.
  return CompareRest(a, b, CompareStampsToMinute(b->stamp, a->stamp), uint8_t(~0x20), true);
}
