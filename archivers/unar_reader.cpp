// ARC and ZOO archives through Debian's lsar and unar, run as children.
//
// `lsar -j` gives the member list as JSON (index, name, sizes, method, check value, local
// modification time). Each wanted member is then unpacked by index with `unar` into a fresh
// private directory, and the one regular file found there is streamed to the output; the
// private directory is removed whatever happens. unar's own choice of file name never
// matters, and nothing it writes can land outside that directory. unar fails on ARC's
// "squeezed" members, so those are read at the data offset lsar reports and unpacked here.
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "archivers/arc_squeeze.h"
#include "archivers/archive_reader.h"
#include "archivers/child_process.h"
#include "archivers/json_value.h"

namespace dosarc {
namespace {

// Lists and extracts archive members by turning lsar's JSON into `Member` records and copying what
// unar unpacks to a `MemberOutput`. `List` comes before `Extract` on the same reader, because it
// also records where squeezed members lie in the archive. `Extract` takes the members in turn and
// sends each down one of two paths: through unar and a scratch directory, or straight from the
// archive into memory. Both paths end in `Commit`, or in `Abort` when a step between `Begin` and
// `Commit` fails. The path found by a directory walk passes through a namespace-level variable, so
// two walks must not overlap.
const char kMissingTools[] =
    "cannot run lsar/unar, which read ARC and ZOO archives (Debian package \"unar\")";

// "1994-03-12 14:05:22 +0000": lsar prints the stored local time; the offset is ignored.
std::time_t LocalTime(const std::string& text) {
  // Text that does not give all six numbers yields 0, the same value as an unknown time.
  std::tm tm{};
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6)
    return 0;
  // `tm` counts years from 1900 and months from 0, so 1994-03 becomes 94 and 2. The -1 lets
  // `mktime` work out whether daylight saving time applied on that date.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  return t == static_cast<std::time_t>(-1) ? 0 : t;
}

// Returns the last line of the text, after dropping line ends at its end: "a\nb\n" gives "b". Text
// without an inner line feed comes back whole, and empty text stays empty.
std::string FirstLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Why unar failed: the reason it gives for the member ("... Failed! (Wrong checksum)"), else
// the last line it wrote.
std::string UnarReason(const ChildResult& r) {
  for (const std::string* text : {&r.output, &r.errors}) {
    std::size_t at = text->find("Failed! (");
    if (at == std::string::npos) continue;
    at += 9;
    std::size_t end = text->find(')', at);
    if (end != std::string::npos) return text->substr(at, end - at);
  }
  if (r.exitCode < 0) return "unar ended by a signal";
  return FirstLine(r.errors.empty() ? r.output : r.errors);
}

// Callback for `nftw`. It returns 0 even when `remove` fails, so one stubborn entry does not end
// the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// A private scratch directory, removed with its content when the object goes.
class ScratchDirectory {
 public:
  // `mkdtemp` writes the real name over the X's in `pattern`, so the path is kept after the call
  // succeeds. On failure `path_` stays empty, which callers test and the destructor takes as
  // nothing to remove. An empty TMPDIR counts as unset.
  ScratchDirectory() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dosarc.XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDirectory() {
    // FTW_DEPTH visits a directory after its content, since `remove` refuses a directory that is
    // not empty. FTW_PHYS does not follow symbolic links, so a link is removed and its target is
    // left alone.
    if (!path_.empty()) nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  const std::string& path() const { return path_; }
  // Free bytes on the scratch directory's disk (unknown: the largest value).
  std::uint64_t Room() const {
    struct statvfs disk {};
    if (statvfs(path_.c_str(), &disk) != 0) return UINT64_MAX;
    // Blocks open to unprivileged users times the fragment size, widened first so the product is
    // 64-bit: 1000 blocks of 4096 give 4096000.
    return std::uint64_t(disk.f_bavail) * disk.f_frsize;
  }
  bool Holds(std::uint64_t bytes) const { return bytes <= Room(); }

 private:
  std::string path_;
};

std::string found;  // set by FindRegular
// `nftw` hands its callback no user pointer, hence the variable above. The nonzero return ends the
// walk at the first regular file.
int FindRegular(const char* path, const struct stat* st, int type, struct FTW*) {
  if (type == FTW_F && S_ISREG(st->st_mode)) {
    found = path;
    return 1;
  }
  return 0;
}

class UnarReader : public ArchiveReader {
 public:
  explicit UnarReader(std::string hostPath) : hostPath_(std::move(hostPath)) {}

