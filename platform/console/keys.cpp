// The program's key reading, forwarded to the active console, and the Alt-letter codes.
//
// The PC keyboard reports Alt with a letter as that letter's scan code, which follows the key
// rows (Q W E R T Y U I O P = 0x10.., A S D F G H J K L = 0x1E.., Z X C V B N M = 0x2C..).
#include "platform/console/keys.h"

#include <deque>

#include "platform/console/console.h"

namespace console {

uint16_t AltLetterKey(uint8_t letter) {
  static constexpr uint8_t kScan[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
  };
  if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return static_cast<uint16_t>(kScan[letter - 'A'] << 8);
}

namespace {

std::deque<uint16_t>& KeptKeys() {
  static std::deque<uint16_t> kept;
  return kept;
}

uint16_t TakeKeptKey() {
  std::deque<uint16_t>& kept = KeptKeys();
  if (kept.empty()) return 0;
  uint16_t code = kept.front();
  kept.pop_front();
  return code;
}

}  // namespace

namespace {
MousePoint lastMouse;
}  // namespace

MousePoint LastMousePoint() { return lastMouse; }
void SetLastMousePoint(MousePoint point) { lastMouse = point; }

void KeepKey(uint16_t code) {
  if (code != 0) KeptKeys().push_back(code);
}

}  // namespace console

uint16_t ReadKey() {
  if (uint16_t kept = console::TakeKeptKey()) return kept;
  return console::Active().ReadKey();
}

bool KeyWaiting() { return !console::KeptKeys().empty() || console::Active().KeyWaiting(); }

uint16_t PollKey() {
  if (uint16_t kept = console::TakeKeptKey()) return kept;
  return console::Active().PollKey();
}
