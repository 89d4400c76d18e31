// The hex view's rows and its toggle.
#include "viewer/hex_view.h"

#include <algorithm>
#include <string>

#include "files/byte_reader.h"
#include "viewer/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/line_row.h"
#include "files/line_span.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "panes/job.h"
#include "panes/pane.h"
#include "panes/key_codes.h"
#include "viewer/file_browser.h"

namespace {

// Returns 0 for equal tools. Comparing the function pointers first makes the casts sound, and
// naming TitledTool's version explicitly keeps the virtual call from returning this function again
// and recursing without end.
int UnequalHexTools(Item* a, Item* b) {
  if (a->MGetUnequalPFI() != b->MGetUnequalPFI()) return 1;
  auto* x = static_cast<HexRowTool*>(a);
  auto* y = static_cast<HexRowTool*>(b);
  return x->digits != y->digits || x->TitledTool::MGetUnequalPFI()(a, b) != 0;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The heading of the list the cursor draws.
const char* TitleOf(LineCursor* lines) {
  auto* titled = dynamic_cast<TitledTool*>(lines->Tool());
  return titled != nullptr ? titled->Title() : "";
}

}  // namespace

HexRowTool::HexRowTool(const char* title, int digits) : TitledTool(title), digits(digits) {}

UnequalFunction HexRowTool::MGetUnequalPFI() { return UnequalHexTools; }

// Sized by the last offset, size - 1: a file of exactly 4 GB ends at FFFFFFFF and keeps 8 digits,
// one byte more needs 9. Stopping at 16 keeps the shift below 64 bits.
int OffsetDigits(int64_t size) {
  int digits = 8;
  while (digits < 16 && (uint64_t(size > 0 ? size - 1 : 0) >> (4 * digits)) != 0) ++digits;
  return digits;
}

// Must agree with the layout HexRowText writes: with 8 digits, 8 + 2 + 48 + 2 = 60.
int HexCharactersColumn(int digits) {
  // The offset, two blanks, three cells a byte, the blank between the halves and one more.
  return digits + 2 + 3 * kHexRowBytes + 2;
}

std::string HexRowText(int64_t offset, const uint8_t* bytes, int count, int digits) {
  std::string text;
  text.reserve(std::size_t(digits) + 4 * kHexRowBytes + 4);
  // Highest digit first, zero-filled: offset 0x1A0 with 8 digits gives 000001A0.
  for (int d = digits - 1; d >= 0; --d) text += kHexDigits[(uint64_t(offset) >> (4 * d)) & 15];
  text += "  ";
  for (int i = 0; i < kHexRowBytes; ++i) {
    if (i == kHexRowBytes / 2) text += ' ';
    if (i < count) {
      text += kHexDigits[bytes[i] >> 4];
      text += kHexDigits[bytes[i] & 15];
      text += ' ';
    } else {
      // Blanks as wide as a byte keep the characters of a short last row in their column.
      text += "   ";
    }
  }
  text += ' ';
  for (int i = 0; i < count; ++i) text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
  return text;
}

void HexRowTool::MOutItemToV(Item* item, DFStream& stream) {
  auto* row = item != nullptr ? dynamic_cast<LineRow*>(item) : nullptr;
  if (row == nullptr) {
    TitledTool::MOutItemToV(item, stream);
    return;
  }
  ByteReader reader;
  reader.Init(row->file.get(), row->span->start, row->span->end);
  uint8_t bytes[kHexRowBytes];
  // May be fewer than 16 at the end of the file; only these are drawn.
  const int count = int(reader.Take(bytes, sizeof bytes));
  stream << HexRowText(row->span->start, bytes, count, digits) << '\n';
}

int ToggleHexView(FileBrowser* browser) {
  if (!WantsKeys(browser) || !MatchKey(browser, keys::kF2, "toggle Hex view")) return 0;
  LineCursor* lines = browser->Lines();
  if (lines->HasFixedRows()) {
    // Null here when the rows were fixed without this toggle having saved a tool.
    if (browser->textTool == nullptr) browser->textTool = Adopt<Tool>(new JunkFilterTool(TitleOf(lines), 0));
    lines->SetTool(browser->textTool.Take());
    // Cut for the screen's size now, since MSetRectV leaves the pieces alone while rows are fixed.
    lines->CutLongLines(browser->PieceLength());
  } else {
    // Held before SetTool replaces it, so F2 brings back the same filter and character form.
    browser->textTool = Obligated(lines->Tool());
    const int64_t size = lines->File() != nullptr ? lines->File()->size : 0;
    lines->SetTool(new HexRowTool(TitleOf(lines), OffsetDigits(size)));
    lines->FixedRows(kHexRowBytes);
  }
  // Comes after the rows are switched, because MFitV chooses its way of fitting by HasFixedRows.
  RefitPane(browser);
  return 1;
}
