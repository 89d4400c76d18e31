// Turns the bytes a terminal sends into PC key codes.
//
// The decoder is fed raw bytes and hands out complete keys. Escape sequences come from a
// table (key_table.h, plus whatever the terminal backend adds from terminfo); the longest
// sequence that matches wins. A byte sequence that might still grow into a longer sequence is
// held until more bytes arrive or the caller says the Esc timeout passed: then a lone ESC is
// the Esc key and ESC followed by a letter is that Alt-letter. Unknown CSI/SS3 sequences
// (modified keys, focus reports) are swallowed whole, so they never turn into stray letters.
// Typed UTF-8 characters beyond ASCII become their CP437 byte when CP437 has them (and are
// dropped otherwise); a decoder told that the terminal is a UTF-8 one (HandOverCharacters)
// hands each printable one over whole instead: the code kKeyCharacter, the character in
// LastCharacter(). Mouse reports (SGR "ESC [ < b ; x ; y M", and the older "ESC [ M b x y")
// become the mouse codes of keys.h: a left press, the wheel; releases, motion and the other
// buttons are swallowed.
//
// Usage:
//   console::KeyDecoder decoder;
//   decoder.Feed("\x1b[A");
//   uint16_t up = decoder.Next();           // 0x4800
//   decoder.Feed("\x1b");
//   uint16_t none = decoder.Next();         // 0: could be the start of a sequence
//   uint16_t esc = decoder.Next(true);      // 27 once the Esc timeout passed
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/key_table.h"
#include "platform/console/keys.h"

namespace console {

class KeyDecoder {
 public:
  // A decoder that knows DefaultKeySequences().
  KeyDecoder();

  // Adds (or redefines) one escape sequence. Sequences not starting with ESC are ignored.
  void AddSequence(std::string_view bytes, uint16_t code);
  // On a UTF-8 terminal, typed characters beyond ASCII come as kKeyCharacter with the
  // character in LastCharacter(), so a field can take any of them; off (the default), as
  // CP437 bytes.
  void HandOverCharacters(bool on) { hand_over_characters_ = on; }

  void Feed(uint8_t byte) { pending_.push_back(static_cast<char>(byte)); }
  void Feed(std::string_view bytes) { pending_.append(bytes); }

  // The next complete key, or 0 when the bytes fed so far make none. `timed_out` tells that no
  // further byte arrived within the Esc timeout, so held bytes are taken as they stand.
  uint16_t Next(bool timed_out = false);

  // True while bytes are held that do not make a key yet (the caller then waits at most the
  // Esc timeout for more before calling Next(true)).
  bool Pending() const { return !pending_.empty(); }
  // The cell of the last mouse report Next handed out.
  MousePoint LastMouse() const { return last_mouse_; }
  // The character of the last kKeyCharacter Next handed out.
  char32_t LastCharacter() const { return last_character_; }
  void Reset() { pending_.clear(); }

 private:
  struct Step {
    size_t consumed = 0;     // bytes taken from the front
    uint16_t code = 0;       // the key they make, 0 when they are dropped
    bool need_more = false;  // wait for more bytes before deciding
  };
  Step DecodeFront(bool timed_out) const;
  Step DecodeEscape(bool timed_out) const;
  Step DecodeUtf8(bool timed_out) const;
  Step DecodeMouse(bool timed_out) const;

  std::vector<std::pair<std::string, uint16_t>> table_;
  std::string pending_;
  MousePoint last_mouse_;
  mutable MousePoint decoded_mouse_;  // where the mouse report just decoded happened
  bool hand_over_characters_ = false;
  char32_t last_character_ = 0;
  mutable char32_t decoded_character_ = 0;  // the character just decoded
};

}  // namespace console
