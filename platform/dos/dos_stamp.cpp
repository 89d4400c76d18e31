// DOS time and date words from host times and back.
//
// A DOS stamp holds local time: date bits 0-4 day, 5-8 month, 9-15 years since 1980; time
// bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2. Times outside the range the words can hold
// are clamped to its ends.
#include <time.h>

#include "platform/dos/dos_find.h"

namespace dos {

int DosStampRange(std::time_t when) {
  struct tm t;
  if (!localtime_r(&when, &t)) return when < 0 ? -1 : 1;
  if (t.tm_year + 1900 < 1980) return -1;
  if (t.tm_year + 1900 > 2107) return 1;
  return 0;
}

void DosStampFromTime(std::time_t when, std::uint16_t& time, std::uint16_t& date) {
  struct tm t;
  int range = DosStampRange(when);
  if (range < 0 || (range == 0 && !localtime_r(&when, &t))) {
    time = 0;
    date = (1 << 5) | 1;  // 1980-01-01 00:00:00
    return;
  }
  if (range > 0) {
    time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);  // 23:59:58
    date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);  // 2107-12-31
    return;
  }
  int seconds = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second stays in its minute
  time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (seconds / 2));
  date = static_cast<std::uint16_t>(((t.tm_year + 1900 - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

bool LocalTimeOf(std::int64_t hostTime, LocalTime& local) {
  std::int64_t seconds = hostTime / 1000000000 - (hostTime % 1000000000 < 0 ? 1 : 0);
  std::time_t when = static_cast<std::time_t>(seconds);
  struct tm t;
  if (!localtime_r(&when, &t)) return false;
  local.year = static_cast<long long>(t.tm_year) + 1900;
  local.month = t.tm_mon + 1;
  local.day = t.tm_mday;
  local.hour = t.tm_hour;
  local.minute = t.tm_min;
  local.second = t.tm_sec;
  return true;
}

std::time_t TimeFromDosStamp(std::uint16_t time, std::uint16_t date) {
  struct tm t {};
  t.tm_year = ((date >> 9) & 127) + 1980 - 1900;
  t.tm_mon = ((date >> 5) & 15) - 1;
  t.tm_mday = date & 31;
  t.tm_hour = (time >> 11) & 31;
  t.tm_min = (time >> 5) & 63;
  t.tm_sec = (time & 31) * 2;
  t.tm_isdst = -1;
  return mktime(&t);
}

}  // namespace dos
