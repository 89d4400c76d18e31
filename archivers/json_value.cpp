// A recursive-descent JSON parser (see json_value.h). Nesting is limited so that a hostile
// listing cannot exhaust the stack.
#include "archivers/json_value.h"

#include <cstdlib>

namespace dosarc {
namespace {

// Parses a text into a tree of JsonValue and offers lookups by key and kind on the result. One
// cursor moves through the text: Value chooses the parser by the first character, and Array and
// Object call Value again one level deeper. Any failure returns false through all the callers, and
// ParseJson then drops the half-filled tree. The outermost value has depth 0, so a value at depth
// 64 still parses and one at 65 fails.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  // The parser keeps only a view, so the text must outlive it.
  explicit Parser(std::string_view text) : text_(text) {}

  bool ParseDocument(JsonValue& out) {
    if (!Value(out, 0)) return false;
    SkipBlanks();
    // Anything but blanks after the one value makes the whole text invalid.
    return pos_ == text_.size();
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
  }

  // Moves the cursor only on a match, so Value can try one word after another from the same place.
  // What follows the word is left to the caller: "truex" fails there at the "x".
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool Value(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    SkipBlanks();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      out.kind = JsonValue::Kind::String;
      return String(out.text);
    }
    if (Literal("true")) {
      out.kind = JsonValue::Kind::Bool;
      out.boolean = true;
      return true;
    }
    if (Literal("false")) {
      out.kind = JsonValue::Kind::Bool;
      return true;
    }
    if (Literal("null")) return true;
    return Number(out);
  }

  // Gathers every character a number could contain and lets strtod judge the order. It must use up
  // the whole run: for "1-2" it stops at the "-", so the value is refused.
  bool Number(JsonValue& out) {
    std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string_view::npos) ++pos_;
    if (pos_ == start) return false;
    // strtod needs a terminated string, which a view into the text does not give.
    std::string digits(text_.substr(start, pos_ - start));
    char* end = nullptr;
    out.number = std::strtod(digits.c_str(), &end);
    out.kind = JsonValue::Kind::Number;
    return end && *end == '\0';
  }

  // Writes the code point as one to four bytes. For example, 0x20AC takes the three-byte branch
  // and becomes E2 82 AC.
  static void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // On a bad digit the cursor has already moved, which does no harm because the failure ends the
  // parse.
  bool Hex4(unsigned long& value) {
    if (pos_ + 4 > text_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned long>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned long>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned long>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // The caller must have seen the opening quote at the cursor. On success the cursor stands just
  // after the closing quote.
  bool String(std::string& out) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      char e = text_[pos_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned long cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            std::size_t second = pos_;
            pos_ += 2;
            unsigned long low = 0;
            if (!Hex4(low)) return false;
            if (low >= 0xDC00 && low < 0xE000) {
              // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = second;  // not the pair's second half: an escape of its own
            }
          }
          // A surrogate without its other half is no character: the replacement character
          // stands for it, so every text decoded is UTF-8.
          if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
          AppendUtf8(out, cp);
          break;
        }
        default: return false;
      }
    }
    // The text ran out before the closing quote.
    return false;
  }

  bool Array(JsonValue& out, int depth) {
    out.kind = JsonValue::Kind::Array;
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    while (true) {
      out.items.emplace_back();
      // Filling the element in place is sound because nested values grow its own items, never this
      // vector, while the reference is in use. After a comma a value must follow: in "[1,]" Value
      // meets the "]" and fails.
      if (!Value(out.items.back(), depth + 1)) return false;
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      char c = text_[pos_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  bool Object(JsonValue& out, int depth) {
    out.kind = JsonValue::Kind::Object;
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    while (true) {
      SkipBlanks();
      // Also reached after a comma, so a trailing comma before "}" is refused.
      if (pos_ >= text_.size() || text_[pos_] != '"') return false;
      std::string key;
      if (!String(key)) return false;
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
      if (!Value(out.members[key], depth + 1)) return false;
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      char c = text_[pos_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// The pointer refers into this value's own map, so it must not outlive the value. Null means
// either a missing key or a value that is not an object.
const JsonValue* JsonValue::Find(const std::string& key) const {
  if (kind != Kind::Object) return nullptr;
  auto it = members.find(key);
  return it == members.end() ? nullptr : &it->second;
}

// Nothing is converted: a number written as a string, such as "12", gives none, just like a
// missing key.
std::optional<double> JsonValue::NumberAt(const std::string& key) const {
  const JsonValue* v = Find(key);
  if (!v || v->kind != Kind::Number) return std::nullopt;
  return v->number;
}

std::optional<std::string> JsonValue::TextAt(const std::string& key) const {
  const JsonValue* v = Find(key);
  if (!v || v->kind != Kind::String) return std::nullopt;
  return v->text;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
  JsonValue value;
  Parser parser(text);
  if (!parser.ParseDocument(value)) return std::nullopt;
  return value;
}

}  // namespace dosarc
