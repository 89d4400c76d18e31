// Key codes: the one 16-bit code every command of the program is bound to.
//
// A key that produces a character has it in the low byte (1-255, control characters from
// Ctrl included: Enter 13, Tab 9, Backspace 8, Esc 27). An extended key (function keys,
// cursor keys, Alt combinations, Shift-Tab) has its PC scan code in the high byte and 0 in
// the low byte. The console layer turns terminal input into these codes.
#pragma once
#include <cstdint>

#include "foundation/ref.h"

using KeyCode = uint16_t;

namespace keys {
constexpr KeyCode kBackspace = 0x0008;
constexpr KeyCode kTab = 0x0009;
constexpr KeyCode kEnter = 0x000D;
constexpr KeyCode kEsc = 0x001B;
constexpr KeyCode kCtrlN = 0x000E;
constexpr KeyCode kCtrlP = 0x0010;
constexpr KeyCode kCtrlZ = 0x001A;
constexpr KeyCode kSpace = 0x0020;
constexpr KeyCode kShiftTab = 0x0F00;
constexpr KeyCode kHome = 0x4700;
constexpr KeyCode kEnd = 0x4F00;
constexpr KeyCode kPgUp = 0x4900;
constexpr KeyCode kPgDn = 0x5100;
constexpr KeyCode kUp = 0x4800;
constexpr KeyCode kDown = 0x5000;
constexpr KeyCode kLeft = 0x4B00;
constexpr KeyCode kRight = 0x4D00;
constexpr KeyCode kInsert = 0x5200;
constexpr KeyCode kDelete = 0x5300;
constexpr KeyCode kF1 = 0x3B00;
constexpr KeyCode kF2 = 0x3C00;
constexpr KeyCode kF7 = 0x4100;
constexpr KeyCode kF8 = 0x4200;
constexpr KeyCode kF9 = 0x4300;
constexpr KeyCode kF10 = 0x4400;
constexpr KeyCode kF11 = 0x8500;
constexpr KeyCode kF12 = 0x8600;
constexpr KeyCode kAltA = 0x1E00;
constexpr KeyCode kAltC = 0x2E00;
constexpr KeyCode kAltD = 0x2000;
constexpr KeyCode kAltE = 0x1200;
constexpr KeyCode kAltF = 0x2100;
constexpr KeyCode kAltG = 0x2200;
constexpr KeyCode kAltH = 0x2300;
constexpr KeyCode kAltI = 0x1700;
constexpr KeyCode kAltJ = 0x2400;
constexpr KeyCode kAltK = 0x2500;
constexpr KeyCode kAltL = 0x2600;
constexpr KeyCode kAltM = 0x3200;
constexpr KeyCode kAltN = 0x3100;
constexpr KeyCode kAltO = 0x1800;
constexpr KeyCode kAltP = 0x1900;
constexpr KeyCode kAltR = 0x1300;
constexpr KeyCode kAltS = 0x1F00;
constexpr KeyCode kAltU = 0x1600;
constexpr KeyCode kAltV = 0x2F00;
constexpr KeyCode kAltW = 0x1100;
constexpr KeyCode kAltX = 0x2D00;
constexpr KeyCode kAltT = 0x1400;
constexpr KeyCode kAltB = 0x3000;
constexpr KeyCode kAltZ = 0x2C00;
}  // namespace keys

class TextItem;

// The display name of a key: a new, not entered text item with one user. Printable
// characters other than space name themselves; then the name table; then "Ctrl-" + the
// character code + 64 for codes 0-31; everything else is "UNKNOWN-KEY".
Ref<TextItem> KeyName(KeyCode code);
