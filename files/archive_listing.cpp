// The archive branch of ListDirectory: an archiver's listing read line by line and parsed by
// the archive type's column table.
#include "files/archive_listing.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "dirmodel/archive_type.h"
#include "dirmodel/dos_stamp.h"
#include "dirmodel/name_entry.h"
#include "dirmodel/name_tool.h"
#include "dirmodel/path_name.h"
#include "dirmodel/version.h"
#include "files/byte_reader.h"
#include "files/list_directory.h"
#include "files/name_match.h"
#include "files/open_file.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "platform/names83/names83.h"

namespace {

constexpr int kMaxWords = 9;  // words of one entry, across its lines

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The words of one entry, numbered from 1; a word past the ones present is empty. Words are
// kept whole: member paths inside an archive have no length bound on Linux.
struct EntryWords {
  std::string words[kMaxWords];
  int count = 0;

  void AddLine(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && IsBlank(static_cast<unsigned char>(line[i]))) ++i;
      if (i == line.size()) break;
      std::size_t start = i;
      while (i < line.size() && !IsBlank(static_cast<unsigned char>(line[i]))) ++i;
      if (count < kMaxWords) words[count++].assign(line, start, i - start);
    }
  }
  const std::string& Word(int n) const {
    static const std::string empty;
    return (n >= 1 && n <= count) ? words[n - 1] : empty;
  }
};

