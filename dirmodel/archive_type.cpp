// The five rows of the archive-type table, in their fixed order.
#include "dirmodel/archive_type.h"

#include <cstring>
#include <ostream>

namespace {
int RowsUnequal(Item* a, Item* b) { return a != b; }
}  // namespace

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

// The table's rows are unique objects, so comparing addresses is enough, and even two rows with
// the same text would stay distinct.
UnequalFunction ArchiveType::MGetUnequalPFI() { return RowsUnequal; }

// The closing row has a null extension and writes nothing; streaming a null char pointer would be
// undefined.
void ArchiveType::MOutToV(std::ostream& stream) {
  if (extension != nullptr) stream << extension;
}

// After the four texts come lines per entry, then the word numbers for length, date, year, month,
// day, time, attributes and name. In .ARC the date is word 6, with month, day and year as its
// numbers 1, 2 and 3. In .ZOO the date word is 0, so day, month and year are words 4, 5 and 6 of
// the entry itself.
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
          {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
           nullptr},
      } {
  CheckReady(TheHashPackage());
}

ArchiveTypeTable::~ArchiveTypeTable() = default;

const ArchiveType* FindArchiveType(const char* extension) {
  if (extension == nullptr) return nullptr;
  for (const ArchiveType& row : TheArchiveTypeTable().rows) {
    // The closing row has to stop the loop before strcmp, which must not be given its null
    // extension.
    if (row.extension == nullptr) break;
    // The match is exact and case counts: ".ZIP" finds its row, ".zip" gives null.
    if (std::strcmp(row.extension, extension) == 0) return &row;
  }
  return nullptr;
}

// The index is not checked, so the caller must keep it within 0 to 4.
ArchiveType* ArchiveTypeRow(int i) { return &TheArchiveTypeTable().rows[i]; }
