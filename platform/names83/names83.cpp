// The 8.3 alias function: host names to the upper-case DOS names the program shows.
//
// An alias is computed from the name alone (a hash of all its bytes), so it never depends on
// siblings or directory order; only a clash inside one directory moves a name to a later hash
// value, and clashes are settled in sorted host-name order so the result is deterministic.
#include "platform/names83/names83.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace names83 {
namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
// Steps per form before the alias trades a prefix character for one more hash digit.
constexpr unsigned kStepsPerForm = 32;
// The first form: three characters of the stem and four digits (20 bits of hash), so that two
// different names of one prefix and extension meet in one in about a million.
constexpr unsigned kFirstDigits = 4;
constexpr unsigned kLastForm = 3;  // no prefix, 7 digits

std::uint64_t HashName(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, then a final mix so low bits spread
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// Appends the DOS form of `part`: letters upper-cased, characters DOS names cannot hold as
// "_", a multi-byte UTF-8 sequence as one "_", at most `limit` characters.
void AppendDosChars(std::string& out, std::string_view part, std::size_t limit) {
  std::size_t taken = 0;
  bool inSequence = false;
  for (unsigned char c : part) {
    if (taken == limit) return;
    if (c >= 0x80) {
      bool continuation = (c & 0xC0) == 0x80;
      if (continuation && inSequence) continue;
      inSequence = true;
      out += '_';
      ++taken;
      continue;
    }
    inSequence = false;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    out += IsDosNameChar(c) ? static_cast<char>(c) : '_';
    ++taken;
  }
}

}  // namespace

bool IsDosNameChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

bool IsValid83(std::string_view name) {
  if (name == "." || name == "..") return true;
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext;
  if (dot != std::string_view::npos) {
    ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3) return false;
  }
  if (base.empty() || base.size() > 8) return false;
  for (unsigned char c : base)
    if (!IsDosNameChar(c)) return false;
  for (unsigned char c : ext)
    if (!IsDosNameChar(c)) return false;  // a second "." fails here
  return true;
}

std::string UpperCase(std::string_view hostName) {
  std::string out(hostName);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

// A name's alias at every clash step, with the name's hash and the DOS forms of its stem and
// extension made once: a step only writes new digits.
class AliasSteps {
 public:
  explicit AliasSteps(std::string_view hostName) : hash_(HashName(hostName)) {
    std::string upper = UpperCase(hostName);
    if (IsValid83(upper)) valid_ = std::move(upper);
    std::string_view rest = hostName;
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    std::string_view stem = rest;
    std::string_view ext;
    std::size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos) {
      stem = rest.substr(0, dot);
      ext = rest.substr(dot + 1);
    }
    AppendDosChars(stem_, stem, 8 - 1 - kFirstDigits);
    if (!ext.empty()) {
      ext_ = '.';
      AppendDosChars(ext_, ext, 3);
    }
  }

  // Writes the alias at `step` into out (at most 12 characters, zero-padded to 16) and
  // returns its length; as Alias(hostName, step).
  std::size_t Write(unsigned step, char (&out)[16]) const {
    std::memset(out, 0, sizeof out);
    if (step == 0 && !valid_.empty()) {
      std::memcpy(out, valid_.data(), valid_.size());
      return valid_.size();
    }
    unsigned form = std::min(step / kStepsPerForm, kLastForm);
    unsigned digits = kFirstDigits + form;
    std::size_t prefix = std::min<std::size_t>(8 - 1 - digits, stem_.size());
    std::uint64_t mask = (std::uint64_t{1} << (5 * digits)) - 1;
    std::uint64_t value = (hash_ + step) & mask;
    std::size_t n = 0;
    std::memcpy(out, stem_.data(), prefix);
    n += prefix;
    out[n++] = '~';
    for (unsigned i = digits; i-- > 0;) out[n++] = kDigits[(value >> (5 * i)) & 31];
    std::memcpy(out + n, ext_.data(), ext_.size());
    return n + ext_.size();
  }

 private:
  std::uint64_t hash_;
  std::string valid_;  // the name itself when it is valid 8.3 upper-cased
  std::string stem_;   // up to 3 DOS characters of the stem
  std::string ext_;    // "." and up to 3 DOS characters of the extension, or nothing
};

// The aliases taken in one directory: an open-addressing set of 16-byte keys in one array,
// sized for every name of the directory at once, so trying a candidate allocates nothing.
class TakenAliases {
 public:
  explicit TakenAliases(std::size_t names) {
    std::size_t slots = 16;
    while (slots < names * 2 + 2) slots *= 2;
    keys_.assign(slots * 2, 0);
    mask_ = slots - 1;
  }

  // Takes the alias unless it is taken already; true when it was free.
  bool Take(const char (&alias)[16]) {
    std::uint64_t a, b;
    std::memcpy(&a, alias, 8);
    std::memcpy(&b, alias + 8, 8);
    // The digits sit in the high bytes of the first word: a full mix brings them down.
    std::uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    for (std::size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
      std::uint64_t& ka = keys_[2 * slot];
      std::uint64_t& kb = keys_[2 * slot + 1];
      if (ka == 0) {  // an alias is never empty, so its first word is never 0
        ka = a;
        kb = b;
        return true;
      }
      if (ka == a && kb == b) return false;
    }
  }

 private:
  std::vector<std::uint64_t> keys_;
  std::size_t mask_;
};

}  // namespace

std::string Alias(std::string_view hostName, unsigned step) {
  char alias[16];
  std::size_t n = AliasSteps(hostName).Write(step, alias);
  return std::string(alias, n);
}

bool IsOwnAlias(std::string_view hostName, std::string_view alias) {
  // A settled alias other than step 0 is always of the hashed form, which holds "~".
  if (alias.find('~') == std::string_view::npos) return true;
  char own[16];
  std::size_t n = AliasSteps(hostName).Write(0, own);
  return alias == std::string_view(own, n);
}

bool AliasSortedNames(const std::vector<std::string_view>& sortedNames, std::vector<std::string>& aliases,
                      bool (*keepGoing)(std::size_t settled)) {
  aliases.clear();
  aliases.reserve(sortedNames.size());
  TakenAliases taken(sortedNames.size());
  char alias[16];
  for (std::string_view name : sortedNames) {
    if (keepGoing != nullptr && aliases.size() % 1024 == 1023 && !keepGoing(aliases.size() + 1)) {
      aliases.clear();
      return false;
    }
    AliasSteps steps(name);
    for (unsigned step = 0;; ++step) {
      std::size_t n = steps.Write(step, alias);
      if (taken.Take(alias)) {
        aliases.emplace_back(alias, n);
        break;
      }
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> AliasDirectory(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  hostNames.erase(std::unique(hostNames.begin(), hostNames.end()), hostNames.end());
  std::vector<std::string_view> views(hostNames.begin(), hostNames.end());
  std::vector<std::string> aliases;
  AliasSortedNames(views, aliases);
  std::vector<std::pair<std::string, std::string>> result;
  result.reserve(hostNames.size());
  for (std::size_t i = 0; i < hostNames.size(); ++i)
    result.emplace_back(std::move(hostNames[i]), std::move(aliases[i]));
  return result;
}

}  // namespace names83
