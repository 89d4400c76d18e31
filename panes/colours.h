// The colour pairs of the panes: foreground and background as PC text colours (0-15).
//
// A pane paints with one pair at a time; the attribute byte of a cell is background * 16 +
// foreground. The pairs are fixed for the whole run.
#pragma once
#include <cstdint>

struct ColourPair {
  int16_t foreground;
  int16_t background;
  uint8_t Attribute() const { return uint8_t(((background & 15) << 4) | (foreground & 15)); }
  friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

// Black on light grey: every pane at construction; frames and texts without the focus.
inline constexpr ColourPair NormalColours{0, 7};
// White on light grey: frames and texts of the pane that has the focus.
inline constexpr ColourPair FocusColours{15, 7};
// White on blue: the cursor row of a focused list.
inline constexpr ColourPair CursorColours{15, 1};
// Light grey on blue: the cursor row of a list without the focus.
inline constexpr ColourPair DimCursorColours{7, 1};
// Black on cyan: list rows.
inline constexpr ColourPair ListColours{0, 3};
// Black on green: odd rows of multicolour lists.
inline constexpr ColourPair StripeColours{0, 2};
