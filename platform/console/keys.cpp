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

MousePoint lastMouse;
char32_t lastCharacter = 0;

struct KeptKey {
  uint16_t code;
  char32_t character;  // of a kKeyCharacter
};

std::deque<KeptKey>& KeptKeys() {
  static std::deque<KeptKey> kept;
  return kept;
}

uint16_t TakeKeptKey() {
  std::deque<KeptKey>& kept = KeptKeys();
  if (kept.empty()) return 0;
  const KeptKey key = kept.front();
  kept.pop_front();
  if (key.code == kKeyCharacter) lastCharacter = key.character;
  return key.code;
}

}  // namespace

MousePoint LastMousePoint() { return lastMouse; }
void SetLastMousePoint(MousePoint point) { lastMouse = point; }
char32_t LastTypedCharacter() { return lastCharacter; }
void SetLastTypedCharacter(char32_t character) { lastCharacter = character; }

void KeepKey(uint16_t code) {
  if (code != 0) KeptKeys().push_back({code, code == kKeyCharacter ? lastCharacter : char32_t{0}});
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
