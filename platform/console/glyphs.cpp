// The glyph table and the C library's character widths.
#include "platform/console/glyphs.h"

#include <locale.h>

#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

namespace console {

namespace {

// A glyph holds one character and at most this many combining marks; a longer pile of marks is
// no glyph (the caller escapes it), so no name can grow the table without bound per cell.
constexpr int kMostMarks = 4;
// At most this many glyphs; later new ones are refused (shown escaped) rather than growing the
// table for the rest of a run through millions of odd names.
constexpr std::size_t kMostGlyphs = 1 << 18;

struct Table {
  std::vector<std::string> texts{std::string()};  // number 0 is no glyph
  std::vector<uint8_t> widths{0};
  std::unordered_map<std::string, uint32_t> numbers;
};

Table& TheTable() {
  static Table* table = new Table();  // never destroyed: cells may be drawn to the very end
  return *table;
}

// wcwidth in a UTF-8 locale, whatever locale the program runs in: the widths of a UTF-8
// terminal, as ncurses measures them there.
int WidthInUtf8(wchar_t c) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) return c < 0x7F && c >= 0x20 ? 1 : -1;
  locale_t previous = uselocale(utf8);
  const int width = wcwidth(c);
  uselocale(previous);
  return width;
}

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  length = 1;
  if (c < 0x80) return c;
  const int more = c >= 0xF5 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
  if (more < 0) return kInvalidCharacter;
  char32_t code = c & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    if (at + std::size_t(k) >= text.size()) return kInvalidCharacter;
    const unsigned char d = static_cast<unsigned char>(text[at + std::size_t(k)]);
    if ((d & 0xC0) != 0x80) return kInvalidCharacter;
    code = code << 6 | (d & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalidCharacter;
  length = std::size_t(more) + 1;
  return code;
}

int CharacterWidth(char32_t c) {
  if (c == kInvalidCharacter || c > 0x10FFFF) return -1;
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return -1;
  if (c < 0x7F) return 1;
  const int width = WidthInUtf8(static_cast<wchar_t>(c));
  return width > 2 ? -1 : width;
}

uint32_t InternGlyph(std::string_view utf8) {
  if (utf8.empty()) return 0;
  std::size_t length = 0;
  const int width = CharacterWidth(DecodeUtf8(utf8, 0, length));
  if (width < 1) return 0;
  int marks = 0;
  for (std::size_t at = length; at < utf8.size(); at += length) {
    if (CharacterWidth(DecodeUtf8(utf8, at, length)) != 0 || ++marks > kMostMarks) return 0;
  }
  Table& table = TheTable();
  std::string key(utf8);
  auto found = table.numbers.find(key);
  if (found != table.numbers.end()) return found->second;
  if (table.texts.size() >= kMostGlyphs) return 0;
  const uint32_t id = static_cast<uint32_t>(table.texts.size());
  table.texts.push_back(key);
  table.widths.push_back(static_cast<uint8_t>(width));
  table.numbers.emplace(std::move(key), id);
  return id;
}

std::string_view GlyphText(uint32_t id) {
  const Table& table = TheTable();
  return id < table.texts.size() ? std::string_view(table.texts[id]) : std::string_view();
}

int GlyphWidth(uint32_t id) {
  const Table& table = TheTable();
  return id < table.widths.size() ? table.widths[id] : 0;
}

}  // namespace console
