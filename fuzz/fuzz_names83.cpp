// 8.3 aliases of host names: every alias is a valid DOS name, the same each time it is made,
// and distinct within one directory.
// Input: one byte for the clash step, then host names separated by line feeds (a name never
// holds "/" or NUL, and "." and ".." are not entries: those are left out).
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/names83/names83.h"

namespace {

// The DOS name rules, written out again: 1-8 name characters, then optionally "." and 1-3
// extension characters, each an upper-case letter, a digit or one of !#$%&'()-@^_`{}~.
bool IsDosCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'()-@^_`{}~").find(char(c)) != std::string_view::npos;
}
bool Valid83(const std::string& alias) {
  size_t dot = alias.find('.');
  std::string base = alias.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : alias.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!IsDosCharacter((unsigned char)c)) return false;
  return true;
}

}  // namespace

TEV_FUZZ_TARGET(names83)(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  unsigned step = input.Byte();
  std::set<std::string> unique;
  while (!input.Empty() && unique.size() < 300) {
    std::string name = input.Text('\n');
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '/' || c == 0; }),
               name.end());
    if (name.empty() || name == "." || name == "..") continue;
    unique.insert(name);
  }
  std::vector<std::string> names(unique.begin(), unique.end());

  for (const std::string& name : names) {
    std::string alias = names83::Alias(name, step);
    std::string what = "\"" + fuzz::Shown(name) + "\" step " + std::to_string(step) + " gives \"" +
                       fuzz::Shown(alias) + "\"";
    FUZZ_CHECK(Valid83(alias), what);
    FUZZ_CHECK(names83::IsValid83(alias), what);
    FUZZ_CHECK(names83::Alias(name, step) == alias, what);
    if (step == 0 && Valid83(names83::UpperCase(name)))
      FUZZ_CHECK(alias == names83::UpperCase(name), what);
  }

  // The directory in a shuffled order gives the same pairs, sorted by host name.
  std::vector<std::string> shuffled(names.rbegin(), names.rend());
  if (shuffled.size() > 2) std::rotate(shuffled.begin(), shuffled.begin() + step % shuffled.size(), shuffled.end());
  auto pairs = names83::AliasDirectory(shuffled);
  FUZZ_CHECK(pairs.size() == names.size(), std::to_string(pairs.size()));
  std::set<std::string> aliases;
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::string what = "\"" + fuzz::Shown(pairs[i].first) + "\" as \"" + fuzz::Shown(pairs[i].second) + "\"";
    FUZZ_CHECK(pairs[i].first == names[i], what);
    FUZZ_CHECK(Valid83(pairs[i].second), what);
    FUZZ_CHECK(aliases.insert(pairs[i].second).second, what + " twice in one directory");
  }
  FUZZ_CHECK(names83::AliasDirectory(names) == pairs, "another order, other aliases");

  std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<std::string> sortedAliases;
  names83::AliasSortedNames(views, sortedAliases);
  FUZZ_CHECK(sortedAliases.size() == pairs.size(), "AliasSortedNames count");
  for (size_t i = 0; i < pairs.size(); ++i)
    FUZZ_CHECK(sortedAliases[i] == pairs[i].second, "AliasSortedNames differs for " + fuzz::Shown(names[i]));
  return 0;
}
