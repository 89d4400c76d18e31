// Versions and the two version orders.
#include "dirmodel/version.h"

#include <ostream>

#include "foundation/collection.h"
#include "platform/dos/dos_find.h"

namespace {

// Defines a file's versions, the test for unequal ones and two orders that share CompareRest. Each
// order first lets an absent version match anything, then compares stamps in its own precision and
// hands the outcome to CompareRest, which settles ties by size and masked attributes.
int Sign64(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Looks at locations too, which neither order does, so two versions can compare as 0 and still be
// unequal.
int VersionsUnequal(Item* x, Item* y) {
  Version* a = static_cast<Version*>(x);
  Version* b = static_cast<Version*>(y);
  return !(a->size == b->size && a->stamp.time == b->stamp.time &&
           a->stamp.date == b->stamp.date && a->locations == b->locations &&
           a->attributes == b->attributes);
}

int CompareRest(Version* a, Version* b, int stampOrder, uint8_t attributeMask) {
  if (stampOrder != 0) return stampOrder;
  // Reversed to put the larger size first: 100 against 300 gives 200, so 1, and the smaller one
  // sorts later.
  int r = Sign64(b->size - a->size);
  if (r != 0) return r;
  return Sign64(int(a->attributes & attributeMask) - int(b->attributes & attributeMask));
}

}  // namespace

Version::Version(DosStamp stamp, int64_t size, Ref<Collection> places, uint8_t attributes)
    : stamp(stamp), size(size), locations(std::move(places)), attributes(attributes) {}

Version::~Version() = default;

UnequalFunction Version::MGetUnequalPFI() { return VersionsUnequal; }

void Version::MOutToV(std::ostream& stream) {
  StampTextSeconds(stream, stamp);
  stream << ' ' << size;
}

Version* VersionFromFind(const dos::FindRecord& record, Ref<Collection> locations) {
  return new Version(DosStamp{record.time, record.date}, int64_t(record.size),
                     std::move(locations), record.attributes);
}

Version* MakeVersion(DosStamp stamp, int64_t size, Ref<Collection> locations, uint8_t attributes) {
  return new Version(stamp, size, std::move(locations), attributes);
}

Version* AbsentVersion(Ref<Collection> locations) {
  return new Version(DosStamp{}, -1, std::move(locations), 0);
}

int CompareVersions(Item* x, Item* y) {
  Version* a = static_cast<Version*>(x);
  Version* b = static_cast<Version*>(y);
  // Must come before the stamps, as an absent version's stamp means nothing. This equality doesn't
  // carry over: two differing versions both equal an absent one, yet not each other.
  if (a->size == -1 || b->size == -1) return 0;
  return CompareRest(a, b, CompareStamps(b->stamp, a->stamp), 0xFF);
}

int CompareVersionsToMinute(Item* x, Item* y) {
  Version* a = static_cast<Version*>(x);
  Version* b = static_cast<Version*>(y);
  if (a->size == -1 || b->size == -1) return 0;
  // The mask is 0xDF, so attributes 0x21 and 0x01 both count as 0x01 and tie. The swapped stamps
  // put the newer first.
  return CompareRest(a, b, CompareStampsToMinute(b->stamp, a->stamp), uint8_t(~0x20));
}
