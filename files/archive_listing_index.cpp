// ListingIndex: one parse of a captured listing, kept for the levels of its archive.
#include "files/archive_listing_index.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "names/archive_type.h"
#include "names/path_name.h"
#include "files/error_report.h"
#include "files/open_file.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

constexpr int kMaxWords = 9;  // words of one entry, across its lines

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The words of one entry, numbered from 1; a word past the ones present is empty. Words are
// kept whole (member paths inside an archive have no length bound on Linux), as views into the
// listing's text.
struct EntryWords {
  std::string_view words[kMaxWords];
  int count = 0;

  void AddLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && count < kMaxWords) {
      while (i < line.size() && IsBlank(static_cast<unsigned char>(line[i]))) ++i;
      if (i == line.size()) break;
      std::size_t start = i;
      while (i < line.size() && !IsBlank(static_cast<unsigned char>(line[i]))) ++i;
      words[count++] = line.substr(start, i - start);
    }
  }
  std::string_view Word(int n) const { return (n >= 1 && n <= count) ? words[n - 1] : std::string_view(); }
};

// Reads the decimal numbers of a word that are separated by single non-blank characters.
int ReadNumbers(std::string_view word, long long* numbers, int most) {
  int found = 0;
  std::size_t i = 0;
  while (found < most && i < word.size()) {
    if (word[i] < '0' || word[i] > '9') return found;
    long long value = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') {
      if (value < 100000000000000000LL) value = value * 10 + (word[i] - '0');
      ++i;
    }
    numbers[found++] = value;
    ++i;  // the one separating character
  }
  return found;
}

long long WordValue(std::string_view word) {
  long long n = 0;
  return ReadNumbers(word, &n, 1) == 1 ? n : 0;
}

// The month of an English three-letter abbreviation ("Mar" 3), 0 when it is none.
int MonthOfName(std::string_view word) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (word.size() < 3) return 0;
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    for (int k = 0; k < 3; ++k) {
      if (std::tolower(static_cast<unsigned char>(word[std::size_t(k)])) !=
          std::tolower(static_cast<unsigned char>(kMonths[m * 3 + k]))) {
        same = false;
      }
    }
    if (same) return m + 1;
  }
  return 0;
}

// The DOS year field: two-digit years 80-99 are 1980-1999 and 00-79 are 2000-2079; longer
// years stand as they are; the result is clamped to what the field holds.
int YearField(long long year) {
  if (year < 80) {
    year += 2000;
  } else if (year < 100) {
    year += 1900;
  }
  long long field = year - 1980;
  if (field < 0) field = 0;
  if (field > 127) field = 127;
  return int(field);
}

DosStamp EntryStamp(const ArchiveType& type, const EntryWords& words) {
  long long day = 0, month = 0, year = 0;
  if (type.dateWord != 0) {
    long long n[3] = {0, 0, 0};
    ReadNumbers(words.Word(type.dateWord), n, 3);
    auto at = [&n](int k) { return (k >= 1 && k <= 3) ? n[k - 1] : 0; };
    day = at(type.dayWord);
    month = at(type.monthWord);
    year = at(type.yearWord);
  } else {
    day = WordValue(words.Word(type.dayWord));
    year = WordValue(words.Word(type.yearWord));
    month = WordValue(words.Word(type.monthWord));
    if (month == 0) month = MonthOfName(words.Word(type.monthWord));
  }
  long long t[2] = {0, 0};
  ReadNumbers(words.Word(type.timeWord), t, 2);
  // A date or time that no clock shows (month 13, 25:61) is not known: it stays 0, as a
  // folded directory's does, instead of wrapping into the bit fields as another date.
  DosStamp stamp;
  if (month <= 12 && day <= 31)
    stamp.date = uint16_t((YearField(year) << 9) | (month << 5) | day);
  if (t[0] <= 23 && t[1] <= 59) stamp.time = uint16_t((t[0] << 11) | (t[1] << 5));
  return stamp;
}

uint8_t AttributesOf(std::string_view letters) {
  uint8_t attributes = 0;
  for (char c : letters) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'S': attributes |= 4; break;
      case 'H': attributes |= 2; break;
      case 'R': attributes |= 1; break;
      case 'D': attributes |= 16; break;
      default: break;
    }
  }
  return attributes;
}

