// RemoteTree: running rclone, parsing its JSON listing into a ListingIndex, the per-run cache
// of listings, and the messages of failed runs.
#include "files/remote_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "files/archive_listing_index.h"
#include "files/error_report.h"
#include "files/local_file.h"
#include "files/run_program.h"
#include "files/temp_file.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "names/path_name.h"
#include "names/remote_path.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_find.h"
#include "platform/names83/names83.h"

namespace {

// Listings are keyed by the DOS path text of the remote root, and each stays until
// ForgetRemoteListing drops it. The index sits behind a unique_ptr, so the pointers IndexOfRemote
// hands out stay good while other listings are added.
std::map<std::string, std::unique_ptr<ListingIndex>>& Listings() {
  static std::map<std::string, std::unique_ptr<ListingIndex>> listings;
  return listings;
}

// One object of lsjson's array: the fields the listing needs.
struct JsonEntry {
  // Slash-separated and relative to the listed root, in host names; an entry whose path is empty
  // is passed over by ParseRemoteListing.
  std::string path;
  int64_t size = 0;
  // Kept as rclone wrote it; ParseModTime turns it into seconds later.
  std::string modTime;
  bool isDir = false;
};

// A small reader of lsjson's output: an array of flat objects whose values are strings,
// numbers, booleans, null or objects (the hashes), which are skipped.
class JsonReader {
 public:
  // The reader keeps only a view, so the text must outlive it.
  explicit JsonReader(std::string_view text) : t_(text) {}

  // Appends one entry per object and returns false at the first thing it cannot read. Output cut
  // off before the closing "]" therefore fails as a whole, though entries may already hold the
  // objects read before the cut. Text after the "]" is not looked at.
  bool ReadArray(std::vector<JsonEntry>& entries) {
    // rclone may write notices before the array: the array starts at the first "[" that
    // begins a line.
    std::size_t at = 0;
    // The loop only ever stands at the start of a line: for "a notice\n[\n" it tests position 0,
    // jumps past the line feed to 9 and finds the array there.
    while (at < t_.size() && !(t_[at] == '[' && (at == 0 || t_[at - 1] == '\n'))) {
      std::size_t nl = t_.find('\n', at);
      if (nl == std::string_view::npos) return false;
      at = nl + 1;
    }
    if (at >= t_.size()) return false;
    i_ = at + 1;
    Blanks();
    if (Peek() == ']') return true;
    for (;;) {
      JsonEntry entry;
      if (!ReadObject(entry)) return false;
      entries.push_back(std::move(entry));
      Blanks();
      if (Peek() == ',') {
        ++i_;
        continue;
      }
      return Peek() == ']';
    }
  }

 private:
  // The end of the text reads as '\0', which equals none of the characters the callers test for,
  // so they fail there without a bounds check of their own.
  char Peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  void Blanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }

  // Leaves i_ just past the closing quote. False means no string starts here or the text ended
  // inside it, and then out may hold a part of it.
  bool ReadString(std::string& out) {
    Blanks();
    if (Peek() != '"') return false;
    ++i_;
    out.clear();
    while (i_ < t_.size()) {
      char c = t_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= t_.size()) return false;
      char e = t_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (i_ + 4 > t_.size()) return false;
          unsigned code = unsigned(std::stoul(std::string(t_.substr(i_, 4)), nullptr, 16));
          i_ += 4;
          // A surrogate pair makes one character beyond the first plane.
          if (code >= 0xD800 && code < 0xDC00 && i_ + 6 <= t_.size() && t_[i_] == '\\' && t_[i_ + 1] == 'u') {
            unsigned low = unsigned(std::stoul(std::string(t_.substr(i_ + 2, 4)), nullptr, 16));
            i_ += 6;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        // The quote, the backslash and the slash stand for themselves after a backslash.
        default: out += e;
      }
    }
    return false;
  }

  static void AppendUtf8(std::string& out, unsigned code) {
    // The lead byte tells the length and each further byte carries six bits: 0xE9 becomes C3 A9,
    // and 0x1F600 becomes F0 9F 98 80.
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xC0 | (code >> 6));
      out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += char(0xE0 | (code >> 12));
      out += char(0x80 | ((code >> 6) & 0x3F));
      out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xF0 | (code >> 18));
      out += char(0x80 | ((code >> 12) & 0x3F));
      out += char(0x80 | ((code >> 6) & 0x3F));
      out += char(0x80 | (code & 0x3F));
    }
  }

  // A number, true, false or null as its text.
  bool ReadWord(std::string& out) {
    // The word ends before a comma, a closing bracket or a blank, which is left unread because
    // ReadObject and ReadArray decide by it how to go on. An empty word is a failure.
    Blanks();
    out.clear();
    while (i_ < t_.size() && std::string_view(",}] \n\r\t").find(t_[i_]) == std::string_view::npos) out += t_[i_++];
    return !out.empty();
  }

  // Steps over a value of whatever kind, so that keys the listing has no use for do not stop the
  // reading.
  bool SkipValue() {
    Blanks();
    if (Peek() == '"') {
      std::string ignored;
      return ReadString(ignored);
    }
    if (Peek() == '{' || Peek() == '[') {
      int depth = 0;
      while (i_ < t_.size()) {
        char c = t_[i_];
        // Strings go through ReadString so that a bracket inside one is not counted: in {"a":"}"}
        // the depth stays 1 until the last brace. ReadString has already moved i_ on, hence the
        // continue.
        if (c == '"') {
          std::string ignored;
          if (!ReadString(ignored)) return false;
          continue;
        }
        ++i_;
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return true;
      }
      return false;
    }
    std::string ignored;
    return ReadWord(ignored);
  }

  // Keys may come in any order, and a field whose key is absent keeps its default from JsonEntry.
  // On success i_ stands just past the closing brace.
  bool ReadObject(JsonEntry& entry) {
    Blanks();
    if (Peek() != '{') return false;
    ++i_;
    Blanks();
    if (Peek() == '}') {
      ++i_;
      return true;
    }
    std::string key, value;
    for (;;) {
      if (!ReadString(key)) return false;
      Blanks();
      if (Peek() != ':') return false;
      ++i_;
      Blanks();
      if (key == "Path") {
        if (!ReadString(entry.path)) return false;
      } else if (key == "ModTime") {
        if (!ReadString(entry.modTime)) return false;
      } else if (key == "Size") {
        if (!ReadWord(value)) return false;
        // A negative size is kept as it is here; ParseRemoteListing raises it to 0.
        entry.size = std::strtoll(value.c_str(), nullptr, 10);
      } else if (key == "IsDir") {
        if (!ReadWord(value)) return false;
        entry.isDir = value == "true";
      } else if (!SkipValue()) {
        return false;
      }
      Blanks();
      if (Peek() == ',') {
        ++i_;
        continue;
      }
      if (Peek() != '}') return false;
      ++i_;
      return true;
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// RFC 3339 ("2024-01-02T03:04:05.123456789+01:00", or "Z") as seconds since the epoch.
bool ParseModTime(const std::string& text, std::time_t& when) {
  // Fractions of a second are dropped. False, with when untouched, if the six numbers cannot all
  // be read; an empty text ends here too.
  int year, month, day, hour, minute, second;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6) {
    return false;
  }
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm takes the fields as UTC whatever the local zone is, so the zone written in the text
  // still has to be taken off below.
  when = timegm(&tm);
  // The search starts after the 19 characters of "2024-01-02T03:04:05", as the hyphens of the date
  // would otherwise pass for the sign of a zone.
  std::size_t zone = text.find_first_of("Z+-", 19);
  if (zone != std::string::npos && text[zone] != 'Z') {
    int zh = 0, zm = 0;
    if (std::sscanf(text.c_str() + zone + 1, "%2d:%2d", &zh, &zm) == 2) {
      int offset = (zh * 60 + zm) * 60;
      // A zone ahead of UTC shows a later clock, so its offset is subtracted: 03:04:05+01:00 has
      // offset 3600 and becomes 02:04:05 UTC. A "-" zone is added.
      when -= text[zone] == '+' ? offset : -offset;
    }
  }
  return true;
}

// "a/b/c" gives "a/b"; a name directly under the root gives the empty text, which stands for the
// root in the maps of ParseRemoteListing.
std::string ParentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LastName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that cannot be opened gives the same empty text as an empty one. For a listing that is a
// failure either way, since ParseRemoteListing finds no array in it.
std::string ReadWholeFile(const char* dosPath) {
  std::string text;
  int handle = dos::Open(dosPath);
  if (handle < 0) return text;
  char buffer[65536];
  for (int64_t n; (n = dos::Read(handle, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  dos::Close(handle);
  return text;
}

// Ignores case for ASCII letters only, whatever the locale, so the complaints can be matched
// however they are capitalised.
bool Contains(std::string_view text, std::string_view part) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(),
                        [&](char a, char b) { return lower(a) == lower(b); });
  return it != text.end();
}

}  // namespace

// Works in two passes, because a short name depends on all the siblings: the first gathers the
// names of each directory and settles their aliases, the second builds the members. On false the
// index is left as it was.
bool ParseRemoteListing(std::string_view json, ListingIndex& index) {
  std::vector<JsonEntry> entries;
  if (!JsonReader(json).ReadArray(entries)) return false;
  // The 8.3 name of each entry, settled among its siblings in host-name order, as on disk.
  std::map<std::string, std::vector<std::string>> children;  // parent host path -> names
  for (const JsonEntry& entry : entries) {
    if (entry.path.empty()) continue;
    children[ParentOf(entry.path)].push_back(LastName(entry.path));
  }
  std::unordered_map<std::string, std::string> aliasPath;  // host path -> "\"-joined aliases
  std::unordered_map<std::string, std::string> aliasOf;    // host path -> its own alias
  for (auto& [parent, names] : children) {
    std::sort(names.begin(), names.end());
    // A name listed twice must be offered once, so that it gets a single alias.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (auto& [host, alias] : names83::AliasDirectory(names)) {
      aliasOf[parent.empty() ? host : parent + "/" + host] = alias;
    }
  }
  // Builds the alias path from the root down, one level per recursion, and remembers each level,
  // so a directory's path is put together once however many files it holds. The returned
  // references stay valid as the map grows, since unordered_map does not move its elements.
  std::function<const std::string&(const std::string&)> pathOf = [&](const std::string& host) -> const std::string& {
    auto found = aliasPath.find(host);
    if (found != aliasPath.end()) return found->second;
    std::string parent = ParentOf(host);
    std::string result = parent.empty() ? aliasOf[host] : pathOf(parent) + "\\" + aliasOf[host];
    return aliasPath.emplace(host, std::move(result)).first->second;
  };
  index = ListingIndex();
  index.directoryStamps = true;
  for (const JsonEntry& entry : entries) {
    if (entry.path.empty()) continue;
    // Names that could leave the tree are never shown, as in an archive.
    std::string_view p(entry.path);
    // Catches ".." as a whole component at the start, in the middle or at the end; a name such as
    // "a..b" passes.
    if (p[0] == '/' || p == ".." || p.substr(0, 3) == "../" || p.find("/../") != std::string_view::npos ||
        (p.size() >= 3 && p.substr(p.size() - 3) == "/..")) {
      ++index.unsafeNames;
      continue;
    }
    ListedMember member;
    const std::string& name = pathOf(entry.path);
    // Both names go into the one shared text and the member keeps offsets and sizes. With a first
    // alias path of 10 bytes and a host path of 12, nameAt is 0, storedAt is 10 and the next
    // member starts at 22.
    member.nameAt = uint32_t(index.text.size());
    member.nameSize = uint32_t(name.size());
    index.text += name;
    member.storedAt = uint32_t(index.text.size());
    member.storedSize = uint32_t(entry.path.size());
    index.text += entry.path;
    member.directoryMember = entry.isDir;
    member.length = entry.isDir ? 0 : std::max<int64_t>(entry.size, 0);
    // As on disk: every file has the archive bit, a name that begins with "." is hidden.
    member.attributes = uint8_t(entry.isDir ? 0x10 : 0x20);
    if (LastName(entry.path)[0] == '.') member.attributes |= 0x02;
    std::time_t when = 0;
    // With a time that cannot be read the member keeps its default stamp and is listed all the
    // same.
    if (ParseModTime(entry.modTime, when)) {
      dos::DosStampFromTime(when, member.stamp.time, member.stamp.date);
    }
    index.members.push_back(member);
  }
  return true;
}