// Reads the decimal numbers of a word that are separated by single non-blank characters.
int ReadNumbers(const std::string& word, long long* numbers, int most) {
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

long long WordValue(const std::string& word) {
  long long n = 0;
  return ReadNumbers(word, &n, 1) == 1 ? n : 0;
}

// The month of an English three-letter abbreviation ("Mar" 3), 0 when it is none.
int MonthOfName(const std::string& word) {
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

uint8_t AttributesOf(const std::string& letters) {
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
bool AcceptableName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find('\\', start);
    std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// The line that ends the entries: its first word is all hyphens and holds the separator.
bool IsEndSeparator(const std::string& line, const char* endSeparator) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(static_cast<unsigned char>(line[start]))) ++start;
  std::size_t end = start;
  while (end < line.size() && line[end] == '-') ++end;
  if (end == start || (end < line.size() && !IsBlank(static_cast<unsigned char>(line[end])))) return false;
  return line.substr(start, end - start).find(endSeparator) != std::string::npos;
}

// Reads the listing a line at a time through the cached blocks. A listing is read once from
// start to end, so its lines are not memoised as a browsed file's are.
class ListingReader {
 public:
  explicit ListingReader(Ref<OpenFile> file) {
    reader_.Init(file.get(), 0, -1);  // the reader holds its own user
  }
  // The next line of any length, its line feed included; false at the end of the data and
  // when the line could not be read whole (a failed block read), so a line cut short never
  // becomes an entry. Failed() tells the two apart.
  bool Next(std::string& line) {
    line.clear();
    for (int c; (c = reader_.Next()) != -1;) {
      line.push_back(char(c));
      if (c == '\n') break;
    }
    return !line.empty() && !Failed();
  }
  bool Failed() const { return reader_.failed != 0; }

 private:
  ByteReader reader_;
};

// The stored name of a listing's last field: "\xNN" escapes undone.
std::string StoredName(const std::string& field) {
  std::string name;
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
  return name;
}

// The number of "\"-separated components of an inner prefix ("SUB\DEEP\" has 2).
std::size_t ComponentCount(const std::string& prefix) {
  return std::size_t(std::count(prefix.begin(), prefix.end(), '\\'));
}

// Component `n` (from 0) of a "/"-separated stored name, or "" when it has fewer.
std::string StoredComponent(const std::string& stored, std::size_t n) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    start = stored.find('/', start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  std::size_t end = stored.find('/', start);
  return stored.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

Item* ListArchiveLevel(Ref<PathName> path, int pickerFlag, const char* mask, int hostNames) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path.get(), inner));
  if (!archive) return EmptyItem();
  const ArchiveType* type = FindArchiveType(archive->type->Text());
  if (type == nullptr) return EmptyItem();
  Ref<OpenFile> file(OpenPathFile(archive.get()));
  if (file == nullptr) return EmptyItem();
  ListingReader reader(std::move(file));
  if (mask == nullptr) mask = "*.*";
  for (char& c : inner) c = char(std::toupper(static_cast<unsigned char>(c)));

  // The heading line, and the separator right below it.
  std::string line;
  bool pending = false;
  for (;;) {
    if (!pending && !reader.Next(line)) return EmptyItem();
    pending = false;
    if (line.find(type->heading) == std::string::npos) continue;
    if (!reader.Next(line)) return EmptyItem();
    if (line.find(type->separator) != std::string::npos) break;
    pending = true;  // the search goes on from this line
  }

  bool valid = inner.empty();
  CollectionCursor result(EmptyCollection(), MakeNameTool(hostNames));
  std::set<std::string> taken;
  std::string prefix = inner.empty() ? std::string() : inner + "\\";
  for (;;) {
    if (!reader.Next(line)) {
      if (reader.Failed()) return EmptyItem();  // the rest of the listing cannot be read
      break;
    }
    if (IsEndSeparator(line, type->endSeparator)) break;
    EntryWords words;
    words.AddLine(line);
    for (int k = 1; k < type->linesPerEntry; ++k) {
      if (!reader.Next(line)) return EmptyItem();  // cut off inside an entry
      words.AddLine(line);
    }
    // The stand-in archivers end an entry's last line with a tab and the stored name.
    std::size_t tab = line.find('\t');
    std::string stored = tab != std::string::npos ? StoredName(line.substr(tab + 1)) : std::string();
    std::string name = words.Word(type->nameWord);
    for (char& c : name) c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
    // A member that is a directory itself ("SUB/") names that directory.
    bool directoryMember = !name.empty() && name.back() == '\\';
    if (directoryMember) name.pop_back();
    if (!AcceptableName(name)) continue;
    if (directoryMember && name == inner) {
      valid = true;  // the listed directory itself, perhaps empty
      continue;
    }
    std::string relative = name;
    if (!prefix.empty()) {
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      relative = name.substr(prefix.size());
      valid = true;
    }
    bool directory = directoryMember;
    std::size_t slash = relative.find('\\');
    if (slash != std::string::npos) {
      relative.resize(slash);
      directory = true;
    }
    if (!MatchName(mask, relative.c_str())) continue;
    if (pickerFlag != 0 && !directory) continue;
    if (!taken.insert(relative).second) continue;

    DosStamp stamp;
    int64_t length = 0;
    uint8_t attributes = 0x10;
    if (!directory) {
      length = WordValue(words.Word(type->lengthWord));
      attributes = type->attributeWord != 0 ? AttributesOf(words.Word(type->attributeWord)) : 0;
      stamp = EntryStamp(*type, words);
    }
    Ref<Collection> locations(Single(path.Share()));
    Version* version = MakeVersion(stamp, length, std::move(locations), attributes);
    // The entry's host name is the stored name's component at this level; a listing that
    // names members by their aliases only gives an entry that is one row with the entry of its
    // alias in any tree.
    EntryNames names;
    names.alias = relative.c_str();
    std::string host = StoredComponent(stored, prefix.empty() ? 0 : ComponentCount(prefix));
    std::string own;
    if (host.empty()) {
      names.hostUnknown = true;
    } else {
      names.host = host.c_str();
      if (!names83::IsOwnAlias(host, relative)) {
        own = names83::Alias(host);
        names.ownAlias = own.c_str();
      }
    }
    result.Insert(MakeNameEntry(names, attributes, Adopt(Single(version)), kFileEntry), 1);
    // An archive of more members than the heap can hold is unreadable, never the end of the
    // program: the room is looked at every so many entries, as a disk listing does.
    if (taken.size() % 256 == 0 && !HeapHasRoomFor(0)) {
      NoteListingRanOutOfRoom();
      return EmptyItem();
    }
  }
  if (!valid) return EmptyItem();
  return result.Result();
}
