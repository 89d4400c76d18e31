// The stand-in archivers' reader of lsar's JSON listings: a value written out again reads
// back as the same value, and from well-formed UTF-8 only well-formed UTF-8 texts come
// (escapes, surrogate pairs included, are decoded).
// Input: the JSON text.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "archivers/json_value.h"
#include "fuzz/fuzz_target.h"

namespace {

using dosarc::JsonValue;

// Walks the text one sequence at a time: the lead byte fixes the length, each further byte must
// have the form 10xxxxxx, and the decoded value is then range-checked. An empty text is valid.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    // C0 and C1 could only start overlong two-byte forms, so they get 0 like stray continuation
    // bytes and F5 upwards; the overlong check below therefore needs only lengths 3 and 4.
    size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // The mask keeps the lead byte's payload bits: for E2 82 AC, n is 3 and the mask 0x0F, so cp
    // goes 0x2, 0x82, 0x20AC.
    unsigned long cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = (unsigned char)s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if (cp >= 0xD800 && cp < 0xE000) return false;
    i += n;
  }
  return true;
}

// Bytes from 0x20 up, other than the quote and backslash, pass unchanged, which keeps UTF-8
// sequences whole. The unsigned loop variable stops bytes above 0x7F from comparing as below 0x20.
void WriteText(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

// Writes the value as JSON; false when it holds a number JSON cannot write.
bool Write(std::string& out, const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::Null: out += "null"; return true;
    case JsonValue::Kind::Bool: out += v.boolean ? "true" : "false"; return true;
    case JsonValue::Kind::Number: {
      // Infinity and NaN would print as words that are not JSON numbers.
      if (!std::isfinite(v.number)) return false;
      char text[40];
      // 17 significant digits bring a double back exactly, which the == in Same relies on.
      std::snprintf(text, sizeof text, "%.17g", v.number);
      out += text;
      return true;
    }
    case JsonValue::Kind::String: WriteText(out, v.text); return true;
    case JsonValue::Kind::Array: {
      out += '[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ',';
        // A failure deep inside ends the whole write and leaves `out` half written, so the caller
        // must drop it.
        if (!Write(out, v.items[i])) return false;
      }
      out += ']';
      return true;
    }
    case JsonValue::Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : v.members) {
        if (!first) out += ',';
        first = false;
        WriteText(out, key);
        out += ':';
        if (!Write(out, member)) return false;
      }
      out += '}';
      return true;
    }
  }
  return false;
}

bool Same(const JsonValue& a, const JsonValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case JsonValue::Kind::Null: return true;
    case JsonValue::Kind::Bool: return a.boolean == b.boolean;
    case JsonValue::Kind::Number: return a.number == b.number;
    case JsonValue::Kind::String: return a.text == b.text;
    case JsonValue::Kind::Array:
      if (a.items.size() != b.items.size()) return false;
      for (size_t i = 0; i < a.items.size(); ++i)
        if (!Same(a.items[i], b.items[i])) return false;
      return true;
    case JsonValue::Kind::Object: {
      // Equal sizes let j advance in step with i without passing b's end; members are compared
      // pairwise in iteration order.
      if (a.members.size() != b.members.size()) return false;
      auto j = b.members.begin();
      for (auto i = a.members.begin(); i != a.members.end(); ++i, ++j)
        if (i->first != j->first || !Same(i->second, j->second)) return false;
      return true;
    }
  }
  return false;
}

bool TextsValid(const JsonValue& v) {
  if (v.kind == JsonValue::Kind::String) return ValidUtf8(v.text);
  for (const JsonValue& item : v.items)
    if (!TextsValid(item)) return false;
  for (const auto& [key, member] : v.members)
    if (!ValidUtf8(key) || !TextsValid(member)) return false;
  return true;
}

}  // namespace

TEV_FUZZ_TARGET(lsar_json)(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = dosarc::ParseJson(text);
  if (!value) return 0;
  // Decoded texts are held to UTF-8 only when the whole input is; the round trip below is checked
  // either way.
  if (ValidUtf8(text)) FUZZ_CHECK(TextsValid(*value), "a text that is no UTF-8 from " + fuzz::Shown(text));
  std::string written;
  // A value with a non-finite number has no JSON form, so it skips the round trip.
  if (!Write(written, *value)) return 0;
  auto again = dosarc::ParseJson(written);
  FUZZ_CHECK(again.has_value(), "cannot read back " + fuzz::Shown(written));
  FUZZ_CHECK(Same(*value, *again), "reads back otherwise: " + fuzz::Shown(written));
  return 0;
}
