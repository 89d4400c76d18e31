// Formatting the four listings (see listing.h for the columns).
//
// The layouts follow the DOS archivers' own verbose listings; columns the readers cannot
// know (libarchive reports neither method, packed size nor CRC) show "-" so that every
// field stays one word.
#include "archivers/listing.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace dosarc {
namespace {

struct Stamp {
  int year, month, day, hour, minute, second;
};

Stamp LocalStamp(std::time_t t) {
  // Members packed together share their second: the last conversion is kept.
  static std::time_t lastTime = 0;
  static Stamp last{};
  static bool known = false;
  if (known && t == lastTime) return last;
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {1980, 1, 1, 0, 0, 0};
  Stamp s{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  // A two-digit year can only say 1980-2079.
  if (s.year < 1980) s = {1980, 1, 1, 0, 0, 0};
  if (s.year > 2079) s = {2079, 12, 31, 23, 59, 58};
  lastTime = t;
  last = s;
  known = true;
  return s;
}

// The entry lines are nearly all of a listing (100,000 of them for a large archive), so they
// are appended field by field rather than through a format string; each helper does what the
// printf conversion named beside it does.

void Pad(std::string& out, std::size_t length, std::size_t width) {
  if (length < width) out.append(width - length, ' ');
}

// %*s (right) or %-*s (left) of a text.
void Field(std::string& out, std::string_view text, std::size_t width, bool left = false) {
  if (!left) Pad(out, text.size(), width);
  out += text;
  if (left) Pad(out, text.size(), width);
}

// The same of one listing word: blanks and control bytes would split it, so they become "_";
// an empty text is "-".
void WordField(std::string& out, std::string_view text, std::size_t width = 0, bool left = false) {
  if (text.empty()) text = "-";
  if (!left) Pad(out, text.size(), width);
  std::size_t start = out.size();
  out += text;
  for (std::size_t i = start; i < out.size(); ++i) {
    unsigned char u = static_cast<unsigned char>(out[i]);
    if (u <= ' ' || u == 0x7F) out[i] = '_';
  }
  if (left) Pad(out, text.size(), width);
}

// %*llu.
void NumberField(std::string& out, unsigned long long n, std::size_t width) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[sizeof digits - ++count] = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  Field(out, std::string_view(digits + sizeof digits - count, count), width);
}

// %02d of a clock or calendar number (0-99).
void TwoDigits(std::string& out, int n) {
  out += char('0' + n / 10 % 10);
  out += char('0' + n % 10);
}

// "%02d:%02d" of the stamp's hour and minute.
void HourMinute(std::string& out, const Stamp& s) {
  TwoDigits(out, s.hour);
  out += ':';
  TwoDigits(out, s.minute);
}

// "%02d:%02d:%02d" of the stamp's hour, minute and second: the time of LZH and ZOO lines.
void HourMinuteSecond(std::string& out, const Stamp& s) {
  HourMinute(out, s);
  out += ':';
  TwoDigits(out, s.second);
}

// "%02d-%02d-%02d  %02d:%02d" of month, day, year and time: the stamp of ARC and ZIP lines.
void MonthDayYearAndTime(std::string& out, const Stamp& s) {
  TwoDigits(out, s.month);
  out += '-';
  TwoDigits(out, s.day);
  out += '-';
  TwoDigits(out, s.year % 100);
  out += "  ";
  HourMinute(out, s);
}

// One listing word as a string (headings and totals).
std::string Word(std::string_view text) {
  std::string out;
  WordField(out, text);
  return out;
}

// The stored name as the end of an entry's last line: a tab, then the name it lands under (its
// stored name but for a further member of one name) with the bytes that would end or split
// the line escaped.
void AppendEscaped(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '\\') {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
}

// A link's target follows as one more field.
void AppendStoredField(std::string& out, const Member& m) {
  out += '\t';
  AppendEscaped(out, m.landingPath.empty() ? m.hostPath : m.landingPath);
  if (m.link && !m.linkTarget.empty()) {
    out += '\t';
    AppendEscaped(out, m.linkTarget);
  }
}

std::string Number(long long n) { return std::to_string(n); }

std::string Packed(const Member& m) { return m.packed < 0 ? "-" : Number(m.packed); }

// Savings in percent, as the DOS archivers print their ratio.
std::string Ratio(const Member& m) {
  if (m.packed < 0) return "-";
  if (m.length == 0) return "0%";
  long long saved = 100 - static_cast<long long>((static_cast<double>(m.packed) * 100.0) / static_cast<double>(m.length));
  return Number(saved) + "%";
}

std::string Crc(const Member& m, int digits) {
  if (m.crc < 0) return "-";
  static const char kHex[] = "0123456789abcdef";
  std::string text(static_cast<std::size_t>(digits), '0');
  unsigned long long value = static_cast<unsigned long long>(m.crc);
  for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kHex[value & 15];
  return text;
}

std::string Format(const char* format, auto... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<std::size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

bool withStoredNames = false;

// The end of an entry's last line: its stored name when asked for, then the line end.
void LineEnd(std::string& out, const Member& m) {
  if (withStoredNames) AppendStoredField(out, m);
  out += '\n';
}

struct Totals {
  unsigned long long files = 0, length = 0, packed = 0;
  bool packedKnown = true;
  void Add(const Member& m) {
    ++files;
    length += m.length;
    if (m.packed < 0) packedKnown = false;
    else packed += static_cast<unsigned long long>(m.packed);
  }
  std::string PackedText() const { return packedKnown ? Number(static_cast<long long>(packed)) : "-"; }
};

std::string Arc(const std::string& archive, const std::vector<const Member*>& members) {
  std::string out = "Searching: " + Word(archive) + "\n\n";
  out += "Filename        Length   Method     Size   Ratio   Date      Time    CRC\n";
  out += "--------        ------   ------     ----   -----   ----      ----    ---\n";
  Totals totals;
  for (const Member* m : members) {
    Stamp s = LocalStamp(m->mtime);
    // "%-12s  %10llu   %-8s %8s   %4s   %02d-%02d-%02d  %02d:%02d   %s"
    WordField(out, m->shownName, 12, true);
    out += "  ";
    NumberField(out, m->length, 10);
    out += "   ";
    WordField(out, m->method, 8, true);
    out += ' ';
    Field(out, Packed(*m), 8);
    out += "   ";
    Field(out, Ratio(*m), 4);
    out += "   ";
    MonthDayYearAndTime(out, s);
    out += "   ";
    out += Crc(*m, 4);
    LineEnd(out, *m);
    totals.Add(*m);
  }
  out += "--------        ------              ----   -----\n";
  out += Format("%4llu files    %10llu            %8s\n", totals.files, totals.length, totals.PackedText().c_str());
  return out;
}

std::string Lzh(const std::string& archive, const std::vector<const Member*>& members) {
  std::string out = "Listing of archive : " + Word(archive) + "\n\n";
  out += "  Name          Original    Packed  Ratio   Date     Time   Attr Type  CRC\n";
  out += "--------------  --------  -------- ------ -------- -------- ---- ----- ----\n";
  Totals totals;
  for (const Member* m : members) {
    Stamp s = LocalStamp(m->mtime);
    std::string attr = std::string("a") + (m->hidden ? 'h' : '-') + (m->system ? 's' : '-') + (m->readOnly ? 'r' : 'w');
    out += "  ";
    WordField(out, m->shownName);
    out += '\n';
    // "              %10llu  %8s %6s %02d-%02d-%02d %02d:%02d:%02d %s %-5s %s"
    out += "              ";
    NumberField(out, m->length, 10);
    out += "  ";
    Field(out, Packed(*m), 8);
    out += ' ';
    Field(out, Ratio(*m), 6);
    out += ' ';
    TwoDigits(out, s.year % 100);
    out += '-';
    TwoDigits(out, s.month);
    out += '-';
    TwoDigits(out, s.day);
    out += ' ';
    HourMinuteSecond(out, s);
    out += ' ';
    out += attr;
    out += ' ';
    WordField(out, m->method, 5, true);
    out += ' ';
    out += Crc(*m, 4);
    LineEnd(out, *m);
    totals.Add(*m);
  }
  out += "--------------  --------  -------- ------ -------- -------- ---- ----- ----\n";
  out += Format("%6llu files  %10llu  %8s\n", totals.files, totals.length, totals.PackedText().c_str());
  return out;
}

std::string Zip(const std::string& archive, const std::vector<const Member*>& members,
                const char* searching = "Searching ZIP: ") {
  std::string out = searching + Word(archive) + "\n\n";
  out += " Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name\n";
  out += " ------  ------   ----- -----   ----    ----   -------- ----  ----\n";
  Totals totals;
  for (const Member* m : members) {
    Stamp s = LocalStamp(m->mtime);
    std::string attr = std::string() + (m->hidden ? 'h' : '-') + (m->system ? 's' : '-') + (m->readOnly ? 'r' : 'w') + '-';
    // "%7llu  %-7s %7s  %4s  %02d-%02d-%02d  %02d:%02d  %8s  %s  %s"
    NumberField(out, m->length, 7);
    out += "  ";
    WordField(out, m->method, 7, true);
    out += ' ';
    Field(out, Packed(*m), 7);
    out += "  ";
    Field(out, Ratio(*m), 4);
    out += "  ";
    MonthDayYearAndTime(out, s);
    out += "  ";
    Field(out, Crc(*m, 8), 8);
    out += "  ";
    out += attr;
    out += "  ";
    WordField(out, m->shownName);
    LineEnd(out, *m);
    totals.Add(*m);
  }
  out += " ------          ------  ---                                  -------\n";
  out += Format("%7llu          %7s                                      %7llu\n", totals.length,
                totals.PackedText().c_str(), totals.files);
  return out;
}

std::string Zoo(const std::string& archive, const std::vector<const Member*>& members) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string out = "Archive " + Word(archive) + ":\n";
  out += "Length    CF  Size Now  Date      Time\n";
  out += "--------  --- --------  --------- --------\n";
  Totals totals;
  for (const Member* m : members) {
    Stamp s = LocalStamp(m->mtime);
    // "%8llu  %3s %8s  %2d %s %02d %02d:%02d:%02d   %s"
    NumberField(out, m->length, 8);
    out += "  ";
    Field(out, Ratio(*m), 3);
    out += ' ';
    Field(out, Packed(*m), 8);
    out += "  ";
    NumberField(out, static_cast<unsigned long long>(s.day), 2);
    out += ' ';
    out += kMonths[s.month - 1];
    out += ' ';
    TwoDigits(out, s.year % 100);
    out += ' ';
    HourMinuteSecond(out, s);
    out += "   ";
    WordField(out, m->shownName);
    LineEnd(out, *m);
    totals.Add(*m);
  }
  out += "--------  --- --------  --------- --------\n";
  out += Format("%8llu      %8s  %5llu file%s\n", totals.length, totals.PackedText().c_str(), totals.files,
                totals.files == 1 ? "" : "s");
  return out;
}

}  // namespace

std::string FormatListing(Dialect dialect, const std::string& archiveName, const std::vector<Member>& members,
                          bool storedNames) {
  withStoredNames = storedNames;
  std::vector<const Member*> shown;
  shown.reserve(members.size());
  for (const Member& m : members)
    if (!m.directory) shown.push_back(&m);
  switch (dialect) {
    case Dialect::Arc: return Arc(archiveName, shown);
    case Dialect::Lzh: return Lzh(archiveName, shown);
    case Dialect::Zip: return Zip(archiveName, shown);
    case Dialect::Zoo: return Zoo(archiveName, shown);
    case Dialect::Unpack: return Zip(archiveName, shown, "Searching: ");
  }
  return {};
}

}  // namespace dosarc
