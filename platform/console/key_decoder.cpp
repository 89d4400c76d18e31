// Key decoding: longest table match for escape sequences, rules for everything else.
#include "platform/console/key_decoder.h"

#include <algorithm>

#include "platform/console/cp437.h"
#include "platform/console/glyphs.h"
#include "platform/console/keys.h"

namespace console {

namespace {
constexpr uint8_t kEsc = 0x1B;
bool IsLetter(uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool IsCsiFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsCsiInner(uint8_t b) { return b >= 0x20 && b <= 0x3F; }  // parameters, intermediates
}  // namespace

KeyDecoder::KeyDecoder() {
  for (const KeySequence& s : DefaultKeySequences()) AddSequence(s.bytes, s.code);
}

void KeyDecoder::AddSequence(std::string_view bytes, uint16_t code) {
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kEsc || code == 0) return;
  for (auto& entry : table_) {
    if (entry.first == bytes) {
      entry.second = code;
      return;
    }
  }
  table_.emplace_back(std::string(bytes), code);
}

uint16_t KeyDecoder::Next(bool timed_out) {
  while (!pending_.empty()) {
    Step step = DecodeFront(timed_out);
    if (step.need_more) return 0;
    pending_.erase(0, step.consumed);
    if (IsMouseKey(step.code)) last_mouse_ = decoded_mouse_;
    if (step.code == kKeyCharacter) last_character_ = decoded_character_;
    if (step.code != 0) return step.code;
  }
  return 0;
}

KeyDecoder::Step KeyDecoder::DecodeFront(bool timed_out) const {
  const uint8_t b = static_cast<uint8_t>(pending_[0]);
  if (b == kEsc) return DecodeEscape(timed_out);
  if (b >= 0x80) return DecodeUtf8(timed_out);
  switch (b) {
    case 0x00: return {1, kKeyCtrlAt};
    case 0x08:
    case 0x7F: return {1, kKeyBackspace};
    case 0x0A:
    case 0x0D: return {1, kKeyEnter};
    default: return {1, b};
  }
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool timed_out) const {
  const std::string_view held = pending_;
  if (held.size() >= 3 && held[1] == '[' && (held[2] == '<' || held[2] == 'M')) return DecodeMouse(timed_out);
  // The longest table entry that the held bytes start with, and whether a longer entry could
  // still match once more bytes arrive.
  size_t best_len = 0;
  uint16_t best_code = 0;
  bool longer_possible = false;
  for (const auto& [bytes, code] : table_) {
    if (bytes.size() > held.size()) {
      if (bytes.compare(0, held.size(), held) == 0) longer_possible = true;
    } else if (held.compare(0, bytes.size(), bytes) == 0 && bytes.size() > best_len) {
      best_len = bytes.size();
      best_code = code;
    }
  }
  if (longer_possible && !timed_out) return {0, 0, true};
  if (best_len > 0) return {best_len, best_code};

  if (held.size() == 1) return timed_out ? Step{1, kKeyEsc} : Step{0, 0, true};
  const uint8_t second = static_cast<uint8_t>(held[1]);
  if (second == '[') {
    size_t i = 2;
    while (i < held.size() && IsCsiInner(static_cast<uint8_t>(held[i]))) ++i;
    if (i == held.size()) {
      if (!timed_out) return {0, 0, true};
      // ESC [ alone is Esc then "["; a cut-off sequence with parameters is dropped.
      return i == 2 ? Step{1, kKeyEsc} : Step{i, 0};
    }
    if (IsCsiFinal(static_cast<uint8_t>(held[i]))) return {i + 1, 0};  // unknown: swallow
    return {i, 0};  // broken sequence: drop it, keep the byte that broke it
  }
  if (second == 'O') {
    if (held.size() == 2) return timed_out ? Step{2, AltLetterKey('O')} : Step{0, 0, true};
    if (IsCsiFinal(static_cast<uint8_t>(held[2]))) return {3, 0};  // unknown SS3 key
    return {2, AltLetterKey('O')};
  }
  if (IsLetter(second)) return {2, AltLetterKey(second)};
  // ESC before anything else (another ESC, a digit, a control byte) is Esc on its own.
  return {1, kKeyEsc};
}

namespace {

// The code of a mouse report by its button word (bits 0-1 the button, 6 the wheel, 5 motion;
// 2-4 the modifiers, which change nothing here), 0 for a report that is no command.
uint16_t MouseCode(int button, bool press) {
  if (!press || (button & 32) != 0) return 0;
  switch (button & ~(4 | 8 | 16)) {
    case 0: return kKeyMouseClick;
    case 64: return kKeyWheelUp;
    case 65: return kKeyWheelDown;
    default: return 0;
  }
}

}  // namespace

KeyDecoder::Step KeyDecoder::DecodeMouse(bool timed_out) const {
  const std::string_view held = pending_;
  if (held[2] == 'M') {
    // ESC [ M and three bytes, each the value + 32 (the cells 1-based).
    if (held.size() < 6) return timed_out ? Step{held.size(), 0} : Step{0, 0, true};
    const int button = static_cast<uint8_t>(held[3]) - 32;
    decoded_mouse_ = {static_cast<uint8_t>(held[4]) - 33, static_cast<uint8_t>(held[5]) - 33};
    return {6, MouseCode(button, (button & 3) != 3)};
  }
  // ESC [ < button ; column ; row, then M for a press or m for a release.
  int fields[3] = {0, 0, 0};
  int field = 0;
  for (size_t i = 3; i < held.size(); ++i) {
    const char c = held[i];
    if (c >= '0' && c <= '9') {
      fields[field] = std::min(fields[field] * 10 + (c - '0'), 100000);
    } else if (c == ';' && field < 2) {
      ++field;
    } else if ((c == 'M' || c == 'm') && field == 2) {
      decoded_mouse_ = {fields[1] - 1, fields[2] - 1};
      return {i + 1, MouseCode(fields[0], c == 'M')};
    } else {
      return {i, 0};  // broken report: dropped, the byte that broke it kept
    }
  }
  return timed_out ? Step{held.size(), 0} : Step{0, 0, true};
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(bool timed_out) const {
  const uint8_t lead = static_cast<uint8_t>(pending_[0]);
  size_t len = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
  } else {
    return {1, 0};  // not a lead byte: dropped
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= pending_.size()) return timed_out ? Step{i, 0} : Step{0, 0, true};
    const uint8_t c = static_cast<uint8_t>(pending_[i]);
    if ((c & 0xC0) != 0x80) return {i, 0};  // broken character: drop what came so far
  }
  size_t length = 0;
  const char32_t cp = console::DecodeUtf8(pending_, 0, length);
  if (cp == kInvalidCharacter) return {len, 0};  // overlong, a surrogate, past U+10FFFF
  if (hand_over_characters_) {
    // Whole, whatever it is, so long as a screen could show it: a field takes it as it came.
    if (CharacterWidth(cp) < 0) return {len, 0};
    decoded_character_ = cp;
    return {len, kKeyCharacter};
  }
  // Only characters above ASCII come this way; a typed pictograph must not become Ctrl-A.
  const int byte = UnicodeToCp437(cp);
  return {len, byte >= 0x80 ? static_cast<uint16_t>(byte) : uint16_t{0}};
}

}  // namespace console
