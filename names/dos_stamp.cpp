// DOS time stamps: text forms and the two orders.
#include "names/dos_stamp.h"

#include <iomanip>
#include <ostream>

namespace {
// Turns the packed words of a DOS stamp into text and orders stamps by date, then time, with
// CompareWords beneath both orders.
int CompareWords(unsigned a, unsigned b) { return a < b ? -1 : (a > b ? 1 : 0); }
}  // namespace

void StampText(std::ostream& stream, DosStamp s) {
  char fill = stream.fill('0');
  // Date word 7329 gives 1980 + 14, month 5, day 1: "1994-05-01". A width lasts for one number
  // only, so each sets its own.
  stream << std::setw(4) << (1980 + (s.date >> 9)) << '-' << std::setw(2) << ((s.date >> 5) & 15)
         << '-' << std::setw(2) << (s.date & 31) << ' ' << std::setw(2) << (s.time >> 11) << ':'
         << std::setw(2) << ((s.time >> 5) & 63);
  stream.fill(fill);
}

void StampTextSeconds(std::ostream& stream, DosStamp s) {
  StampText(stream, s);
  char fill = stream.fill('0');
  // The low five bits count two-second steps, so 22 prints as "44".
  stream << ':' << std::setw(2) << 2 * (s.time & 31);
  stream.fill(fill);
}

int CompareStamps(DosStamp a, DosStamp b) {
  int r = CompareWords(a.date, b.date);
  return r != 0 ? r : CompareWords(a.time, b.time);
}

int CompareStampsToMinute(DosStamp a, DosStamp b) {
  int r = CompareWords(a.date, b.date);
  // Hour and minute are compared apart from the low five bits, so 12:30:02 equals 12:30:44.
  if (r == 0) r = CompareWords(a.time >> 11, b.time >> 11);
  if (r == 0) r = CompareWords((a.time >> 5) & 63, (b.time >> 5) & 63);
  return r;
}
