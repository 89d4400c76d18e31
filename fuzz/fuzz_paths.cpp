// Path texts and path names: FullPath is idempotent and gives a normalised absolute text (a
// remote tree's text keeps its root as typed), ParsePath(DisplayPath(p)) is p, and JoinPath
// never climbs above its drive or remote root.
// Input: a path text, a line feed, a relative text (NUL bytes dropped).
#include <string>

#include "names/path_name.h"
#include "names/path_text.h"
#include "names/remote_path.h"
#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "fuzz/fuzz_target.h"

namespace {

std::string Take(char* text) {
  std::string s = text != nullptr ? text : "<null>";
  FreeBlock(text);
  return s;
}

std::string Clean(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != 0) out += c;
  return out;
}

// A normalised absolute text: a drive letter and colon, then "\NAME" components, none of them
// empty, "." or "..", no lower-case letter, no backslash at the end.
bool Normalised(const std::string& t) {
  if (t.size() < 2 || t[0] < 'A' || t[0] > 'Z' || t[1] != ':') return false;
  if (t.size() == 2) return true;
  if (t[2] != '\\' || t.back() == '\\') return false;
  for (char c : t)
    if (c >= 'a' && c <= 'z') return false;
  size_t start = 3;
  for (;;) {
    size_t end = t.find('\\', start);
    std::string part = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

TEV_FUZZ_TARGET(paths)(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  std::string text = Clean(input.Text('\n'));
  std::string relative = Clean(input.Text('\n'));
  std::string what = "\"" + fuzz::Shown(text) + "\"";

  std::string full = Take(FullPath(text.c_str()));
  // A remote tree's text ("srv:tree\X") is its own full path: its root stays as typed.
  const bool remote = IsRemoteText(text);
  const std::size_t root = remote ? RemoteRootLength(text) : 2;
  if (remote) {
    FUZZ_CHECK(IsRemoteText(full) && full.compare(0, root, text, 0, root) == 0,
               what + " gives \"" + fuzz::Shown(full) + "\"");
  } else {
    FUZZ_CHECK(Normalised(full), what + " gives \"" + fuzz::Shown(full) + "\"");
  }
  FUZZ_CHECK(Take(FullPath(full.c_str())) == full, what + " gives \"" + fuzz::Shown(full) + "\"");

  Ref<PathName> path(ParsePath(text));
  FUZZ_CHECK(path.get() != nullptr, what);
  std::string display = DisplayPath(path.get());
  Ref<PathName> again(ParsePath(display));
  FUZZ_CHECK(again.get() == path.get(), what + " shows as \"" + fuzz::Shown(display) + "\"");

  std::string joined = Take(JoinPath(full.c_str(), relative.c_str()));
  std::string joinWhat = "\"" + fuzz::Shown(full) + "\" with \"" + fuzz::Shown(relative) + "\" gives \"" +
                         fuzz::Shown(joined) + "\"";
  FUZZ_CHECK(joined.compare(0, root, full, 0, root) == 0, joinWhat);
  if (remote) return 0;
  // A relative text with a trailing backslash leaves one; what comes before it is normal.
  std::string trimmed = joined;
  if (trimmed.size() > 2 && trimmed.back() == '\\') trimmed.pop_back();
  FUZZ_CHECK(Normalised(trimmed), joinWhat);
  return 0;
}
