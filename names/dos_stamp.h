// DosStamp: a file's DOS time stamp, the two 16-bit words DOS keeps, and its text forms.
//
// The time word holds the hour (bits 15-11), minute (10-5) and seconds / 2 (4-0); the date
// word the year - 1980 (15-9), month (8-5) and day (4-0). Stamps are compared as what they
// are, unsigned words (hours from 16 and years from 2044 set bit 15), date first.
//
//   DosStamp s{time, date};
//   StampTextSeconds(out, s);   // "1994-05-01 12:30:44"
#pragma once
#include <cstdint>
#include <iosfwd>

struct DosStamp {
  uint16_t time = 0;
  uint16_t date = 0;
};

// "YYYY-MM-DD HH:MM"; the stream's fill character is restored afterwards.
void StampText(std::ostream& stream, DosStamp stamp);
// StampText, then ":SS".
void StampTextSeconds(std::ostream& stream, DosStamp stamp);
// Date word, then time word, as unsigned words: -1, 0 or +1.
int CompareStamps(DosStamp a, DosStamp b);
// Date word, then hour, then minute; the seconds are ignored.
int CompareStampsToMinute(DosStamp a, DosStamp b);
