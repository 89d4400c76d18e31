// Pattern matching of names: the pattern is compiled into steps, then every step position
// that can be live is followed in parallel over the name's characters (at most 140 at once).
#include "names/name_match.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "text/deferred_errors.h"

namespace {

// Decides whether a file name fits a mask. MaskNamesEntry picks the name for the current view,
// MaskNames refuses masks that are paths, MatchName adds the DOS reading, and Match does the
// comparing without backtracking. Only the name is ever folded, so in the host-names view a
// lower-case letter in the mask does not match its upper-case form.
constexpr int kMaxLive = 140;

// literal counts only for kLiteral, and set, with one bit per byte value, only for kSet.
struct Step {
  enum Kind { kStar, kAny, kSet, kLiteral } kind;
  uint8_t literal = 0;
  std::bitset<256> set;
};

// Compiles the pattern; false when a set is not closed.
bool Compile(const char* pattern, std::vector<Step>& steps) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pattern);
  while (*p != 0) {
    Step step{Step::kLiteral, 0, {}};
    if (*p == '*') {
      while (*p == '*') ++p;  // a run counts as one
      step.kind = Step::kStar;
    } else if (*p == '?') {
      step.kind = Step::kAny;
      ++p;
    } else if (*p == '[') {
      ++p;
      bool invert = false;
      if (*p == '~') {
        invert = true;
        ++p;
      }
      step.kind = Step::kSet;
      // A "]" directly after the opening closes the set: "[]" matches no character and "[~]"
      // matches each one. A "]" as a member needs a backslash.
      while (*p != ']') {
        if (*p == 0) return false;
        uint8_t c = *p++;
        if (c == '\\') {
          if (*p == 0) return false;
          c = *p++;
        }
        // A dash before the closing "]" is a plain member, so "[A-]" holds A and the dash.
        if (*p == '-' && p[1] != ']' && p[1] != 0) {
          uint8_t high = p[1];
          p += 2;
          if (high == '\\') {
            if (*p == 0) return false;
            high = *p++;
          }
          // The counter is wider than a byte, so a range up to 255 ends. A reversed range such as
          // "C-A" adds nothing.
          for (unsigned x = c; x <= high; ++x) step.set.set(x);
        } else {
          step.set.set(c);
        }
      }
      ++p;  // the "]"
      // Inverted only once all members are in.
      if (invert) step.set.flip();
    } else {
      // A backslash that ends the pattern stands for itself.
      if (*p == '\\' && p[1] != 0) ++p;
      step.literal = *p++;
    }
    steps.push_back(step);
  }
  return true;
}

// Adds position i and, through stars (which also match nothing), the positions after it.
void AddLive(const std::vector<Step>& steps, std::size_t i, std::vector<char>& live, int& count) {
  while (true) {
    // A position already live has had its stars followed; at the limit, further positions are
    // dropped.
    if (live[i] || count >= kMaxLive) return;
    live[i] = 1;
    ++count;
    if (i == steps.size() || steps[i].kind != Step::kStar) return;
    ++i;
  }
}

}  // namespace

int Match(const char* pattern, const char* name) {
  std::vector<Step> steps;
  if (!Compile(pattern, steps)) {
    DeferredErrors() << "missing ]\n";
    return 0;
  }
  // The extra slot is the position after the last step: the whole pattern is used up.
  std::vector<char> live(steps.size() + 1, 0), next(steps.size() + 1, 0);
  int count = 0;
  AddLive(steps, 0, live, count);
  for (const uint8_t* n = reinterpret_cast<const uint8_t*>(name); *n != 0; ++n) {
    std::fill(next.begin(), next.end(), 0);
    int nextCount = 0;
    // The end position is not carried on, so a name with characters left over fails unless a star
    // takes them.
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!live[i]) continue;
      const Step& s = steps[i];
      switch (s.kind) {
        case Step::kStar:
          // The star stays live and takes the character. For "A*" and "ABC", A makes positions 1
          // and 2 live, B and C keep both, and position 2 is the end: a match.
          AddLive(steps, i, next, nextCount);
          break;
        case Step::kAny:
          AddLive(steps, i + 1, next, nextCount);
          break;
        case Step::kSet:
          if (s.set.test(*n)) AddLive(steps, i + 1, next, nextCount);
          break;
        case Step::kLiteral:
          if (s.literal == *n) AddLive(steps, i + 1, next, nextCount);
          break;
      }
    }
    live.swap(next);
    if (nextCount == 0) return 0;
  }
  return live[steps.size()] ? 1 : 0;
}

int MatchName(const char* mask, const char* name) {
  if (Match(mask, name)) return 1;
  // "*.*" against "README": the part after the dot matches the empty name, then "*" matches
  // README.
  const char* dot = std::strchr(mask, '.');
  if (std::strchr(name, '.') != nullptr || dot == nullptr) return 0;
  if (!Match(dot + 1, "")) return 0;
  std::string before(mask, std::size_t(dot - mask));
  return Match(before.c_str(), name);
}

int IsNameMask(const char* mask) {
  // Refusing the backslash also keeps escapes out of masks that go through MaskNames.
  return mask != nullptr && std::strpbrk(mask, "\\/:") == nullptr;
}

int MaskNames(const char* mask, const char* name) { return IsNameMask(mask) && MatchName(mask, name); }

// The result points into the entry or into folded, so both must outlive its use.
const char* MaskedName(const dos::FindRecord& entry, int hostNames, std::string& folded) {
  if (hostNames == 0 || entry.host.empty()) return entry.name.c_str();
  folded = entry.host;
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return folded.c_str();
}

int MaskNamesEntry(const char* mask, const dos::FindRecord& entry, int hostNames) {
  std::string folded;
  return MaskNames(mask, MaskedName(entry, hostNames, folded));
}
