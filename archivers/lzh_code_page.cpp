// Choosing an LZH archive's name code page (see lzh_code_page.h).
#include "archivers/lzh_code_page.h"

#include <cstdint>

namespace dosarc {
namespace {

bool IsAscii(const std::string& name) {
  for (unsigned char c : name)
    if (c >= 0x80) return false;
  return true;
}

// Checks lead bytes and counts continuation bytes. 0xC0 and 0xC1 could only start overlong forms
// of ASCII, and leads above 0xF4 would pass U+10FFFF.
bool IsUtf8(const std::string& name) {
  for (std::size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i++]);
    std::size_t follow = 0;
    if (c < 0x80) continue;
    if (c >= 0xC2 && c <= 0xDF) follow = 1;
    else if (c >= 0xE0 && c <= 0xEF) follow = 2;
    else if (c >= 0xF0 && c <= 0xF4) follow = 3;
    else return false;
    for (; follow > 0; --follow, ++i)
      if (i == name.size() || (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

// The gap between the two ranges holds the half-width kana, which are single bytes; 0xA0 fits
// neither and makes a name malformed.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
bool IsHalfWidthKana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

struct ShiftJis {
  bool wellFormed = true;
  bool kana = false;
};

ShiftJis ReadShiftJis(const std::string& name) {
  ShiftJis result;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) continue;
    if (IsHalfWidthKana(c)) {
      // 0xA1 to 0xA5 are punctuation, so they are no evidence of kana.
      if (c >= 0xA6) result.kana = true;
      continue;
    }
    if (!IsLeadByte(c) || i + 1 == name.size() || !IsTrailByte(static_cast<unsigned char>(name[i + 1]))) {
      result.wellFormed = false;
      return result;
    }
    // Stepping over the trail byte matters: it may be an ASCII letter or look like a lead byte
    // itself.
    unsigned code = (unsigned(c) << 8) | static_cast<unsigned char>(name[++i]);
    if ((code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396)) result.kana = true;
  }
  return result;
}

// CP437's letters above ASCII: the accented Latin letters and the Greek ones.
bool IsCp437Letter(unsigned char c) { return (c >= 0x80 && c <= 0xA5) || (c >= 0xE0 && c <= 0xEB); }

}  // namespace

const char* LzhNameCharset(const std::vector<std::string>& rawNames) {
  bool ascii = true, utf8 = true, shiftJis = true, japanese = false;
  for (const std::string& name : rawNames) {
    if (IsAscii(name)) continue;
    ascii = false;
    utf8 = utf8 && IsUtf8(name);
    ShiftJis sjis = ReadShiftJis(name);
    shiftJis = shiftJis && sjis.wellFormed;
    if (sjis.kana) japanese = true;
    // The kanji bytes 0x93 0xFA hold no kana, but 0xFA is no CP437 letter, so they count as
    // Japanese.
    for (unsigned char c : name)
      if (c >= 0x80 && !IsCp437Letter(c)) japanese = true;
  }
  if (ascii) return nullptr;
  // UTF-8 must be tested first: 0xC3 0x84 0x41 also reads as Shift-JIS, a half-width kana and then
  // a pair, and would give CP932.
  if (utf8) return "UTF-8";
  if (shiftJis && japanese) return "CP932";
  return "CP437";
}

}  // namespace dosarc