// The words every run begins with; the caller appends its own options and operands after them.
std::vector<std::string> RcloneWords(const char* subcommand) {
  std::vector<std::string> words{"rclone", subcommand};
  // A variable set to nothing counts as not set. The check is needed because an rclone option on
  // the command line overrides its environment variable, so adding these regardless would undo the
  // user's choice.
  auto unset = [](const char* name) {
    std::optional<std::string> value = dos::EnvironmentValue(name);
    return !value || value->empty();
  };
  // Without time-outs of the user's own, a server that never answers is given up after these.
  if (unset("RCLONE_CONTIMEOUT")) {
    words.push_back("--contimeout");
    words.push_back("15s");
  }
  if (unset("RCLONE_TIMEOUT")) {
    words.push_back("--timeout");
    words.push_back("30s");
  }
  // One try: a login refused or a server gone is said at once, not after rclone's retries.
  words.insert(words.end(), {"--retries", "1", "--low-level-retries", "1", "--log-level", "ERROR"});
  return words;
}

// Returns 0 for a clean run and -1 when the run was abandoned or could not be started; by then any
// message has been shown, so callers stay silent on -1. Any other value is a failure whose text
// the caller finds in the capture file.
int RunRclone(const std::vector<std::string>& words, const char* capture, const char* what) {
  int error = 0;
  // rclone goes on after a directory fails to list (a server gone mid-listing fails every
  // directory left, each after a pause): its first complaint ends the run, which has failed.
  int64_t looked = 0;
  std::string tail;
  bool complained = false;
  int result = RunProgramWords(words, capture, &error, [&] {
    int64_t done = 0;
    dos::FindData found;
    if (dos::FindFirst(capture, dos::kEveryEntry, found) == 0) done = int64_t(found.size);
    // Only the part added since the last look is read, starting at offset looked. If the open or
    // the read fails, looked stays put and the next look tries the same part again.
    if (done > looked) {
      int handle = dos::Open(capture);
      if (handle >= 0) {
        std::string fresh(std::size_t(done - looked), '\0');
        int64_t n = dos::ReadAt(handle, fresh.data(), fresh.size(), looked);
        dos::Close(handle);
        if (n > 0) {
          fresh.resize(std::size_t(n));
          looked += n;
          tail += fresh;
          if (tail.find(" ERROR : ") != std::string::npos || tail.find("Failed to ") != std::string::npos) {
            complained = true;
          }
          // The end of what was read is kept so that a marker split between two looks is still
          // found, such as "Fail" now and "ed to " next time. The markers are at most 10
          // characters long, so 64 is ample.
          if (tail.size() > 64) tail.erase(0, tail.size() - 64);
        }
      }
    }
    if (complained) return false;
    // The total is 0 because the length of a listing is not known beforehand.
    return ReportProgress(what, done, 0);
  });
  // Asked first, so that a run the user stopped is not reported as a failure.
  if (WorkAbandoned()) return -1;
  // A run that complained must not pass as clean, or IndexOfRemote could keep an incomplete
  // listing.
  if (complained && result == 0) result = 1;
  if (result == -1) {
    if (error == dos::kFileNotFound) {
      ShowMessage("rclone is not installed.", "Remote trees are read through rclone (Debian package rclone).");
    } else {
      MReportErrorI(what, error);
    }
  }
  return result;
}

