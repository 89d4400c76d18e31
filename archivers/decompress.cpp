// Recognising a file by its first bytes and decompressing a single compressed file, through
// libarchive's compression filters.
#include "archivers/decompress.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archivers/progress_note.h"
#include "archivers/stop_request.h"
#include "archivers/unpack_formats.h"

namespace dosarc {
namespace {

// Identifies or decompresses a file through libarchive read handles, which ArchiveHandle frees on
// every return path. IdentifyArchive first opens the file with the archive formats enabled and, if
// none of them settles the type, opens it again as raw data to look for a compression alone.
// Decompress uses only the raw route and copies the data to standard output in chunks. Both read
// the first header before asking about filters or format.
struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

// The outermost compression of an open archive (filter 0 is the last applied; the one
// before "none" is the outermost), or ARCHIVE_FILTER_NONE.
int OuterFilter(archive* a) {
  int count = archive_filter_count(a);
  int outer = ARCHIVE_FILTER_NONE;
  for (int i = 0; i < count; ++i) {
    int code = archive_filter_code(a, i);
    // Overwritten on each pass, so the last real filter wins: gzip, rpm, none gives rpm here,
    // while InnerFilter gives gzip.
    if (code != ARCHIVE_FILTER_NONE) outer = code;
  }
  return outer;
}

// The innermost compression (what a tar is packed with when rpm wraps it, say).
int InnerFilter(archive* a) {
  int count = archive_filter_count(a);
  for (int i = 0; i < count; ++i) {
    int code = archive_filter_code(a, i);
    if (code != ARCHIVE_FILTER_NONE && code != ARCHIVE_FILTER_RPM) return code;
  }
  return ARCHIVE_FILTER_NONE;
}

// Null means the filter has no type of its own, which callers take as "not compressed"; the rpm
// wrapper falls under this too.
const char* CompressionType(int filter) {
  switch (filter) {
    case ARCHIVE_FILTER_GZIP: return ".GZ";
    case ARCHIVE_FILTER_BZIP2: return ".BZ2";
    case ARCHIVE_FILTER_XZ: return ".XZ";
    case ARCHIVE_FILTER_LZMA: return ".XZ";
    case ARCHIVE_FILTER_ZSTD: return ".ZST";
    case ARCHIVE_FILTER_LZ4: return ".LZ4";
    case ARCHIVE_FILTER_COMPRESS: return ".Z";
    default: return nullptr;
  }
}

ArchiveHandle OpenRaw(const std::string& hostPath) {
  ArchiveHandle a(archive_read_new());
  if (!a) return nullptr;
  archive_read_support_filter_all(a.get());
  archive_read_support_format_raw(a.get());
  if (archive_read_open_filename(a.get(), hostPath.c_str(), 64 * 1024) != ARCHIVE_OK) return nullptr;
  return a;
}

}  // namespace

std::string IdentifyArchive(const std::string& hostPath) {
  {
    ArchiveHandle a(archive_read_new());
    if (!a) return "";
    SupportUnpackFormats(a.get());
    archive_entry* entry = nullptr;
    // Failure codes lie below ARCHIVE_WARN, so a header read with a mere warning still counts, as
    // does the positive ARCHIVE_EOF.
    if (archive_read_open_filename(a.get(), hostPath.c_str(), 64 * 1024) == ARCHIVE_OK &&
        archive_read_next_header(a.get(), &entry) >= ARCHIVE_WARN) {
      // The mask drops the variant: ustar (0x30001) and pax (0x30002) both become
      // ARCHIVE_FORMAT_TAR (0x30000).
      const int format = archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK;
      const bool rpm = OuterFilter(a.get()) == ARCHIVE_FILTER_RPM;
      switch (format) {
        case ARCHIVE_FORMAT_TAR: {
          const char* packed = CompressionType(InnerFilter(a.get()));
          return packed == nullptr ? ".TAR" : std::string(".TAR") + packed;
        }
        case ARCHIVE_FORMAT_CPIO: return rpm ? ".RPM" : ".CPIO";
        case ARCHIVE_FORMAT_7ZIP: return ".7Z";
        case ARCHIVE_FORMAT_ISO9660: return ".ISO";
        case ARCHIVE_FORMAT_ZIP: return ".ZIP";
        case ARCHIVE_FORMAT_AR: {
          const char* name = archive_entry_pathname(entry);
          // A Debian package is an ar archive whose first member has this name. Any other ar
          // archive returns "" at once, without the raw attempt below.
          return name != nullptr && std::strcmp(name, "debian-binary") == 0 ? ".DEB" : "";
        }
        default: break;
      }
    }
  }
  ArchiveHandle raw = OpenRaw(hostPath);
  archive_entry* entry = nullptr;
  if (!raw || archive_read_next_header(raw.get(), &entry) < ARCHIVE_WARN) return "";
  const char* packed = CompressionType(OuterFilter(raw.get()));
  return packed == nullptr ? "" : packed;
}

bool Decompress(const std::string& hostPath, std::string& error) {
  ArchiveHandle a = OpenRaw(hostPath);
  archive_entry* entry = nullptr;
  if (!a || archive_read_next_header(a.get(), &entry) < ARCHIVE_WARN) {
    error = a ? archive_error_string(a.get()) : "cannot open the file";
    return false;
  }
  // The raw format also accepts plain files, so this test is what turns an uncompressed file away.
  if (CompressionType(OuterFilter(a.get())) == nullptr) {
    error = "not a compressed file";
    return false;
  }
  // The most the output may take: half of its disk's free room when it began.
  std::uint64_t limit = UINT64_MAX;
  struct statvfs disk {};
  struct stat out {};
  // Only a regular file gets a limit; a pipe or terminal keeps UINT64_MAX. With 1,000,000 free
  // blocks of 4096 bytes, the limit is 2,048,000,000.
  if (fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && fstatvfs(STDOUT_FILENO, &disk) == 0) limit = std::uint64_t(disk.f_bavail) * disk.f_frsize / 2;
  std::uint64_t written = 0;
  static char buffer[1 << 20];
  while (true) {
    if (StopRequested()) {
      error = "stopped";
      return false;
    }
    la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
    // Filter -1 is the file's own end of the chain, so progress counts compressed bytes read, not
    // bytes produced.
    NoteProgress(static_cast<std::uint64_t>(archive_filter_bytes(a.get(), -1)));
    if (n == 0) break;
    if (n < 0) {
      const char* text = archive_error_string(a.get());
      error = text != nullptr && *text ? text : "the compressed data is damaged";
      return false;
    }
    // Tested before writing, so a chunk that would cross the limit is not written even in part.
    if (written + std::uint64_t(n) > limit) {
      error = "decompressed, it takes more than half of the " + std::to_string(limit * 2) +
              " bytes free on the disk it is written to; it was stopped after " + std::to_string(written) + " bytes";
      return false;
    }
    // write may take fewer bytes than offered, so the pointer and the remainder move by what it
    // accepted, and `written` counts just those bytes.
    for (const char* p = buffer; n > 0;) {
      ssize_t w = write(STDOUT_FILENO, p, std::size_t(n));
      if (w < 0) {
        if (errno == EINTR) continue;
        error = std::string("cannot write the decompressed bytes: ") + std::strerror(errno);
        return false;
      }
      p += w;
      n -= w;
      written += std::uint64_t(w);
    }
  }
  return true;
}

}  // namespace dosarc
