// DOS attribute to terminal colours.
#include "platform/console/dos_colours.h"

namespace console {

int DosToAnsiColour(int dos) {
  // DOS: black blue green cyan red magenta brown grey; ANSI: black red green yellow blue
  // magenta cyan white. Brown is ANSI's dim yellow.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[dos & 7] + (dos & 8);
}

TerminalColours MapDosAttribute(uint8_t attr, int colours) {
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  TerminalColours out;
  if (colours >= 16) {
    out.fg = DosToAnsiColour(fg);
    out.bg = DosToAnsiColour(bg);
  } else if (colours >= 8) {
    out.fg = DosToAnsiColour(fg & 7);
    out.bg = DosToAnsiColour(bg & 7);
    out.bold = (fg & 8) != 0;
  } else if (bg == 1) {
    // The cursor row: white on blue with the focus, grey on blue without.
    out.reverse = (fg & 8) != 0;
    out.bold = (fg & 8) != 0;
    out.underline = (fg & 8) == 0;
  } else {
    out.bold = (fg & 8) != 0;
  }
  return out;
}

}  // namespace console