std::string RcloneFailureText(std::string_view root, std::string_view output) {
  // rclone's complaint: its first line that says ERROR or Failed, else its last line that
  // is not blank.
  std::string last, complaint;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t nl = output.find('\n', at);
    std::string_view line = output.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? output.size() : nl + 1;
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) last.assign(line);
    if (complaint.empty() && (line.find("ERROR") != std::string_view::npos || line.find("Failed") != std::string_view::npos)) {
      complaint.assign(line);
    }
  }
  if (!complaint.empty()) last = complaint;
  // From here output is a view into last, so last must not change until the tests below are done;
  // it is shortened only after them.
  output = last;  // what it says decides the plain words too
  const char* why = "rclone could not read it.";
  // The first match wins, so the order matters: a line that names both a refused login and a
  // time-out is reported as a refused login.
  if (Contains(output, "unable to authenticate") || Contains(output, "permission denied") ||
      Contains(output, "401 unauthorized") || Contains(output, "authentication failed")) {
    why = "The server refused the login.";
  } else if (Contains(output, "knownhosts") || Contains(output, "host key")) {
    why = "The server's host key is not the one known for it.";
  } else if (Contains(output, "timeout") || Contains(output, "timed out") || Contains(output, "deadline exceeded")) {
    why = "The server did not answer in time.";
  } else if (Contains(output, "connection refused") || Contains(output, "no route to host") ||
             Contains(output, "no such host") || Contains(output, "connection reset") || Contains(output, "EOF")) {
    why = "The server cannot be reached.";
  } else if (Contains(output, "didn't find section in config file") || Contains(output, "not found in config")) {
    why = "No such remote in the rclone configuration.";
  } else if (Contains(output, "directory not found")) {
    why = "No such directory on the remote.";
  }
  std::string text = "The remote tree " + std::string(root) + " cannot be read.\n" + why;
  if (!last.empty()) {
    // The end of a long line is kept rather than its beginning, since rclone puts the underlying
    // cause last.
    if (last.size() > 300) last = last.substr(last.size() - 300);
    text += "\n" + last;
  }
  return text;
}

