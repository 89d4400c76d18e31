// The File Viewer's hex view: every row is 16 bytes of the file, as its offset, the bytes in
// hexadecimal and the same bytes as characters (printable ASCII as itself, every other byte
// as "."), for any file the viewer shows.
//
// The rows are the line cursor's fixed rows (LineCursor::FixedRows), so a row is known from
// its offset alone: End, PgUp and a go-to read nothing but the rows they show, on a file of
// any size. F2 toggles between the lines and the hex rows and keeps the place: the cursor
// stands on the row that holds the first byte of the row it stood on. Search and go-to work
// in both (a byte offset goes to the row that holds it).
#pragma once
#include <cstdint>
#include <string>

#include "viewer/titled_tool.h"

class FileBrowser;
class OpenFile;

constexpr int kHexRowBytes = 16;

// Writes a LineRow of up to 16 bytes as a hex row; the heading (EmptyItem) as the title.
class HexRowTool : public TitledTool {
 public:
  // digits: of the offsets (at least 8; more when the file is larger than 4 GB).
  HexRowTool(const char* title, int digits);

  UnequalFunction MGetUnequalPFI() override;
  using TitledTool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;

  int digits;
};

// The number of hex digits the offsets of the file need (at least 8).
int OffsetDigits(int64_t size);

// One hex row as text: the offset, the bytes (count of them, up to 16; the columns of
// missing ones blank) and the characters.
std::string HexRowText(int64_t offset, const uint8_t* bytes, int count, int digits);

// The column of a hex row where its characters begin.
int HexCharactersColumn(int digits);

// F2 in the File Viewer: switches between the lines and the hex rows. 1 when it was the key.
int ToggleHexView(FileBrowser* browser);
