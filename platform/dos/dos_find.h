// Directory search: find first / find next, with DOS names, attributes and stamps.
//
// FindFirst takes a search text (DOS directory + "\" + mask) and an attribute mask, reads the
// directory once and keeps the matching records, sorted, in the FindData; FindNext hands them
// out one at a time. Masks use DOS wildcard rules on 8.3 names: "*" and "?" apply to the name
// and the extension separately ("*.*" matches every name, "*" only names without extension).
//
//   dos::FindData f;
//   for (int r = dos::FindFirst("C:\\WORK\\*.*", dos::kHidden | dos::kSystem | dos::kDirectory, f);
//        r == 0; r = dos::FindNext(f))
//     use(f.name, f.attributes, f.time, f.date, f.size);
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Attribute bits.
enum Attribute : std::uint8_t {
  kReadOnly = 1,    // not writable by this user
  kHidden = 2,      // host name begins with "."
  kSystem = 4,      // neither regular file nor directory: device, FIFO, socket, dangling link
  kVolume = 8,      // never set here
  kDirectory = 16,
  kArchive = 32,    // every regular file
};

// The search mask that finds every entry but volume labels: hidden, system and directories.
constexpr unsigned kEveryEntry = kHidden | kSystem | kDirectory;

// One directory entry as DOS reports it.
struct FindRecord {
  std::string name;          // 8.3 upper-case name ("." and ".." too)
  std::string host;          // the host name byte for byte ("" for "." and ".." and the
                             // temporary directory), for acting on exactly this entry
  std::uint8_t attributes = 0;
  std::uint16_t time = 0;    // DOS time word of the local modification time
  std::uint16_t date = 0;    // DOS date word
  std::uint64_t size = 0;    // 0 for directories
  bool link = false;         // the host entry is a symbolic link (attributes are its target's)
  bool clashed = false;      // `name` is not the host name's own alias: a sibling took that
                             // one first, so other trees may show this host name otherwise
  std::int8_t stampRange = 0;  // -1 / +1: the host stamp lies before / after what the DOS
                               // words can hold, and `time` and `date` are clamped
  std::int64_t hostTime = 0;   // the host modification time, ns since the epoch, where
                               // stampRange is not 0 (else 0: the words say it)
  // A symbolic link as itself (FindFirst / FindNext only; `link` set): the words above are
  // its target's, as a program that opens the entry sees it; these are the link's own.
  struct Link {
    std::uint16_t time = 0, date = 0;
    std::int8_t stampRange = 0;
    std::int64_t hostTime = 0;  // where stampRange is not 0
    std::uint64_t size = 0;  // the length of the target text
    std::string target;      // the target text byte for byte
  };
  Link self;
};

namespace detail {
struct AliasTable;
}

// The search state and the current record. A search of a large directory holds each further
// record as a few words beside the directory's (shared, cached) table of names, and makes
// the record's texts only when it hands the record out.
struct FindData : FindRecord {
  struct Pending {
    std::uint64_t size;
    std::uint32_t index;  // the entry's place in `names`
    std::uint16_t time, date;
    std::uint8_t attributes;
    bool link;
    bool clashed;
    std::int8_t stampRange;
    std::uint32_t extraIndex;  // where `extras` keeps the host stamp and a link's own record
  };
  // What only a few records need, kept beside them so that each record stays small: the host
  // stamp of an out-of-range one, and a link's own record.
  struct Extra {
    std::int64_t hostTime;
    FindRecord::Link self;
  };
  std::shared_ptr<const detail::AliasTable> names;
  std::vector<Pending> pending;          // further records of `names`, last one first
  std::vector<Extra> extras;             // by Pending::extraIndex, for links and clamped stamps
  std::vector<FindRecord> dots;          // "." and "..", last one first: handed out first
  std::optional<FindRecord> temporary;   // the temporary directory, in its place by name
};

// Starts a search. Entries with hidden, system or directory bits are returned only when
// `attributeMask` has those bits; other entries always. "." and ".." come first inside every
// subdirectory (when directories are asked for), never at a drive's root; then the entries
// sorted by DOS name. Returns 0 with the first record in `data`, or -1 with error 2 when
// nothing matches, 3 when the directory does not exist, 5 when it may not be read.
// Nothing is ever opened but the directory itself: FIFOs and devices are only looked at.
int FindFirst(std::string_view searchText, unsigned attributeMask, FindData& data);

// The next record: 0, or -1 with error 18 when no entry is left.
int FindNext(FindData& data);

// True when the 8.3 name matches the DOS mask (wildcards as above; both upper case).
bool MatchesDosMask(std::string_view mask, std::string_view name);

// The DOS time and date words of a host time in local time, clamped to
// 1980-01-01 00:00:00 ... 2107-12-31 23:59:58.
void DosStampFromTime(std::time_t when, std::uint16_t& time, std::uint16_t& date);

// Where a host time stands against what DOS time and date words hold: -1 before 1980-01-01
// 00:00:00 local time, +1 after 2107-12-31 23:59:59, else 0 (DosStampFromTime clamps exactly
// the times outside).
int DosStampRange(std::time_t when);

// A host time (ns since the epoch) as local time, for showing stamps the DOS words cannot
// hold; false when the host cannot say.
struct LocalTime {
  long long year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool LocalTimeOf(std::int64_t hostTime, LocalTime& local);

// The host time of DOS time and date words read as local time.
std::time_t TimeFromDosStamp(std::uint16_t time, std::uint16_t date);

}  // namespace dos
