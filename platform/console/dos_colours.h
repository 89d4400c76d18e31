// The 16 DOS text colours on a terminal.
//
// DOS numbers its colours blue-first (1 blue, 4 red), ANSI red-first (1 red, 4 blue); the
// bright half (8-15) is the same reordering plus 8. A terminal with 16 colours or more shows
// both halves directly; one with 8 shows a bright foreground as bold and a bright background
// as its dim colour. Without colours (a monochrome terminal, NO_COLOR) the program's colour
// pairs become attributes that still tell its rows apart: the cursor colour (a blue
// background) is reverse video where it has the focus and underlined where it has not, a
// bright foreground is bold, and everything else is plain.
#pragma once

#include <cstdint>

namespace console {

// The ANSI colour number (0-15) of a DOS colour (0-15).
int DosToAnsiColour(int dos);

struct TerminalColours {
  int fg = -1;  // ANSI colour number, -1 for the terminal's default
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

// How a DOS attribute (bg * 16 + fg) shows on a terminal with `colours` colours.
TerminalColours MapDosAttribute(uint8_t attr, int colours);

}  // namespace console
