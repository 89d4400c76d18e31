// ZIP and LZH archives through libarchive, with unar for the methods libarchive lacks.
//
// Listing walks the headers without reading data. Extraction walks the archive once and
// streams each wanted member's data blocks to the output, so a directory level of a large
// archive costs one pass. Member numbers are header positions in archive order.
//
// LZH names are read twice when one of them is not ASCII: first as Latin-1, which gives the
// raw bytes back, then in the code page those bytes show (lzh_code_page.h).
//
// libarchive lists but cannot decode LHarc 1.x's -lh1- (nor -lh2-, -lh3-) and PKZIP 1.x's
// Shrink, Reduce and Implode. Members it reports as of an unsupported method are extracted by
// unar after the pass, each found in unar's listing by its stored name and length; an archive whose
// headers libarchive cannot read at all is listed and extracted by unar as a whole.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archivers/archive_reader.h"
#include "archivers/lzh_code_page.h"

namespace dosarc {
namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

std::string ErrorText(archive* a, const char* fallback) {
  const char* text = archive_error_string(a);
  return text && *text ? text : fallback;
}

class LibarchiveReader : public ArchiveReader {
 public:
  LibarchiveReader(Dialect dialect, std::string hostPath) : dialect_(dialect), hostPath_(std::move(hostPath)) {}

  bool List(std::vector<Member>& members, std::string& error) override {
    if (dialect_ == Dialect::Lzh) {
      charset_ = "ISO-8859-1";
      if (ListHeaders(members, error)) {
        std::vector<std::string> raw;
        for (const Member& m : members) raw.push_back(Latin1Bytes(m.hostPath));
        charset_ = LzhNameCharset(raw);
        if (charset_ == nullptr) return true;
        // A name the chosen code page cannot convert whole (libarchive warns) is read as CP437,
        // which has a character for every byte.
        bool warned = false;
        members.clear();
        if (ListHeaders(members, error, &warned) && !warned) return true;
        charset_ = "CP437";
        members.clear();
        if (ListHeaders(members, error)) return true;
      }
    } else if (ListHeaders(members, error)) {
      return true;
    }
    // Headers libarchive cannot read may be of a method it does not know: unar's turn.
    std::vector<Member> theirs;
    std::string ignored;
    if (!Unar().List(theirs, ignored)) return false;
    members = std::move(theirs);
    wholeByUnar_ = true;
    return true;
  }

  bool Extract(const std::vector<const Member*>& wanted, MemberOutput& output, std::string& error) override {
    if (wholeByUnar_) return Unar().Extract(wanted, output, error);
    std::vector<const Member*> unsupported;
    if (!ExtractOwn(wanted, output, unsupported, error)) return false;
    return unsupported.empty() || ExtractByUnar(unsupported, output, error);
  }

 private:
  // The members by their headers; `warned` (if given) tells whether libarchive warned about one.
  bool ListHeaders(std::vector<Member>& members, std::string& error, bool* warned = nullptr) {
    ArchiveHandle a = Open(error);
    if (!a) return false;
    archive_entry* entry = nullptr;
    long index = 0;
    while (true) {
      int rc = archive_read_next_header(a.get(), &entry);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) {
        error = ErrorText(a.get(), "the archive is damaged");
        return false;
      }
      if (rc == ARCHIVE_WARN && warned != nullptr) *warned = true;
      members.push_back(Describe(entry, index++));
    }
    listed_.clear();
    for (const Member& m : members) listed_.push_back({m.hostPath, m.length, m.index});
    if (index == 0 && archive_format(a.get()) == 0) {
      error = "not an archive";
      return false;
    }
    return true;
  }

