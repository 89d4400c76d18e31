// PC key codes and the program's two ways of reading a key.
//
// A key is one 16-bit code: a character key has its character (1-255, CP437) in the low byte
// and 0 in the high byte (Enter 13, Tab 9, Backspace 8, Esc 27, Ctrl-A..Ctrl-Z 1-26); an
// extended key has its PC keyboard scan code in the high byte and 0 in the low byte (Home
// 0x4700, F1 0x3B00, Alt-X 0x2D00). The terminal's own sequences become these codes in
// key_decoder.h. ReadKey and PollKey read from the active console (console.h).
//
// A character beyond ASCII typed on a UTF-8 terminal does not fit a code: it comes as
// kKeyCharacter, and LastTypedCharacter() says which character it was (as a mouse report says
// where through LastMousePoint()). Fields that hold host names take it; to everything else it
// is a key without a command.
#pragma once

#include <cstdint>

namespace console {

inline constexpr uint16_t kKeyBackspace = 0x0008;
inline constexpr uint16_t kKeyTab = 0x0009;
inline constexpr uint16_t kKeyEnter = 0x000D;
inline constexpr uint16_t kKeyEsc = 0x001B;
inline constexpr uint16_t kKeySpace = 0x0020;
inline constexpr uint16_t kKeyCtrlAt = 0x0300;  // Ctrl-@ / Ctrl-Space: NUL is not a key code
inline constexpr uint16_t kKeyShiftTab = 0x0F00;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyPgDn = 0x5100;
inline constexpr uint16_t kKeyInsert = 0x5200;
inline constexpr uint16_t kKeyDelete = 0x5300;
inline constexpr uint16_t kKeyF1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400
inline constexpr uint16_t kKeyF10 = 0x4400;
inline constexpr uint16_t kKeyF11 = 0x8500;
inline constexpr uint16_t kKeyF12 = 0x8600;
// Mouse reports, in a range no PC key uses; where they happened is LastMousePoint().
inline constexpr uint16_t kKeyMouseClick = 0xF100;   // left button pressed
inline constexpr uint16_t kKeyMouseDouble = 0xF200;  // the second of two quick presses on one cell
inline constexpr uint16_t kKeyWheelUp = 0xF300;
inline constexpr uint16_t kKeyWheelDown = 0xF400;
constexpr bool IsMouseKey(uint16_t code) { return code >= kKeyMouseClick && code <= kKeyWheelDown && (code & 0xFF) == 0; }
// A typed character beyond ASCII (a UTF-8 terminal only); which one is LastTypedCharacter().
inline constexpr uint16_t kKeyCharacter = 0xF500;

// The screen cell (0-based, column first) of a mouse report.
struct MousePoint {
  int x = -1;
  int y = -1;
  friend bool operator==(const MousePoint&, const MousePoint&) = default;
};
// Where the last mouse report that ReadKey or PollKey handed out happened.
MousePoint LastMousePoint();
// Set by the backends when they hand out a mouse report.
void SetLastMousePoint(MousePoint point);
// The character of the last kKeyCharacter that ReadKey or PollKey handed out (0 before any).
char32_t LastTypedCharacter();
// Set by the backends when they hand out kKeyCharacter.
void SetLastTypedCharacter(char32_t character);

// F1..F12 by number (1-12); 0 for any other number.
constexpr uint16_t FunctionKey(int n) {
  if (n >= 1 && n <= 10) return static_cast<uint16_t>(kKeyF1 + ((n - 1) << 8));
  if (n == 11) return kKeyF11;
  if (n == 12) return kKeyF12;
  return 0;
}

// The code of Alt with a letter (either case), as the PC keyboard's scan code of that letter
// (Alt-A 0x1E00 ... Alt-X 0x2D00); 0 if `letter` is not a letter.
uint16_t AltLetterKey(uint8_t letter);

}  // namespace console

namespace console {
// Keeps a key typed while the program was busy (it looked at the keyboard for Esc): ReadKey
// and PollKey hand kept keys out first, in the order they were kept. A kept kKeyCharacter
// keeps its character (LastTypedCharacter() when it is kept) and brings it back when handed out.
void KeepKey(uint16_t code);
}  // namespace console

// Waits for one key and returns its code (never 0).
uint16_t ReadKey();
// Returns the code of a waiting key, or 0 at once when none is waiting.
uint16_t PollKey();
// True when a key is waiting (a kept one, or one at the console): ReadKey would not wait.
bool KeyWaiting();
