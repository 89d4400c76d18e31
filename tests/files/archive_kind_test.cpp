// Which type "View this" enters a file with: by the host name's ending, by the alias's DOS
// extension, and by the first bytes, where the newer types are found and the DOS types never.
#include <gtest/gtest.h>

#include <string>

#include "names/archive_type.h"
#include "files/archive_kind.h"

namespace {

std::string At(std::size_t offset, const std::string& mark, std::size_t size = 0) {
  std::string bytes(std::max(size, offset + mark.size()), '\0');
  bytes.replace(offset, mark.size(), mark);
  return bytes;
}

TEST(ArchiveKind, FirstBytesShowTheNewerTypesAndACompression) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* type;
  } cases[] = {
      {"tar", At(257, "ustar", 1024), ".TAR"},
      {"7z", At(0, "7z\xBC\xAF\x27\x1C"), ".7Z"},
      {"cpio newc", At(0, "070701"), ".CPIO"},
      {"cpio odc", At(0, "070707"), ".CPIO"},
      {"cpio binary", At(0, "\xC7\x71"), ".CPIO"},
      {"deb", At(0, "!<arch>\ndebian-binary   "), ".DEB"},
      {"other ar", At(0, "!<arch>\nlibc.o/  "), ""},
      {"rpm", At(0, "\xED\xAB\xEE\xDB"), ".RPM"},
      {"iso", At(32769, "CD001", 40000), ".ISO"},
      {"iso cut short", At(32769, "CD0"), ""},
      {"gzip", At(0, "\x1F\x8B\x08"), "?"},
      {"bzip2", At(0, "BZh9"), "?"},
      {"xz", At(0, std::string("\xFD" "7zXZ\0", 6)), "?"},
      {"zstd", At(0, "\x28\xB5\x2F\xFD"), "?"},
      {"lz4", At(0, "\x04\x22\x4D\x18"), "?"},
      {"compress", At(0, "\x1F\x9D"), "?"},
      {"zip: a DOS type goes by its extension only", At(0, "PK\x03\x04"), ""},
      {"text", "hello, world\n", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveTypeOfBytes(c.bytes), c.type) << c.label;
}

// Without a copy on disk to look at (an archive member), the names decide.
TEST(ArchiveKind, NamesDecideWithoutBytes) {
  struct Case {
    const char* host;
    const char* alias;
    std::string type;
  } cases[] = {
      {"t.tar.gz", "T_T~PTN2.GZ", ".TAR.GZ"},
      {"data.tar.xz", "DAT~BE2O.XZ", ".TAR.XZ"},
      {"changelog.Debian.gz", "CHA~N032.GZ", kDecompressedType},
      {"NOTES.ZIP", "NOTES.ZIP", ".ZIP"},
      {"old.arc", "OLD.ARC", ".ARC"},
      {"readme", "README", "TEXT"},
      {"DATA.BIN", "DATA.BIN", "TEXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewTypeOfFile(c.host, c.alias, nullptr), c.type) << c.host;
}

}  // namespace