// Names the program will not take: empty, rooted, with a drive, or with an empty, "." or
// ".." component (a member must not name anything outside its archive's tree), or holding a
// NUL byte (the entry's name would end there and name another member).
bool AcceptableName(std::string_view name) {
  if (name.empty() || name[0] == '\\' || name.find(':') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find('\\', start);
    std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// The line that ends the entries: its first word is all hyphens and holds the separator.
bool IsEndSeparator(std::string_view line, const char* endSeparator) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(static_cast<unsigned char>(line[start]))) ++start;
  std::size_t end = start;
  while (end < line.size() && line[end] == '-') ++end;
  if (end == start || (end < line.size() && !IsBlank(static_cast<unsigned char>(line[end])))) return false;
  return line.substr(start, end - start).find(endSeparator) != std::string::npos;
}

// The stored name of a listing's last field, "\xNN" escapes undone, appended to `name`.
void AppendStoredName(std::string_view field, std::string& name) {
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
      int value = 0;
      bool ok = true;
      for (std::size_t k = i + 2; k < i + 4; ++k) {
        char c = field[k];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) ok = false;
        value = value * 16 + digit;
      }
      if (ok) {
        name += char(value);
        i += 3;
        continue;
      }
    }
    if (field[i] == '\r' || field[i] == '\n') continue;  // the line's end
    name += field[i];
  }
}

// The lines of a listing's text, each with its line feed; the last one may have none.
class ListingLines {
 public:
  explicit ListingLines(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    std::size_t end = rest_.find('\n');
    end = end == std::string_view::npos ? rest_.size() : end + 1;
    line = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return true;
  }

 private:
  std::string_view rest_;
};

// The whole of an open listing file; false after a reported read failure. A file shorter than
// it was when opened ends its data there.
bool ReadWhole(OpenFile* file, std::string& text) {
  constexpr std::size_t kChunk = 1 << 20;
  text.clear();
  for (int64_t at = 0; at < file->size;) {
    std::size_t want = std::size_t(std::min<int64_t>(int64_t(kChunk), file->size - at));
    std::size_t had = text.size();
    text.resize(had + want);
    int64_t n = dos::ReadAt(file->handle, text.data() + had, want, at);
    if (n < 0) {
      MReportErrorI("read()", dos::LastError());
      return false;
    }
    text.resize(had + std::size_t(n));
    if (n == 0) break;
    at += n;
  }
  return true;
}

// The last parse, and the capture it was made from.
struct KeptIndex {
  std::string capture;  // the captured listing's path text
  bool valid = false;
  dos::FileIdentity identity;  // the listing file's, when parsed
  ListingIndex index;
};

KeptIndex& Kept() {
  static KeptIndex kept;
  return kept;
}

// How many file members no level shows: a level's entry of a name is what the first member
// giving that name makes it (a file when that member is the file of that name, else a
// folder), so a member below a name a file took, or a file of a name a folder took (or an
// equal file before it), is never listed.
uint32_t CountHiddenByName(const ListingIndex& index) {
  std::unordered_map<std::string_view, bool> folder;  // name -> whether it is a folder
  folder.reserve(index.members.size());
  uint32_t hidden = 0;
  for (const ListedMember& m : index.members) {
    std::string_view name = index.Name(m);
    bool shown = true;
    for (std::size_t slash = name.find('\\'); slash != std::string_view::npos; slash = name.find('\\', slash + 1)) {
      auto [at, made] = folder.emplace(name.substr(0, slash), true);
      if (!made && !at->second) shown = false;
    }
    auto [at, made] = folder.emplace(name, m.directoryMember);
    if (!made && !(m.directoryMember && at->second)) shown = false;
    if (!shown && !m.directoryMember) ++hidden;
  }
  return hidden;
}

}  // namespace