  // Extracts what libarchive decodes; members of a method it lacks go to `unsupported`.
  bool ExtractOwn(const std::vector<const Member*>& wanted, MemberOutput& output,
                  std::vector<const Member*>& unsupported, std::string& error) {
    ArchiveHandle a = Open(error);
    if (!a) return false;
    archive_entry* entry = nullptr;
    std::size_t next = 0;
    long index = 0;
    while (next < wanted.size()) {
      int rc = archive_read_next_header(a.get(), &entry);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) {
        error = ErrorText(a.get(), "the archive is damaged");
        return false;
      }
      if (wanted[next]->index == index) {
        bool lacking = false;
        if (!Copy(a.get(), *wanted[next], output, lacking, error)) return false;
        if (lacking) unsupported.push_back(wanted[next]);
        ++next;
      }
      ++index;
    }
    if (next < wanted.size()) {
      error = "the archive ended before " + wanted[next]->dosPath;
      return false;
    }
    return true;
  }

  // Hands `members` to unar, each found in unar's listing by its stored name and length (the
  // k-th member of one name and length being unar's k-th); where the names disagree (a code
  // page read otherwise), by number and length, then by last name and length. Numbers alone
  // are not enough: unar numbers a ZIP's members in the order of its central directory, which
  // need not be the order of the members.
  bool ExtractByUnar(const std::vector<const Member*>& members, MemberOutput& output, std::string& error) {
    std::vector<Member> theirs;
    std::string why;
    if (!Unar().List(theirs, why)) {
      error = members.front()->dosPath + ": its compression method needs unar, which cannot read the archive (" + why + ")";
      return false;
    }
    for (const Member* m : members) {
      auto same = [m](const Member& t) { return !t.directory && t.length == m->length; };
      // Which member of its name and length it is, in our order.
      std::size_t ordinal = 0;
      for (const Listed& l : listed_)
        if (l.index < m->index && l.hostPath == m->hostPath && l.length == m->length) ++ordinal;
      auto match = theirs.end();
      for (auto t = theirs.begin(); t != theirs.end(); ++t) {
        if (same(*t) && t->hostPath == m->hostPath && ordinal-- == 0) {
          match = t;
          break;
        }
      }
      if (match == theirs.end() && !NamedIn(theirs, m->hostPath)) {
        match = std::find_if(theirs.begin(), theirs.end(), [&](const Member& t) { return same(t) && t.index == m->index; });
      }
      if (match == theirs.end() && !NamedIn(theirs, m->hostPath)) {
        match = std::find_if(theirs.begin(), theirs.end(), [&](const Member& t) {
          return same(t) && LastComponent(t.hostPath) == LastComponent(m->hostPath);
        });
      }
      if (match == theirs.end()) {
        error = m->dosPath + ": its compression method is not supported here";
        return false;
      }
      Member ours = *m;  // our names and stamp, unar's number
      ours.index = match->index;
      if (!Unar().Extract({&ours}, output, error)) return false;
    }
    return true;
  }

  static bool NamedIn(const std::vector<Member>& members, const std::string& hostPath) {
    return std::any_of(members.begin(), members.end(), [&](const Member& t) { return t.hostPath == hostPath; });
  }

  ArchiveReader& Unar() {
    if (!unar_) unar_ = MakeUnarReader(hostPath_);
    return *unar_;
  }

  // The bytes of a name read as Latin-1 (libarchive hands it over as UTF-8).
  static std::string Latin1Bytes(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(utf8[i]);
      if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
        bytes.push_back(char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
      } else {
        bytes.push_back(char(c));
      }
    }
    return bytes;
  }

  ArchiveHandle Open(std::string& error) const {
    ArchiveHandle a(archive_read_new());
    if (!a) {
      error = "out of memory";
      return nullptr;
    }
    if (dialect_ == Dialect::Zip) archive_read_support_format_zip_seekable(a.get());
    else archive_read_support_format_lha(a.get());
    if (charset_ != nullptr && archive_read_set_format_option(a.get(), nullptr, "hdrcharset", charset_) < ARCHIVE_WARN) {
      error = ErrorText(a.get(), "cannot read names in this code page");
      return nullptr;
    }
    if (archive_read_open_filename(a.get(), hostPath_.c_str(), 64 * 1024) != ARCHIVE_OK) {
      error = ErrorText(a.get(), "cannot open the archive");
      return nullptr;
    }
    return a;
  }

  static Member Describe(archive_entry* entry, long index) {
    Member m;
    const char* name = archive_entry_pathname(entry);
    if (!name) name = archive_entry_pathname_utf8(entry);
    m.hostPath = name ? name : "";
    m.index = index;
    mode_t type = archive_entry_filetype(entry);
    m.directory = type == AE_IFDIR || (!m.hostPath.empty() && m.hostPath.back() == '/');
    m.system = !m.directory && type != AE_IFREG;
    m.link = type == AE_IFLNK;
    if (m.link) {
      const char* target = archive_entry_symlink(entry);
      if (target == nullptr) target = archive_entry_symlink_utf8(entry);
      if (target != nullptr) m.linkTarget = target;
    }
    m.lengthKnown = archive_entry_size_is_set(entry) != 0;
    m.length = m.lengthKnown && archive_entry_size(entry) > 0 ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    if (archive_entry_mtime_is_set(entry)) {
      m.mtime = archive_entry_mtime(entry);
      m.mtimeNsec = archive_entry_mtime_nsec(entry);
    }
    m.readOnly = (archive_entry_perm(entry) & 0200) == 0;
    m.hidden = LastComponent(m.hostPath).starts_with(".");
    m.encrypted = archive_entry_is_encrypted(entry) != 0;
    return m;
  }

  // libarchive's own words for a member of a method it lacks.
  static bool IsUnsupportedMethod(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr && std::strstr(text, "Unsupported") != nullptr && std::strstr(text, "compression method") != nullptr;
  }

  // Copies the current entry's data; `lacking` set (and nothing written) when its method is one
  // libarchive cannot decode.
  static bool Copy(archive* a, const Member& m, MemberOutput& output, bool& lacking, std::string& error) {
    if (m.encrypted) {
      error = m.dosPath + " is encrypted; no password can be given here";
      return false;
    }
    if (m.link) {
      if (m.linkTarget.empty()) {
        error = m.dosPath + " is a link whose target cannot be read";
        return false;
      }
      return output.MakeLink(m, error);
    }
    if (m.system) {
      error = m.dosPath + " is not a regular file";
      return false;
    }
    if (!output.Begin(m, error)) return false;
    char buffer[64 * 1024];
    while (true) {
      la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        output.Abort();
        if (IsUnsupportedMethod(a)) {
          lacking = true;
          return true;
        }
        error = m.dosPath + ": " + ErrorText(a, "data error");
        return false;
      }
      if (!output.Write(buffer, static_cast<std::size_t>(n), error)) {
        output.Abort();
        return false;
      }
    }
    return output.Commit(m, error);
  }

  Dialect dialect_;
  std::string hostPath_;
  const char* charset_ = nullptr;  // LZH names' "hdrcharset"; null: libarchive's default
  bool wholeByUnar_ = false;
  std::unique_ptr<ArchiveReader> unar_;
  struct Listed {
    std::string hostPath;
    std::uint64_t length;
    long index;
  };
  std::vector<Listed> listed_;  // what the last listing gave, for finding members in unar's
};

}  // namespace

std::unique_ptr<ArchiveReader> MakeLibarchiveReader(Dialect dialect, const std::string& hostPath) {
  return std::make_unique<LibarchiveReader>(dialect, hostPath);
}

}  // namespace dosarc
