// The archive-type table: how each known archive extension is listed and extracted.
//
// The program has no archive decoder. For each type (.ARC, .LZH, .ZIP, .ZOO, then the archives
// Linux users have: tar in its compressions, 7z, cpio, ISO images, deb and rpm packages, and
// .JAR, .WHL, .APK, which are ZIP archives) a row gives the archiver's list and extract
// command lines and the column layout of its listing (the heading and separator lines, the
// word numbers of length, date, time, attributes and name), so one parser reads every
// listing. The newer types are read by UNPACK, which lists them in ZIP's columns. The table is
// a global object built at start-up (row 15 of shell/global_objects.cpp), the last row all
// null, which ends lookups.
//
// A row's extension is the type a path carries. The DOS types are found by a name's 8.3
// extension; the newer ones by the host name's ending (ArchiveTypeOfHostName), since
// "t.tar.gz" shows as an alias ending in ".GZ".
//
//   const ArchiveType* zip = FindArchiveType(".ZIP");   // borrowed; null for ".TXT"
//   std::string command = std::string(zip->listCommand) + " " + archiveFile;
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "foundation/global_slot.h"
#include "foundation/hash_package.h"
#include "foundation/package.h"

class ArchiveType : public HashItem {
 public:
  ArchiveType(const char* extension, const char* listCommand, const char* heading,
              const char* separator, int16_t linesPerEntry, int16_t lengthWord, int16_t dateWord,
              int16_t yearWord, int16_t monthWord, int16_t dayWord, int16_t timeWord,
              int16_t attributeWord, int16_t nameWord, const char* endSeparator,
              const char* extractCommand, const char* listFileSyntax);

  UnequalFunction MGetUnequalPFI() override;  // rows are unique: equal only to themselves
  void MOutToV(std::ostream& stream) override;  // the extension
  using Item::MOutToV;

  const char* extension;       // with its full stop, upper case; null in the closing row
  const char* listCommand;     // the archive's file name follows after one blank
  const char* heading;         // occurs in the listing's column heading line
  const char* separator;       // the line after the heading holds it; entries follow
  int16_t linesPerEntry;
  int16_t lengthWord;          // word numbers count from 1 across an entry's lines
  int16_t dateWord;            // 0: the date is three words
  int16_t yearWord;            // word (three-word dates) or number within the date word
  int16_t monthWord;
  int16_t dayWord;
  int16_t timeWord;
  int16_t attributeWord;       // 0: none
  int16_t nameWord;
  const char* endSeparator;    // the line that ends the entries
  const char* extractCommand;  // the archive's file name follows after one blank
  const char* listFileSyntax;  // put before a list file's name; null: names on the line
};

// The table: global object 15. Its rows are static and never disposed: the table holds one
// user of each, so releasing a user handed out by a caller never reaches the row's disposal.
class ArchiveTypeTable : public Package {
 public:
  static constexpr int kRows = 22;
  ArchiveTypeTable();  // needs the hash package
  ~ArchiveTypeTable();

  ArchiveType rows[kRows];
  // The "TEXT" view mode offered before the rows: a record whose only field is its extension.
  // Static like the rows, so handing it to a list never makes a second owner.
  ArchiveType textMode;
};
inline ArchiveTypeTable& TheArchiveTypeTable() { return GlobalSlot<ArchiveTypeTable>::Get(); }

// The row whose extension equals the text exactly, or null; borrowed, no user added.
const ArchiveType* FindArchiveType(const char* extension);
// Row i (0 to kRows - 1; the last is the closing all-null row); borrowed.
ArchiveType* ArchiveTypeRow(int i);

// The row of a newer archive type that a host name's ending names, letters in any case:
// "t.tar.gz" gives ".TAR.GZ", "t.tgz" ".TGZ", "x.tbz2" ".TBZ", "app.jar" ".JAR", "pkg.deb"
// ".DEB". Null for every other name (the DOS types go by their 8.3 extension, as before).
const ArchiveType* ArchiveTypeOfHostName(std::string_view hostName);

// True when a host name ends as a single compressed file does (".gz", ".bz2", ".xz", ".zst",
// ".lz4", ".Z", letters in any case) and not as a compressed tar.
bool IsCompressedFileName(std::string_view hostName);

// The type of a compressed file shown decompressed in the File Viewer.
inline constexpr char kDecompressedType[] = "DECOMPRESSED";
