// Recognising archives by name and by their first bytes (see archive_kind.h).
#include "files/archive_kind.h"

#include <cstring>
#include <string_view>

#include "names/archive_type.h"
#include "names/path_name.h"
#include "files/local_file.h"
#include "files/run_program.h"
#include "files/temp_file.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

// An ISO image's volume descriptor begins at 32768: "\1CD001".
constexpr std::size_t kIsoMark = 32769;
constexpr std::size_t kBytesLookedAt = kIsoMark + 5;

bool At(const std::string& bytes, std::size_t offset, std::string_view mark) {
  return bytes.size() >= offset + mark.size() && bytes.compare(offset, mark.size(), mark) == 0;
}

// The first bytes of a disk file, "" when it cannot be read.
std::string FirstBytes(const std::string& dosPath) {
  std::string bytes;
  int handle = dos::Open(dosPath);
  if (handle < 0) return bytes;
  bytes.resize(kBytesLookedAt);
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::int64_t n = dos::Read(handle, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += std::size_t(n);
  }
  dos::Close(handle);
  bytes.resize(got);
  return bytes;
}

// What UNPACK finds inside a compressed file: an archive type, a compression alone, or "".
std::string AskUnpack(const std::string& dosPath) {
  Ref<LocalFile> capture(NewTempFile());
  if (!capture) return "";
  std::vector<std::string> words{"UNPACK.EXE", "-t", dosPath};
  int error = 0;
  if (RunProgramWords(words, capture->path, &error) != 0) return "";
  std::string answer = FirstBytes(capture->path);
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer;
}

}  // namespace

std::string ArchiveTypeOfBytes(const std::string& bytes) {
  if (At(bytes, 257, "ustar")) return ".TAR";
  if (At(bytes, 0, "7z\xBC\xAF\x27\x1C")) return ".7Z";
  if (At(bytes, 0, "070707") || At(bytes, 0, "070701") || At(bytes, 0, "070702") ||
      At(bytes, 0, "\xC7\x71") || At(bytes, 0, "\x71\xC7"))
    return ".CPIO";
  if (At(bytes, 0, "!<arch>\ndebian-binary")) return ".DEB";
  if (At(bytes, 0, "\xED\xAB\xEE\xDB")) return ".RPM";
  if (At(bytes, kIsoMark, "CD001")) return ".ISO";
  if (At(bytes, 0, "\x1F\x8B") || At(bytes, 0, "BZh") || At(bytes, 0, "\xFD" "7zXZ\0") ||
      At(bytes, 0, "\x28\xB5\x2F\xFD") || At(bytes, 0, "\x04\x22\x4D\x18") || At(bytes, 0, "\x1F\x9D"))
    return "?";
  return "";
}

std::string ViewTypeOfFile(const char* hostName, const char* alias, PathName* copy) {
  std::string_view host = hostName != nullptr ? hostName : "";
  if (const ArchiveType* type = ArchiveTypeOfHostName(host)) return type->extension;
  const char* dot = alias != nullptr ? std::strchr(alias, '.') : nullptr;
  if (dot != nullptr && FindArchiveType(dot) != nullptr) return dot;
  const bool compressedName = IsCompressedFileName(host);
  // Only a disk file's bytes are looked at: a member's would have to be extracted first.
  if (copy == nullptr || IsInArchive(copy) || IsAbsent(copy)) return compressedName ? kDecompressedType : "TEXT";
  const std::string dosPath = DosPath(copy);
  std::string found = ArchiveTypeOfBytes(FirstBytes(dosPath));
  if (found == "?") {
    std::string inside = AskUnpack(dosPath);
    if (FindArchiveType(inside.c_str()) != nullptr) return inside;
    return inside.empty() ? "TEXT" : kDecompressedType;
  }
  if (!found.empty()) return found;
  return "TEXT";
}