  // Appends to `members` and judges the run by its JSON, not by the exit code. The "--" keeps an
  // archive name that begins with "-" from being read as an option.
  bool List(std::vector<Member>& members, std::string& error) override {
    ChildResult r = RunChild({"lsar", "-j", "-nr", "--", hostPath_});
    if (!r.started) {
      error = kMissingTools;
      return false;
    }
    std::optional<JsonValue> doc = ParseJson(r.output);
    if (!doc) {
      error = r.errors.empty() ? "not an archive" : FirstLine(r.errors);
      return false;
    }
    std::optional<double> lsarError = doc->NumberAt("lsarError");
    const JsonValue* contents = doc->Find("lsarContents");
    // A nonzero `lsarError` refuses the archive even when some contents were listed; a missing one
    // counts as no error.
    if ((lsarError && *lsarError != 0) || !contents || contents->kind != JsonValue::Kind::Array) {
      error = contents ? "the archive is damaged" : "not an archive";
      return false;
    }
    for (const JsonValue& item : contents->items) {
      members.push_back(Describe(item));
      // A missing offset or length is stored as -1, which `Unsqueezed` refuses later, so listing
      // still succeeds.
      if (item.NumberAt("ARCMethod").value_or(0) == 4) {
        squeezed_[members.back().index] = {static_cast<std::int64_t>(item.NumberAt("XADDataOffset").value_or(-1)),
                                           static_cast<std::int64_t>(item.NumberAt("XADDataLength").value_or(-1))};
      }
    }
    return true;
  }

  // Stops at the first member that fails; members committed before it are not undone here.
  bool Extract(const std::vector<const Member*>& wanted, MemberOutput& output, std::string& error) override {
    for (const Member* m : wanted)
      if (!ExtractOne(*m, output, error)) return false;
    return true;
  }

 private:
  static Member Describe(const JsonValue& item) {
    Member m;
    m.index = static_cast<long>(item.NumberAt("XADIndex").value_or(-1));
    m.hostPath = item.TextAt("XADFileName").value_or("");
    m.lengthKnown = item.NumberAt("XADFileSize").has_value();
    m.length = static_cast<std::uint64_t>(std::max(0.0, item.NumberAt("XADFileSize").value_or(0)));
    if (auto packed = item.NumberAt("XADCompressedSize")) m.packed = static_cast<std::int64_t>(*packed);
    std::string method = item.TextAt("XADCompressionName").value_or("");
    m.method = method == "None" ? "Stored" : method;
    if (auto crc = item.NumberAt("ARCCRC16")) m.crc = static_cast<std::int64_t>(*crc);
    if (auto crc = item.NumberAt("ZooCRC16")) m.crc = static_cast<std::int64_t>(*crc);
    m.mtime = LocalTime(item.TextAt("XADLastModificationDate").value_or(""));
    const JsonValue* isDir = item.Find("XADIsDirectory");
    m.directory = (isDir && (isDir->boolean || isDir->number != 0)) || (!m.hostPath.empty() && m.hostPath.back() == '/');
    const JsonValue* isLink = item.Find("XADIsLink");
    m.system = isLink && (isLink->boolean || isLink->number != 0);
    m.link = m.system;  // lsar does not tell the target
    const JsonValue* encrypted = item.Find("XADIsEncrypted");
    m.encrypted = encrypted && (encrypted->boolean || encrypted->number != 0);
    if (auto perms = item.NumberAt("XADPosixPermissions")) m.readOnly = (static_cast<long>(*perms) & 0200) == 0;
    if (auto dosAttrs = item.NumberAt("XADDOSFileAttributes")) m.readOnly = (static_cast<long>(*dosAttrs) & 1) != 0;
    m.hidden = LastComponent(m.hostPath).starts_with(".");
    return m;
  }