// Runs rclone only when the root has no listing yet. Failures are not remembered, so the next call
// tries again. The pointer belongs to the cache and is good until ForgetRemoteListing drops that
// root.
const ListingIndex* IndexOfRemote(PathName* root) {
  const std::string rootText = DosPath(root);
  auto& listings = Listings();
  auto found = listings.find(rootText);
  if (found != listings.end()) return found->second.get();
  Ref<LocalFile> capture(NewTempFile());
  if (!capture) return nullptr;
  std::vector<std::string> words = RcloneWords("lsjson");
  // With -R one run lists the whole tree, so every directory below the root is then served from
  // this index.
  words.insert(words.end(), {"-R", "--no-mimetype", rootText});
  const std::string what = "Listing " + rootText;
  int result = RunRclone(words, capture->Path(), what.c_str());
  if (result == -1) return nullptr;
  std::string output = ReadWholeFile(capture->Path());
  auto index = std::make_unique<ListingIndex>();
  // The capture also holds rclone's messages, so the same text serves for the parsing and for
  // explaining the failure.
  if (result != 0 || !ParseRemoteListing(output, *index)) {
    ShowMessage(RcloneFailureText(rootText, output).c_str());
    return nullptr;
  }
  return listings.emplace(rootText, std::move(index)).first->second.get();
}

// A null root forgets every listing. Index and member pointers taken from a dropped listing must
// not be used afterwards.
void ForgetRemoteListing(const char* rootText) {
  if (rootText == nullptr) {
    Listings().clear();
  } else {
    Listings().erase(rootText);
  }
}

std::string RemoteObjectPath(std::string_view rootText, std::string_view stored) {
  std::string object(rootText);
  // A root that ends in ":" or "/" takes the name directly: "r:" with "a/b" gives "r:a/b", while
  // "r:d" gives "r:d/a/b".
  if (!object.empty() && object.back() != ':' && object.back() != '/') object += '/';
  return object.append(stored);
}

