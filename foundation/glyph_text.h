// The glyph form: a character outside CP437 inside a text of screen cells.
//
// The program's texts hold one CP437 byte per screen cell. A character that CP437 lacks (from a
// host name, a line of UTF-8) travels through them as kGlyphMark, its UTF-8 text (one character
// and its combining marks), kGlyphMark: texts stay plain strings that can be joined and passed
// on, and the text-fitting stream (dfstream.h) turns the form into the cells of one glyph
// (platform/console/glyphs.h), one cell or two. A mark that does not begin a valid form is a
// CP437 byte like any other.
//
//   std::string name = "a";
//   AppendGlyph(name, "日");      // "a\x1F日\x1F"
//   CellCount(name);              // 3
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kGlyphMark = '\x1F';
// What a cell holding a glyph reads as for code that looks at its byte only.
inline constexpr char kGlyphStandIn = '?';

// Appends the glyph form of one character with its combining marks.
void AppendGlyph(std::string& text, std::string_view utf8);
// At text[at] == kGlyphMark: the number of the glyph written there, and in `length` the bytes
// its form takes; 0 when no valid form begins there.
uint32_t GlyphFormAt(std::string_view text, std::size_t at, std::size_t& length);
// The cells a text of cells takes: one per byte, a glyph form as its glyph's width.
int CellCount(std::string_view text);