  bool ExtractOne(const Member& m, MemberOutput& output, std::string& error) {
    if (m.encrypted) {
      error = m.dosPath + " is encrypted; no password can be given here";
      return false;
    }
    if (m.system) {
      error = m.dosPath + (m.link ? " is a link whose target cannot be read" : " is not a regular file");
      return false;
    }
    auto squeezed = squeezed_.find(m.index);
    if (squeezed != squeezed_.end()) return Unsqueezed(m, squeezed->second, output, error);
    // The output first: a member that cannot land (no room, a directory in the way) is
    // refused before unar spends time and scratch space on it.
    if (!output.Begin(m, error)) return false;
    ScratchDirectory scratch;
    if (scratch.path().empty()) {
      error = std::string("cannot make a scratch directory: ") + std::strerror(errno);
      output.Abort();
      return false;
    }
    if (!scratch.Holds(m.length)) {
      error = m.dosPath + ": " + std::to_string(m.length) + " bytes do not fit in the scratch directory " +
              scratch.path() + " (TMPDIR), which has " + std::to_string(scratch.Room()) + " bytes free";
      output.Abort();
      return false;
    }
    // unar unpacks no more than the member's headers declare and checks the bytes it got, so
    // a member that holds more stops there, as a wrong check value (or, for some methods, as
    // unar's own crash).
    ChildResult r = RunChild({"unar", "-nr", "-f", "-D", "-o", scratch.path(), "-i", "--", hostPath_,
                              std::to_string(m.index)});
    if (!r.started) {
      error = kMissingTools;
      output.Abort();
      return false;
    }
    found.clear();
    nftw(scratch.path().c_str(), FindRegular, 16, FTW_PHYS);
    if (r.exitCode != 0 || found.empty()) {
      std::string why = UnarReason(r);
      error = m.dosPath + ": the member cannot be unpacked" + (why.empty() ? "" : " (" + why + ")");
      if (why == "Wrong checksum")
        error = m.dosPath + ": its data do not match its header (a wrong check value); the archive is damaged or "
                "forged, and nothing of the member was kept";
      output.Abort();
      return false;
    }
    int fd = open(found.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      error = m.dosPath + ": " + std::strerror(errno);
      output.Abort();
      return false;
    }
    char buffer[64 * 1024];
    while (true) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        error = m.dosPath + ": " + std::strerror(errno);
        close(fd);
        output.Abort();
        return false;
      }
      if (!output.Write(buffer, static_cast<std::size_t>(n), error)) {
        close(fd);
        output.Abort();
        return false;
      }
    }
    close(fd);
    return output.Commit(m, error);
  }

  struct Span {
    std::int64_t offset, length;
  };

  // Unpacks wholly in memory and calls `Begin` after the data has been accepted, so the earlier
  // failures have no output to abort.
  bool Unsqueezed(const Member& m, Span span, MemberOutput& output, std::string& error) {
    constexpr std::int64_t kLargest = std::int64_t(1) << 30;  // squeezing dates from 16-bit machines
    // These tests precede the allocation and the casts: a negative length would become a huge
    // size, and an unknown check value of -1 would become 65535.
    if (span.offset < 0 || span.length < 0 || span.length > kLargest || m.crc < 0 ||
        m.length > static_cast<std::uint64_t>(kLargest)) {
      error = m.dosPath + ": damaged member header";
      return false;
    }
    std::string packed(static_cast<std::size_t>(span.length), '\0');
    int fd = open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t got = fd < 0 ? -1 : pread(fd, packed.data(), packed.size(), span.offset);
    if (fd >= 0) close(fd);
    if (got != static_cast<ssize_t>(packed.size())) {
      error = m.dosPath + ": the archive ends inside the member";
      return false;
    }
    std::string data, why;
    if (!Unsqueeze(packed, m.length, static_cast<std::uint16_t>(m.crc), data, why)) {
      error = m.dosPath + ": " + why;
      return false;
    }
    if (!output.Begin(m, error)) return false;
    if (!output.Write(data.data(), data.size(), error)) {
      output.Abort();
      return false;
    }
    return output.Commit(m, error);
  }

  std::string hostPath_;
  // Data ranges in the archive file by member index, filled by `List`; an index found here
  // bypasses unar.
  std::map<long, Span> squeezed_;
};

}  // namespace

std::unique_ptr<ArchiveReader> MakeUnarReader(const std::string& hostPath) {
  return std::make_unique<UnarReader>(hostPath);
}

}  // namespace dosarc
