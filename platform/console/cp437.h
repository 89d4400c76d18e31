// The CP437 glyph table: what each of the PC's 256 character bytes looks like in Unicode.
//
// The program keeps CP437 bytes in its cells and texts; only the terminal backend converts, at
// the edge. Every byte has a visible glyph (1 is ☺, 179 is │, 218 is ┌); byte 0 shows as a
// blank. No byte maps to a control character, so nothing painted can drive the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The Unicode code point drawn for a CP437 byte.
char32_t Cp437ToUnicode(uint8_t byte);
// The CP437 byte whose glyph is `code_point`, or -1 if there is none (a typed "é" is 0x82).
int UnicodeToCp437(char32_t code_point);
// The lines of a CP437 frame byte (179-218): which sides of the cell they reach; the shade
// and block bytes as kLineShade and kLineBlock; 0 for every other byte.
enum : int { kLineUp = 1, kLineDown = 2, kLineLeft = 4, kLineRight = 8, kLineShade = 16, kLineBlock = 32 };
int Cp437LineShape(uint8_t byte);
// UTF-8 text of CP437 bytes, glyph by glyph.
std::string Cp437ToUtf8(std::string_view bytes);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace console
