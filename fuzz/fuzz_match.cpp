// Name patterns: Match and MatchName against a small backtracking matcher written from the
// pattern rules (the program follows all positions in parallel instead).
// Input: the pattern, a line feed, the name (NUL bytes dropped, both cut to 100 bytes, so
// the parallel matcher never runs out of live positions).
#include <bitset>
#include <sstream>
#include <string>
#include <vector>

#include "names/name_match.h"
#include "fuzz/fuzz_target.h"
#include "text/deferred_errors.h"

namespace {

struct Token {
  enum Kind { kStar, kAny, kSet, kLiteral } kind;
  std::bitset<256> set;  // kSet: the characters it takes; kLiteral: just one
};

// The pattern's tokens; false when a "[" has no "]".
bool Tokens(const std::string& p, std::vector<Token>& out) {
  size_t i = 0;
  auto at = [&p](size_t k) -> int { return k < p.size() ? (unsigned char)p[k] : -1; };
  while (i < p.size()) {
    Token t{Token::kLiteral, {}};
    int c = at(i);
    if (c == '*') {
      t.kind = Token::kStar;
      while (at(i) == '*') ++i;
    } else if (c == '?') {
      t.kind = Token::kAny;
      ++i;
    } else if (c == '[') {
      t.kind = Token::kSet;
      ++i;
      bool invert = at(i) == '~';
      if (invert) ++i;
      for (;;) {
        int low = at(i);
        if (low == -1) return false;
        if (low == ']') break;
        ++i;
        if (low == '\\') {
          low = at(i++);
          if (low == -1) return false;
        }
        // "a-z" is a range unless the "-" comes right before "]" (or the end).
        if (at(i) == '-' && at(i + 1) != ']' && at(i + 1) != -1) {
          int high = at(i + 1);
          i += 2;
          if (high == '\\') {
            high = at(i++);
            if (high == -1) return false;
          }
          for (int x = low; x <= high; ++x) t.set.set(size_t(x));
        } else {
          t.set.set(size_t(low));
        }
      }
      ++i;
      if (invert) t.set.flip();
    } else {
      if (c == '\\' && i + 1 < p.size()) ++i;
      t.set.set((unsigned char)p[i++]);
    }
    out.push_back(t);
  }
  return true;
}

bool Matches(const std::vector<Token>& t, size_t i, const std::string& n, size_t j,
             std::vector<signed char>& memo) {
  signed char& m = memo[i * (n.size() + 1) + j];
  if (m >= 0) return m;
  bool r;
  if (i == t.size()) {
    r = j == n.size();
  } else if (t[i].kind == Token::kStar) {
    r = Matches(t, i + 1, n, j, memo) || (j < n.size() && Matches(t, i, n, j + 1, memo));
  } else {
    r = j < n.size() && (t[i].kind == Token::kAny || t[i].set.test((unsigned char)n[j])) &&
        Matches(t, i + 1, n, j + 1, memo);
  }
  m = r;
  return r;
}

// -1 for an unclosed set, else 0 or 1.
int ReferenceMatch(const std::string& pattern, const std::string& name) {
  std::vector<Token> t;
  if (!Tokens(pattern, t)) return -1;
  std::vector<signed char> memo((t.size() + 1) * (name.size() + 1), -1);
  return Matches(t, 0, name, 0, memo) ? 1 : 0;
}

int ReferenceMatchName(const std::string& mask, const std::string& name) {
  if (ReferenceMatch(mask, name) == 1) return 1;
  size_t dot = mask.find('.');
  if (name.find('.') != std::string::npos || dot == std::string::npos) return 0;
  if (ReferenceMatch(mask.substr(dot + 1), "") != 1) return 0;
  return ReferenceMatch(mask.substr(0, dot), name) == 1;
}

std::string Clean(std::string text) {
  std::string out;
  for (char c : text)
    if (c != 0) out += c;
  if (out.size() > 100) out.resize(100);
  return out;
}

}  // namespace

TEV_FUZZ_TARGET(match)(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  std::string pattern = Clean(input.Text('\n'));
  std::string name = Clean(input.Text('\n'));
  std::string what = "pattern \"" + fuzz::Shown(pattern) + "\" name \"" + fuzz::Shown(name) + "\"";

  std::ostringstream errors;
  std::streambuf* old = DeferredErrors().rdbuf(errors.rdbuf());
  int got = Match(pattern.c_str(), name.c_str());
  std::string written = errors.str();
  errors.str("");
  int gotName = MatchName(pattern.c_str(), name.c_str());
  int gotMask = MaskNames(pattern.c_str(), name.c_str());
  DeferredErrors().rdbuf(old);

  int expected = ReferenceMatch(pattern, name);
  if (expected == -1) {
    FUZZ_CHECK(got == 0 && written == "missing ]\n", what);
  } else {
    FUZZ_CHECK((got != 0) == (expected == 1), what);
    FUZZ_CHECK(written.empty(), what);
  }
  FUZZ_CHECK((gotName != 0) == (ReferenceMatchName(pattern, name) == 1), what);
  bool nameMask = pattern.find_first_of("\\/:") == std::string::npos;
  FUZZ_CHECK((gotMask != 0) == (nameMask && gotName != 0), what);
  return 0;
}
