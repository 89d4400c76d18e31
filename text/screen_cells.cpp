// Host text to screen cells, character by character.
#include "text/screen_cells.h"

#include <cstdio>
#include <vector>

#include "foundation/glyph_text.h"
#include "platform/console/console.h"
#include "platform/console/cp437.h"
#include "platform/console/glyphs.h"

namespace {

constexpr char kCutMark = char(0xAF);  // CP437 ">>"

// What the terminal in use can show; without one (code that only measures texts), what a UTF-8
// terminal can.
bool Shows(char32_t c) {
  const console::Console* screen = console::Installed();
  return screen == nullptr || screen->Shows(c);
}

bool Shown(char32_t c) { return console::CharacterWidth(c) >= 0 && Shows(c); }

// The combining marks that follow `at` (shown ones only): the bytes they take.
std::size_t MarksAfter(std::string_view text, std::size_t at) {
  std::size_t end = at, length = 0;
  while (end < text.size()) {
    const char32_t c = console::DecodeUtf8(text, end, length);
    if (console::CharacterWidth(c) != 0 || !Shows(c)) break;
    end += length;
  }
  return end - at;
}

}  // namespace

void AppendEscapedBytes(std::string& cells, std::string_view bytes) {
  for (unsigned char b : bytes) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    cells += hex;
  }
}

std::vector<ScreenUnit> ScreenUnits(std::string_view utf8) {
  std::vector<ScreenUnit> units;
  std::size_t length = 0;
  for (std::size_t at = 0; at < utf8.size(); at += length) {
    const char32_t c = console::DecodeUtf8(utf8, at, length);
    ScreenUnit unit{0, std::string(), 0};
    if (c == console::kInvalidCharacter || !Shown(c) || console::CharacterWidth(c) == 0) {
      // No UTF-8, a control character, one the terminal lacks, a mark with nothing before it.
      AppendEscapedBytes(unit.cells, utf8.substr(at, length));
      unit.width = int(unit.cells.size());
    } else {
      const std::size_t marks = MarksAfter(utf8, at + length);
      const std::string_view character = utf8.substr(at, length + marks);
      const int cp437 = marks == 0 && c >= 0x80 ? console::UnicodeToCp437(c) : -1;
      if (marks == 0 && c < 0x80) {
        unit = {0, std::string(1, char(c)), 1};
      } else if (cp437 >= 0x80) {
        unit = {0, std::string(1, char(cp437)), 1};
      } else if (uint32_t glyph = console::InternGlyph(character)) {
        AppendGlyph(unit.cells, character);
        unit.width = console::GlyphWidth(glyph);
      } else {
        AppendEscapedBytes(unit.cells, character);  // more marks than a cell takes
        unit.width = int(unit.cells.size());
      }
      length += marks;
    }
    unit.bytes = length;
    units.push_back(std::move(unit));
  }
  return units;
}

std::string ScreenCells(std::string_view utf8, int width) {
  const std::vector<ScreenUnit> units = ScreenUnits(utf8);
  int total = 0;
  for (const ScreenUnit& u : units) total += u.width;
  std::string cells;
  if (width < 0 || total <= width) {
    for (const ScreenUnit& u : units) cells += u.cells;
    return cells;
  }
  int used = 0;
  for (const ScreenUnit& u : units) {
    if (used + u.width > width - 1) break;
    cells += u.cells;
    used += u.width;
  }
  if (width > 0) cells += kCutMark;
  return cells;
}