bool ParseListing(std::string_view listing, const ArchiveType& type, ListingIndex& index) {
  index.members.clear();
  index.text.clear();
  index.firstByName.clear();
  index.unsafeNames = 0;
  index.hiddenByName = 0;
  index.everyNameStored = true;
  ListingLines lines(listing);
  // The heading line, and the separator right below it.
  std::string_view line;
  bool pending = false;
  for (;;) {
    if (!pending && !lines.Next(line)) return false;
    pending = false;
    if (line.find(type.heading) == std::string_view::npos) continue;
    if (!lines.Next(line)) return false;
    if (line.find(type.separator) != std::string_view::npos) break;
    pending = true;  // the search goes on from this line
  }
  std::string& text = index.text;
  while (lines.Next(line)) {
    if (IsEndSeparator(line, type.endSeparator)) break;
    EntryWords words;
    words.AddLine(line);
    for (int k = 1; k < type.linesPerEntry; ++k) {
      if (!lines.Next(line)) return false;  // cut off inside an entry
      words.AddLine(line);
    }
    ListedMember m;
    m.nameAt = uint32_t(text.size());
    text += words.Word(type.nameWord);
    for (std::size_t i = m.nameAt; i < text.size(); ++i)
      text[i] = text[i] == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(text[i])));
    // A member that is a directory itself ("SUB/") names that directory.
    m.directoryMember = text.size() > m.nameAt && text.back() == '\\';
    if (m.directoryMember) text.pop_back();
    m.nameSize = uint32_t(text.size() - m.nameAt);
    if (!AcceptableName(std::string_view(text).substr(m.nameAt))) {
      text.resize(m.nameAt);
      ++index.unsafeNames;
      continue;
    }
    // The stand-in archivers end an entry's last line with a tab and the stored name.
    m.storedAt = uint32_t(text.size());
    // A link member's line then ends in one more tab and the link's target.
    std::size_t tab = line.find('\t');
    std::size_t linkTab = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
    if (tab != std::string_view::npos) AppendStoredName(line.substr(tab + 1, linkTab - (tab + 1)), text);
    m.storedSize = uint32_t(text.size() - m.storedAt);
    if (m.storedSize == 0) index.everyNameStored = false;
    m.linkAt = uint32_t(text.size());
    if (linkTab != std::string_view::npos) {
      AppendStoredName(line.substr(linkTab + 1), text);
      m.link = true;
    }
    m.linkSize = uint32_t(text.size() - m.linkAt);
    m.length = WordValue(words.Word(type.lengthWord));
    m.attributes = type.attributeWord != 0 ? AttributesOf(words.Word(type.attributeWord)) : 0;
    m.stamp = EntryStamp(type, words);
    // Names are found by 32-bit offsets: a listing of more than 4 GiB of names is unreadable.
    if (text.size() > UINT32_MAX) return false;
    index.members.push_back(m);
  }
  index.hiddenByName = CountHiddenByName(index);
  return true;
}

std::string LeftOutNotice(const ListingIndex& index, const std::string& shown) {
  uint32_t total = index.unsafeNames + index.hiddenByName;
  if (total == 0) return std::string();
  auto members = [](uint32_t n) { return std::to_string(n) + (n == 1 ? " member" : " members"); };
  std::string text = shown + "\nholds " + members(total) + " that " + (total == 1 ? "is" : "are") + " not listed:";
  if (index.unsafeNames > 0)
    text += "\n" + members(index.unsafeNames) + (index.unsafeNames == 1 ? " whose name" : " whose names") +
            " would leave the archive's tree (\"..\", a root or a drive)";
  if (index.hiddenByName > 0)
    text += "\n" + members(index.hiddenByName) + " hidden by a file or link of " +
            (index.hiddenByName == 1 ? "its" : "their") + " folder's name";
  return text + ".";
}

const ListedMember* FindListedMember(const ListingIndex& index, std::string_view inner) {
  if (index.firstByName.empty() && !index.members.empty()) {
    index.firstByName.reserve(index.members.size());
    for (uint32_t i = 0; i < index.members.size(); ++i)
      if (!index.members[i].directoryMember) index.firstByName.emplace(index.Name(index.members[i]), i);
  }
  std::string upper(inner);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  auto it = index.firstByName.find(upper);
  return it == index.firstByName.end() ? nullptr : &index.members[it->second];
}

const ListingIndex* IndexOfArchive(PathName* archive, const ArchiveType& type) {
  Ref<OpenFile> file(OpenPathFile(archive));
  if (file == nullptr) return nullptr;
  KeptIndex& kept = Kept();
  if (kept.valid && kept.identity == file->identity && kept.capture == file->file->path) {
    return &kept.index;
  }
  kept.valid = false;  // nothing is kept while the new parse is made
  std::string text;
  if (!ReadWhole(file.get(), text) || !ParseListing(text, type, kept.index)) {
    kept.index = ListingIndex();
    return nullptr;
  }
  kept.capture = file->file->path;
  kept.identity = file->identity;
  kept.valid = file->identified;
  return &kept.index;
}
