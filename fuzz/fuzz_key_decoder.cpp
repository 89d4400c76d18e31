// The key decoder on random byte chunks and Esc timeouts: it always drains, never spins, and
// hands out only codes the key table or the decoding rules know.
// Input: a program of steps. A step byte s: s % 8 < 4 feeds the next (s / 8) % 16 + 1 bytes,
// 4 and 5 take keys until the decoder waits, 6 takes keys as after the Esc timeout, 7 adds a
// sequence as the terminal's own entries do (ESC and the next s / 8 % 6 + 1 bytes, for the
// code in the two bytes after them). The program runs twice: as on a terminal of another
// character set, and as on a UTF-8 one, where a typed character beyond ASCII is handed over
// whole (kKeyCharacter) and must be one a screen can show.
#include <set>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/console/glyphs.h"
#include "platform/console/key_decoder.h"
#include "platform/console/key_table.h"
#include "platform/console/keys.h"

namespace {

// Plain bytes stand for themselves (NUL as Ctrl-@), bytes above ASCII come from typed UTF-8
// characters, Esc with a letter is Alt with it, escape sequences come from the table, and
// mouse reports are the mouse's keys.
const std::set<uint16_t>& KnownCodes() {
  static const std::set<uint16_t> codes = [] {
    std::set<uint16_t> s;
    for (unsigned b = 1; b < 256; ++b) s.insert(uint16_t(b));
    s.insert(console::kKeyCtrlAt);
    for (unsigned c = 'A'; c <= 'Z'; ++c) {
      s.insert(console::AltLetterKey(uint8_t(c)));
      s.insert(console::AltLetterKey(uint8_t(c + 32)));
    }
    for (const console::KeySequence& k : console::DefaultKeySequences()) s.insert(k.code);
    // Mouse reports (SGR and X10) decode to these, their place kept beside the key.
    for (uint16_t mouse : {console::kKeyMouseClick, console::kKeyMouseDouble, console::kKeyWheelUp,
                           console::kKeyWheelDown})
      s.insert(mouse);
    s.erase(0);
    return s;
  }();
  return codes;
}

}  // namespace

namespace {

void Run(const uint8_t* data, size_t size, bool handOver) {
  fuzz::Input input(data, size);
  console::KeyDecoder decoder;
  decoder.HandOverCharacters(handOver);
  std::set<uint16_t> known = KnownCodes();
  if (handOver) known.insert(console::kKeyCharacter);
  size_t fed = 0, keys = 0;
  auto take = [&](bool timedOut) {
    // Every key takes at least one byte, so more keys than bytes fed means a loop.
    for (size_t calls = 0;; ++calls) {
      FUZZ_CHECK(calls <= fed + 1, "the decoder keeps handing out keys");
      uint16_t code = decoder.Next(timedOut);
      if (code == 0) break;
      ++keys;
      FUZZ_CHECK(known.count(code) == 1, "unknown code " + std::to_string(code));
      if (code == console::kKeyCharacter) {
        const char32_t c = decoder.LastCharacter();
        FUZZ_CHECK(c >= 0x80 && console::CharacterWidth(c) >= 0, "a character no screen shows");
      }
    }
    if (timedOut) FUZZ_CHECK(!decoder.Pending(), "bytes held after the Esc timeout");
  };
  while (!input.Empty()) {
    uint8_t s = input.Byte();
    switch (s % 8) {
      case 0:
      case 1:
      case 2:
      case 3: {
        size_t n = (s / 8) % 16 + 1;
        for (size_t i = 0; i < n && !input.Empty(); ++i, ++fed) decoder.Feed(input.Byte());
        break;
      }
      case 4:
      case 5: take(false); break;
      case 6: take(true); break;
      case 7: {
        std::string sequence = "\x1b";
        for (size_t n = s / 8 % 6 + 1; n > 0; --n) sequence += char(input.Byte());
        uint16_t code = uint16_t(input.Byte() | input.Byte() << 8);
        decoder.AddSequence(sequence, code);
        if (code != 0) known.insert(code);
        break;
      }
    }
  }
  take(true);
  FUZZ_CHECK(keys <= fed, std::to_string(keys) + " keys from " + std::to_string(fed) + " bytes");
}

}  // namespace

TEV_FUZZ_TARGET(key_decoder)(const uint8_t* data, size_t size) {
  Run(data, size, false);
  Run(data, size, true);
  return 0;
}
