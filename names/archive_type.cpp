// The rows of the archive-type table, in their fixed order, and the host-name endings of the
// newer types.
#include "names/archive_type.h"

#include <cstring>
#include <ostream>

namespace {
// Holds the table of how each archive type is listed and extracted, and finds rows in it.
// FindArchiveType compares a type's text exactly; a host name first goes through the list of
// endings, which yields such a text for the same lookup. Callers get pointers into the one global
// table, so a row's address is its identity.
int RowsUnequal(Item* a, Item* b) { return a != b; }

// A row read by UNPACK, which lists in ZIP's columns.
ArchiveType Unpacked(const char* extension) {
  // One line per entry: length is word 1, date word 5 with year, month and day as its numbers 3, 1
  // and 2, time word 6, attributes 8, name 9. AsZip and the .ZIP row repeat this layout, so a
  // change to it must reach all three.
  return {extension, "UNPACK.EXE -v", "Length", "------", 1, 1, 5, 3, 1, 2, 6, 8, 9, "------",
          "UNPACK.EXE -e -o", " @"};
}

// A row for a ZIP archive under another extension.
ArchiveType AsZip(const char* extension) {
  return {extension, "PKUNZIP.EXE -v", "Length", "------", 1, 1, 5, 3, 1, 2, 6, 8, 9, "------",
          "PKUNZIP.EXE -e -o", " @"};
}

// Host-name endings of the newer types, longest first where one ends another.
struct Ending {
  const char* ending;  // lower case
  // Spelt exactly as a row's extension, or the lookup gives null; endings may share a row, as .deb
  // and .udeb do.
  const char* type;
};
constexpr Ending kTypeEndings[] = {
    {".tar.gz", ".TAR.GZ"},   {".tar.bz2", ".TAR.BZ2"}, {".tar.bz", ".TAR.BZ2"}, {".tar.xz", ".TAR.XZ"},
    {".tar.zst", ".TAR.ZST"}, {".tar.lz4", ".TAR.LZ4"}, {".tar", ".TAR"},        {".tgz", ".TGZ"},
    {".tbz2", ".TBZ"},        {".tbz", ".TBZ"},         {".txz", ".TXZ"},        {".7z", ".7Z"},
    {".cpio", ".CPIO"},       {".iso", ".ISO"},         {".deb", ".DEB"},        {".udeb", ".DEB"},
    {".rpm", ".RPM"},         {".jar", ".JAR"},         {".whl", ".WHL"},        {".apk", ".APK"},
};
constexpr const char* kCompressedEndings[] = {".gz", ".bz2", ".xz", ".zst", ".lz4", ".z"};

// Only the name's letters are folded, so the ending must be passed in lower case.
bool EndsWithFolded(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;  // a name that is only the ending says nothing
  // The length test above keeps this subtraction from wrapping around.
  std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(tail[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(ending[i])) return false;
  }
  return true;
}
}  // namespace

// Only the pointers are kept, so the texts must outlive the row, as string literals do.
ArchiveType::ArchiveType(const char* extension, const char* listCommand, const char* heading,
                         const char* separator, int16_t linesPerEntry, int16_t lengthWord,
                         int16_t dateWord, int16_t yearWord, int16_t monthWord, int16_t dayWord,
                         int16_t timeWord, int16_t attributeWord, int16_t nameWord,
                         const char* endSeparator, const char* extractCommand,
                         const char* listFileSyntax)
    : extension(extension),
      listCommand(listCommand),
      heading(heading),
      separator(separator),
      linesPerEntry(linesPerEntry),
      lengthWord(lengthWord),
      dateWord(dateWord),
      yearWord(yearWord),
      monthWord(monthWord),
      dayWord(dayWord),
      timeWord(timeWord),
      attributeWord(attributeWord),
      nameWord(nameWord),
      endSeparator(endSeparator),
      extractCommand(extractCommand),
      listFileSyntax(listFileSyntax) {
  users = 1;  // the table's own user: a static row is never disposed
}

UnequalFunction ArchiveType::MGetUnequalPFI() { return RowsUnequal; }

void ArchiveType::MOutToV(std::ostream& stream) {
  if (extension != nullptr) stream << extension;
}

// ArchiveTypeRow goes by position, so an inserted row shifts those after it; it also needs kRows
// raised and must stand before the all-null row, where lookups stop. An .LZH entry spans two
// lines, its words counted across both. .ZOO has date word 0, so day, month and year are words 4,
// 5 and 6.
ArchiveTypeTable::ArchiveTypeTable()
    : rows{
          {".ARC", "PKUNPAK.EXE -v", "Length", "------", 1, 2, 6, 3, 1, 2, 7, 0, 1, "------",
           "PKUNPAK.EXE -r", " @"},
          {".LZH", "LHA.EXE v", "Name  ", "-----------", 2, 2, 5, 1, 2, 3, 6, 7, 1,
           "-----------", "LHA.EXE e /p", " @"},
          {".ZIP", "PKUNZIP.EXE -v", "Length", "------", 1, 1, 5, 3, 1, 2, 6, 8, 9, "------",
           "PKUNZIP.EXE -e -o", " @"},
          {".ZOO", "ZOO.EXE l", "Length", "--------", 1, 1, 0, 6, 5, 4, 7, 0, 8, "--------",
           "ZOO.EXE x:OS", nullptr},
          Unpacked(".TAR"),
          Unpacked(".TAR.GZ"),
          Unpacked(".TGZ"),
          Unpacked(".TAR.BZ2"),
          Unpacked(".TBZ"),
          Unpacked(".TAR.XZ"),
          Unpacked(".TXZ"),
          Unpacked(".TAR.ZST"),
          Unpacked(".TAR.LZ4"),
          Unpacked(".7Z"),
          Unpacked(".CPIO"),
          Unpacked(".ISO"),
          Unpacked(".DEB"),
          Unpacked(".RPM"),
          AsZip(".JAR"),
          AsZip(".WHL"),
          AsZip(".APK"),
          {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
           nullptr},
      },
      textMode("TEXT", nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr) {
  CheckReady(TheHashPackage());
}

ArchiveTypeTable::~ArchiveTypeTable() = default;

const ArchiveType* FindArchiveType(const char* extension) {
  if (extension == nullptr) return nullptr;
  for (const ArchiveType& row : TheArchiveTypeTable().rows) {
    // The closing row has no text for strcmp to read, so the loop must leave before it.
    if (row.extension == nullptr) break;
    if (std::strcmp(row.extension, extension) == 0) return &row;
  }
  return nullptr;
}

ArchiveType* ArchiveTypeRow(int i) { return &TheArchiveTypeTable().rows[i]; }

const ArchiveType* ArchiveTypeOfHostName(std::string_view hostName) {
  // "a.udeb" fails ".deb", since its last four characters are "udeb", then matches ".udeb" and
  // gets the .DEB row.
  for (const Ending& e : kTypeEndings)
    if (EndsWithFolded(hostName, e.ending)) return FindArchiveType(e.type);
  return nullptr;
}

bool IsCompressedFileName(std::string_view hostName) {
  // Asked first because "t.tar.gz" also ends in ".gz" and would otherwise count as a single
  // compressed file.
  if (ArchiveTypeOfHostName(hostName) != nullptr) return false;
  for (const char* ending : kCompressedEndings)
    if (EndsWithFolded(hostName, ending)) return true;
  return false;
}
