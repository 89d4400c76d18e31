// ZIP and LZH archives through libarchive.
//
// Listing walks the headers without reading data. Extraction walks the archive once and
// streams each wanted member's data blocks to the output, so a directory level of a large
// archive costs one pass. Member numbers are header positions in archive order.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archivers/archive_reader.h"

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
      members.push_back(Describe(entry, index++));
    }
    if (index == 0 && archive_format(a.get()) == 0) {
      error = "not an archive";
      return false;
    }
    return true;
  }

  bool Extract(const std::vector<const Member*>& wanted, MemberOutput& output, std::string& error) override {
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
      if (wanted[next]->index == index && !Copy(a.get(), *wanted[next++], output, error)) return false;
      ++index;
    }
    if (next < wanted.size()) {
      error = "the archive ended before " + wanted[next]->dosPath;
      return false;
    }
    return true;
  }

 private:
  ArchiveHandle Open(std::string& error) const {
    ArchiveHandle a(archive_read_new());
    if (!a) {
      error = "out of memory";
      return nullptr;
    }
    if (dialect_ == Dialect::Zip) archive_read_support_format_zip_seekable(a.get());
    else archive_read_support_format_lha(a.get());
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
    m.length = archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
                   ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    if (archive_entry_mtime_is_set(entry)) {
      m.mtime = archive_entry_mtime(entry);
      m.mtimeNsec = archive_entry_mtime_nsec(entry);
    }
    m.readOnly = (archive_entry_perm(entry) & 0200) == 0;
    m.hidden = LastComponent(m.hostPath).starts_with(".");
    m.encrypted = archive_entry_is_encrypted(entry) != 0;
    return m;
  }

  static bool Copy(archive* a, const Member& m, MemberOutput& output, std::string& error) {
    if (m.encrypted) {
      error = m.dosPath + " is encrypted; no password can be given here";
      return false;
    }
    if (!output.Begin(m, error)) return false;
    char buffer[64 * 1024];
    while (true) {
      la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        error = m.dosPath + ": " + ErrorText(a, "data error");
        output.Abort();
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
};

}  // namespace

std::unique_ptr<ArchiveReader> MakeLibarchiveReader(Dialect dialect, const std::string& hostPath) {
  return std::make_unique<LibarchiveReader>(dialect, hostPath);
}

}  // namespace dosarc
