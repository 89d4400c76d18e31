// Glyphs: screen characters that are no CP437 byte (CJK, emoji, accents that combine).
//
// A screen cell normally holds a CP437 byte. A character outside CP437 (a host name, a line of
// UTF-8 text) is interned here once as a glyph: its UTF-8 text, one base character with the
// combining marks that follow it, and its width in cells as the C library measures it
// (wcwidth, in a UTF-8 locale whatever the program's own): 1, or 2 for a wide character. A cell
// that shows a glyph carries the glyph's number (Cell::glyph); the second cell of a wide glyph
// carries kGlyphTail. Numbers are never reused, so a cached image stays valid for the run.
//
//   uint32_t id = console::InternGlyph("日");   // width 2
//   console::GlyphText(id);                      // "日"
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// The second cell of a wide glyph.
inline constexpr uint32_t kGlyphTail = 0xFFFFFFFFu;

// The number of a glyph (1 and up), or 0 when the table is full or the text is no glyph (not
// exactly one printable character of width 1 or 2 and its combining marks).
uint32_t InternGlyph(std::string_view utf8);
// The glyph's UTF-8 text; empty for 0, kGlyphTail and unknown numbers.
std::string_view GlyphText(uint32_t id);
// 1 or 2; 0 for 0, kGlyphTail and unknown numbers.
int GlyphWidth(uint32_t id);

// The cells a character takes on a UTF-8 terminal: 0 for a combining mark, 1, 2 for a wide
// character, -1 for a character that cannot be shown (a control character, one not assigned).
int CharacterWidth(char32_t c);

// The next character of UTF-8 text at `at`: its code point, and in `length` the bytes it takes.
// A byte that starts no valid sequence (stray, overlong, a surrogate, beyond U+10FFFF, cut off)
// is one byte long and gives kInvalidCharacter.
inline constexpr char32_t kInvalidCharacter = 0xFFFFFFFFu;
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length);

}  // namespace console
