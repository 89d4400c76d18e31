// What the user chose about the terminal, settled before the screen is taken over.
//
// The command line (--no-mouse) and the settings file call these switches; the terminal
// backend reads them when it takes the screen over. Without a choice of colours, NO_COLOR in
// the environment (set and not empty, as https://no-color.org asks) turns colours off: the
// screen then tells rows apart by reverse video, bold and underline. A choice made with
// SetColoursWanted (the settings file) wins over NO_COLOR, as that convention asks.
//
//   SetMouseWanted(false);        // --no-mouse: clicks and the wheel stay the terminal's
//   SetColoursWanted(true);
//   console::Active().TakeOver();
#pragma once

// Whether the terminal is asked to report clicks and the wheel (default: yes).
void SetMouseWanted(bool wanted);
// Whether the screen uses colours where the terminal has them (default: yes).
void SetColoursWanted(bool wanted);

namespace console {
// The mouse switch; test builds also turn the mouse off with TEV_TEST_NO_MOUSE set.
bool MouseWanted();
// The colour switch: the choice made, else no colours when NO_COLOR is set and not empty.
bool ColoursWanted();
}  // namespace console
