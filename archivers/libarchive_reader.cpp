// ZIP and LZH archives through libarchive, with unar for the methods libarchive lacks; and
// UNPACK's archives (tar in any compression, 7z, cpio, ISO images, deb and rpm packages).
//
// Listing walks the headers without reading data (a compressed tar has no directory: its
// listing is one pass over the whole stream). Extraction walks the archive once and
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
//
// Data is copied block by block at the offsets libarchive gives, so a sparse member's holes
// stay holes. A hard link (tar, cpio) takes its bytes from the earlier member it names: both
// wanted in one extraction, the second is made as a link to the first; the link alone, it is
// written with that member's bytes. Members of kinds that are not made here (devices, FIFOs,
// sockets) are refused one by one and the rest goes on.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "archivers/archive_reader.h"
#include "archivers/lzh_code_page.h"
#include "archivers/progress_note.h"
#include "archivers/unpack_formats.h"

namespace dosarc {
namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

// A stored text for a message: control bytes become "?".
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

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
    } else if (dialect_ == Dialect::Unpack) {
      return false;  // unar reads none of these better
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
      if (dialect_ == Dialect::Unpack) NoteProgress(static_cast<std::uint64_t>(archive_filter_bytes(a.get(), -1)));
    }
    ResolveHardLinks(members, 0);
    listed_.clear();
    for (const Member& m : members) listed_.push_back({m.hostPath, m.length, m.index});
    if (index == 0 && archive_format(a.get()) == 0) {
      error = "not an archive";
      return false;
    }
    return true;
  }

  // Extracts what libarchive decodes; members of a method it lacks go to `unsupported`. Each
  // wanted member is made at the header its bytes are under (its own, or for a hard link the
  // member it links to), so the stream is read only as far as the last of those.
  bool ExtractOwn(const std::vector<const Member*>& wanted, MemberOutput& output,
                  std::vector<const Member*>& unsupported, std::string& error) {
    std::multimap<long, const Member*> bySource;
    for (const Member* m : wanted) {
      if (m->hardLink && m->dataFrom < 0) {
        std::fprintf(stderr, "%s: refused, a hard link to %s, which the archive does not hold before it\n",
                     m->dosPath.c_str(), Printable(m->hardLinkTarget).c_str());
        ++refused;
        continue;
      }
      bySource.emplace(m->hardLink ? m->dataFrom : m->index, m);
    }
    if (bySource.empty()) return true;
    ArchiveHandle a = Open(error);
    if (!a) return false;
    archive_entry* entry = nullptr;
    long index = 0;
    const long last = bySource.rbegin()->first;
    for (; index <= last; ++index) {
      int rc = archive_read_next_header(a.get(), &entry);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) {
        error = ErrorText(a.get(), "the archive is damaged");
        return false;
      }
      auto [from, to] = bySource.equal_range(index);
      if (from == to) continue;
      if (!MakeFromHeader(a.get(), from, to, output, unsupported, error)) return false;
    }
    if (index <= last) {
      error = "the archive ended before " + bySource.lower_bound(index)->second->dosPath;
      return false;
    }
    return true;
  }

  // Makes the members whose bytes are under the current header: the first one gets them, each
  // further one (hard links to it, or it and its hard links) becomes a link to that file.
  template <typename Iterator>
  bool MakeFromHeader(archive* a, Iterator from, Iterator to, MemberOutput& output,
                      std::vector<const Member*>& unsupported, std::string& error) {
    const Member* first = from->second;
    bool lacking = false;
    if (!Copy(a, *first, output, lacking, error)) return false;
    if (lacking) {
      for (auto it = from; it != to; ++it) unsupported.push_back(it->second);
      return true;
    }
    if (first->system && !first->link) return true;  // refused, said already
    for (auto it = std::next(from); it != to; ++it) {
      if (first->link) {
        if (!Copy(a, *it->second, output, lacking, error)) return false;
      } else if (!output.MakeHardLink(*it->second, first->index, error)) {
        return false;
      }
    }
    return true;
  }

  // Fills hard links' `dataFrom` and length from the latest earlier member of the name they
  // link to, for members from `begin` on.
  void ResolveHardLinks(std::vector<Member>& members, std::size_t begin) {
    for (std::size_t i = begin; i < members.size(); ++i) {
      Member& m = members[i];
      if (!m.directory && !m.hardLink) latestByName_[m.hostPath] = i;
      if (!m.hardLink) continue;
      auto it = latestByName_.find(m.hardLinkTarget);
      if (it == latestByName_.end() || it->second >= i) continue;
      const Member& source = members[it->second];
      m.dataFrom = source.hardLink ? source.dataFrom : source.index;
      m.length = source.length;
      m.system = source.system;
      m.link = source.link;
      m.linkTarget = source.linkTarget;
      if (source.hardLink && source.dataFrom < 0) m.dataFrom = -1;
    }
  }

 public:
  int ExtractFirstPicked(std::vector<Member>& members, const std::function<bool(std::vector<Member>&)>& picks,
                         MemberOutput& output, std::string& error) override {
    if (dialect_ != Dialect::Unpack) return ArchiveReader::ExtractFirstPicked(members, picks, output, error);
    ArchiveHandle a = Open(error);
    if (!a) return -1;
    archive_entry* entry = nullptr;
    members.clear();
    latestByName_.clear();
    for (long index = 0;; ++index) {
      int rc = archive_read_next_header(a.get(), &entry);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) {
        error = ErrorText(a.get(), "the archive is damaged");
        return -1;
      }
      members.push_back(Describe(entry, index));
      NoteProgress(static_cast<std::uint64_t>(archive_filter_bytes(a.get(), -1)));
      ResolveHardLinks(members, members.size() - 1);
      if (!picks(members)) continue;
      Member picked = members.back();
      if (picked.hardLink) {
        // Its bytes lie under an earlier header: read again up to that one.
        a.reset();
        std::vector<const Member*> unsupported;
        return ExtractOwn({&picked}, output, unsupported, error) && unsupported.empty() ? 1 : -1;
      }
      bool lacking = false;
      if (!Copy(a.get(), picked, output, lacking, error)) return -1;
      if (lacking) {
        error = picked.dosPath + ": its compression method is not supported here";
        return -1;
      }
      return 1;
    }
    if (members.empty() && archive_format(a.get()) == 0) {
      error = "not an archive";
      return -1;
    }
    return 0;
  }

 private:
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
    if (dialect_ == Dialect::Zip) {
      archive_read_support_format_zip_seekable(a.get());
    } else if (dialect_ == Dialect::Lzh) {
      archive_read_support_format_lha(a.get());
    } else {
      SupportUnpackFormats(a.get());
    }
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

  // A tar made of "." (tar -C dir .) names every member "./...": that prefix names the
  // archive's own top, so it goes, as tar's own extraction takes it.
  static std::string WithoutDotPrefix(const char* name) {
    std::string_view rest = name != nullptr ? name : "";
    while (rest.starts_with("./")) {
      rest.remove_prefix(2);
      while (rest.starts_with("/")) rest.remove_prefix(1);
    }
    if (rest == ".") rest = "";
    return std::string(rest);
  }

  Member Describe(archive_entry* entry, long index) const {
    Member m;
    const char* name = archive_entry_pathname(entry);
    if (!name) name = archive_entry_pathname_utf8(entry);
    m.hostPath = name ? name : "";
    if (dialect_ == Dialect::Unpack) {
      m.hostPath = WithoutDotPrefix(name);
      // The top itself ("./"): a directory entry of no name, which no level shows.
      if (m.hostPath.empty() && name != nullptr && name[0] == '.') m.hostPath = "./";
    }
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
    const char* hardLink = archive_entry_hardlink(entry);
    if (hardLink == nullptr) hardLink = archive_entry_hardlink_utf8(entry);
    // A hard link with bytes of its own (cpio keeps them with the last name) is a file.
    if (hardLink != nullptr && (archive_entry_size_is_set(entry) == 0 || archive_entry_size(entry) == 0)) {
      m.hardLink = true;
      m.hardLinkTarget = dialect_ == Dialect::Unpack ? WithoutDotPrefix(hardLink) : std::string(hardLink);
      m.system = false;
      m.link = false;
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
  bool Copy(archive* a, const Member& m, MemberOutput& output, bool& lacking, std::string& error) {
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
    if (m.system && dialect_ != Dialect::Unpack) {
      error = m.dosPath + " is not a regular file";
      return false;
    }
    if (m.system) {
      // A device, FIFO or socket is never made here: it is refused, and the rest goes on.
      std::fprintf(stderr, "%s: refused, it is not a regular file (a device, FIFO or socket)\n", m.dosPath.c_str());
      ++refused;
      return true;
    }
    if (!output.Begin(m, error)) return false;
    if (!(dialect_ == Dialect::Unpack ? CopyBlocks(a, m, output, error) : CopyBytes(a, m, output, lacking, error))) {
      output.Abort();
      return false;
    }
    if (lacking) return true;
    return output.Commit(m, error);
  }

  // The member's data read as one stream (ZIP, LZH): a method libarchive lacks sets `lacking`.
  static bool CopyBytes(archive* a, const Member& m, MemberOutput& output, bool& lacking, std::string& error) {
    char buffer[64 * 1024];
    while (true) {
      la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
      if (n == 0) return true;
      if (n < 0) {
        if (IsUnsupportedMethod(a)) {
          output.Abort();
          lacking = true;
          return true;
        }
        error = m.dosPath + ": " + ErrorText(a, "data error");
        return false;
      }
      if (!output.Write(buffer, static_cast<std::size_t>(n), error)) return false;
    }
  }

  // The member's data block by block at the offsets libarchive gives: a gap between blocks
  // is a hole of a sparse member, and stays one.
  static bool CopyBlocks(archive* a, const Member& m, MemberOutput& output, std::string& error) {
    std::uint64_t at = 0;
    while (true) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      int rc = archive_read_data_block(a, &block, &size, &offset);
      if (rc == ARCHIVE_EOF) return true;
      if (rc < ARCHIVE_WARN) {
        error = m.dosPath + ": " + ErrorText(a, "data error");
        return false;
      }
      if (offset >= 0 && static_cast<std::uint64_t>(offset) > at) {
        if (!output.Skip(static_cast<std::uint64_t>(offset) - at, error)) return false;
        at = static_cast<std::uint64_t>(offset);
      }
      if (size > 0 && !output.Write(static_cast<const char*>(block), size, error)) return false;
      at += size;
    }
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
  std::unordered_map<std::string, std::size_t> latestByName_;  // for hard links: member by stored name
};

}  // namespace

std::unique_ptr<ArchiveReader> MakeLibarchiveReader(Dialect dialect, const std::string& hostPath) {
  return std::make_unique<LibarchiveReader>(dialect, hostPath);
}

}  // namespace dosarc