// Lists the tree first if need be, then copies the one file into a temporary directory and moves
// it to a temporary file of its own. The result is null on any failure or when the user stops the
// work.
Ref<LocalFile> FetchRemoteFile(PathName* path) {
  PathName* root = RemoteRootOf(path);
  if (root == nullptr) return Ref<LocalFile>();
  const ListingIndex* index = IndexOfRemote(root);
  if (index == nullptr) return Ref<LocalFile>();
  const std::string rootText = DosPath(root);
  const ListedMember* member = FindListedMember(*index, RemoteInnerPath(path));
  if (member == nullptr || member->directoryMember) {
    ShowMessage(("The remote tree " + rootText + " holds no file " + DisplayPath(path) + ".").c_str());
    return Ref<LocalFile>();
  }
  // rclone knows only the host name, so the stored path is used here and not the 8.3 path by which
  // the member was found.
  const std::string object = RemoteObjectPath(rootText, index->Stored(*member));
  // A fresh directory per fetch: nothing rclone writes lands among the program's own files.
  std::string directory = NewTempDirectory();
  if (directory.empty()) return Ref<LocalFile>();
  Ref<LocalFile> result;
  Ref<LocalFile> capture(NewTempFile());
  std::optional<std::string> hostDirectory = dos::ToHostPath(directory);
  if (capture && hostDirectory) {
    // The same file under two names: the DOS path for this program's own calls, the host path for
    // rclone, which runs outside the DOS naming.
    const std::string landing = directory + "\\FETCHED";
    std::vector<std::string> words = RcloneWords("copyto");
    words.insert(words.end(), {object, *hostDirectory + "/FETCHED"});
    const std::string what = "Fetching " + object;
    const int64_t total = member->length;
    int error = 0;
    // Run directly and not through RunRclone, because progress here is the size of the landing
    // file against the listed length, not the growth of the capture.
    int code = RunProgramWords(words, capture->Path(), &error, [&] {
      int64_t done = 0;
      dos::FindData found;
      if (dos::FindFirst(landing, dos::kEveryEntry, found) == 0) done = int64_t(found.size);
      return ReportProgress(what.c_str(), done, total);
    });
    if (WorkAbandoned()) {
      // Stopped by the user: nothing is said and nothing kept.
    } else if (code == -1) {
      MReportErrorI(what.c_str(), error);
    } else if (code != 0) {
      ShowMessage(RcloneFailureText(rootText, ReadWholeFile(capture->Path())).c_str());
    } else {
      Ref<LocalFile> target(NewTempFile());
      // The file has to leave the directory before RemoveTempDirectory below. If the move fails,
      // target goes out of scope and the result stays null.
      if (target && dos::Rename(landing, target->path) == 0) {
        result = std::move(target);
      } else if (target) {
        MReportErrorI(what.c_str(), dos::LastError());
      }
    }
  }
  // Reached after success, failure and abandonment alike, so nothing in the block above may return
  // early.
  RemoveTempDirectory(directory);
  return result;
}

// Looks only at listings already held and never runs rclone; the text is empty when the root is
// not listed or the path is no listed file. Since the length and stamp are part of it, a file that
// shows another size or time after a new listing gets another identity.
std::string RemoteIdentityOf(PathName* path) {
  PathName* root = RemoteRootOf(path);
  if (root == nullptr) return std::string();
  auto listed = Listings().find(DosPath(root));
  if (listed == Listings().end()) return std::string();
  const ListedMember* member = FindListedMember(*listed->second, RemoteInnerPath(path));
  if (member == nullptr || member->directoryMember) return std::string();
  return "remote|" + listed->first + "|" + std::string(listed->second->Stored(*member)) + "|" +
         std::to_string(member->length) + "|" + std::to_string(member->stamp.date) + ":" +
         std::to_string(member->stamp.time);
}
