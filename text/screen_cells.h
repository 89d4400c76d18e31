// Host text (names, paths, lines of UTF-8) as a text of screen cells.
//
// Every character the terminal can show is kept as itself: ASCII as it is, a character that
// CP437 has as its CP437 byte, any other in the glyph form (foundation/glyph_text.h), a wide
// one taking two cells and combining marks joining the character before them. Everything else
// is escaped visibly, byte by byte, as "\xNN": bytes that are no UTF-8, control characters,
// and characters the terminal's character set lacks (a terminal whose locale is not UTF-8).
// So a name is never garbled and never drives the terminal, and two different names never
// look alike.
//
//   ScreenCells("caf\xC3\xA9");        // "caf\x82" (CP437 é)
//   ScreenCells("a\xFF");              // "a\\xff"
//   CellCount(ScreenCells("日本"));    // 4
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One character of UTF-8 text as the screen shows it: its bytes in the text (a character with
// its combining marks, or one byte or character that shows escaped), its cells, and their width.
struct ScreenUnit {
  std::size_t bytes;
  std::string cells;
  int width;
};
// The text character by character, as ScreenCells shows it: a field that edits host text
// moves and deletes by these, and measures by their widths.
std::vector<ScreenUnit> ScreenUnits(std::string_view utf8);

// The cells of UTF-8 text. A text wider than `width` cells is cut to at most width - 1 cells
// and marked with "\xAF" (the glyph ">>") in the cell after them.
std::string ScreenCells(std::string_view utf8, int width = 1 << 30);
// Appends "\xNN" for each byte.
void AppendEscapedBytes(std::string& cells, std::string_view bytes);
