// Host names of paths, through the DOS layer's alias tables (cached per directory).
#include "dirmodel/host_names.h"

#include <algorithm>
#include <map>
#include <string>

#include "dirmodel/name_entry.h"
#include "dirmodel/path_name.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "platform/console/cp437.h"
#include "platform/dos/dos.h"
#include "platform/names83/names83.h"

namespace {

// Translates between the model's 8.3 alias paths and host names through the DOS layer, and turns
// host text into CP437 cells for the screen. The lookups fall back to the alias when the disk
// gives no answer. For display, HostPathText builds the path text, ScreenText decodes it one
// character at a time, and ShownPath joins the two and marks absent paths; ShownPathTool writes
// list rows through it.
std::string LastOf(const std::string& path, char separator) {
  std::size_t cut = path.find_last_of(separator);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

constexpr char kStandIn = '?';
constexpr char kCutMark = char(0xAF);  // CP437 ">>"

// The next character of UTF-8 text at `at`: its code point and length; a byte that starts no
// valid sequence (stray, overlong, a surrogate, beyond U+10FFFF) is one unit of its own, -1.
char32_t NextCharacter(std::string_view text, std::size_t at, std::size_t& length) {
  unsigned char c = static_cast<unsigned char>(text[at]);
  // Set before any check, so a failing exit consumes just one byte and the bytes after it are
  // looked at again: E2 82 41 gives two invalid units, then "A".
  length = 1;
  if (c < 0x80) return c;
  int more = c >= 0xF5 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
  if (more < 0) return char32_t(-1);
  // The mask keeps the payload bits of the lead byte: for C3 A9 more is 1, C3 & 1F gives 3, and 3
  // << 6 | 29 (all hex) gives E9.
  char32_t code = c & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    if (at + std::size_t(k) >= text.size()) return char32_t(-1);
    unsigned char d = static_cast<unsigned char>(text[at + std::size_t(k)]);
    if ((d & 0xC0) != 0x80) return char32_t(-1);
    code = code << 6 | (d & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return char32_t(-1);
  length = std::size_t(more) + 1;
  return code;
}

char CellOf(char32_t code) {
  if (code == char32_t(-1) || code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) return kStandIn;
  if (code < 0x7F) return char(code);
  // A result of 0 or below counts as no glyph, so no zero byte enters the text.
  int byte = console::UnicodeToCp437(code);
  return byte > 0 ? char(byte) : kStandIn;
}

}  // namespace

std::string ScreenText(std::string_view host, int width) {
  std::string cells;
  std::size_t length = 0;
  for (std::size_t at = 0; at < host.size(); at += length) {
    cells += CellOf(NextCharacter(host, at, length));
  }
  // With width 5, eight cells become four and the mark; width 1 leaves the mark alone, width 0
  // nothing, and a negative width sets no limit.
  if (width >= 0 && int(cells.size()) > width) {
    cells.resize(std::size_t(std::max(width - 1, 0)));
    if (width > 0) cells += kCutMark;
  }
  return cells;
}

// Steps with the same decoder as ScreenText, so the count agrees with its uncut text for invalid
// bytes too.
int ScreenWidth(std::string_view host) {
  int cells = 0;
  std::size_t length = 0;
  for (std::size_t at = 0; at < host.size(); at += length) {
    NextCharacter(host, at, length);
    ++cells;
  }
  return cells;
}

std::string HostNameOf(PathName* path, bool* known) {
  // Cleared first, so that each early return below reports the alias as unconfirmed.
  if (known != nullptr) *known = false;
  std::string alias(NameText(path));
  if (path->parent == nullptr || IsInArchive(path) || IsAbsent(path)) return alias;
  dos::FindData found;
  if (dos::FindFirst(DosPath(path), dos::kEveryEntry, found) != 0 || found.host.empty()) return alias;
  if (known != nullptr) *known = true;
  return found.host;
}

std::string AliasIn(PathName* directory, const NameEntry* entry) {
  if ((entry->form & NameEntry::kHostUnknown) != 0 || IsInArchive(directory) || IsAbsent(directory)) {
    return entry->name;
  }
  std::optional<std::string> hostDirectory = dos::ToHostPath(DosPath(directory));
  if (!hostDirectory) return entry->name;
  std::string host = *hostDirectory;
  if (host.empty() || host.back() != '/') host += '/';
  host += EntryHost(entry);
  std::string dos = dos::FromHostPath(host);
  std::string alias = LastOf(dos, '\\');
  // A name the directory does not hold comes back upper-cased, which is no alias of it.
  dos::FindData found;
  // The alias counts only if it leads back to the very same host name, byte for byte; an entry
  // found under it with another host name does not.
  if (dos::FindFirst(DosPathOf(directory, alias), dos::kEveryEntry, found) != 0 || found.host != EntryHost(entry)) {
    return entry->name;
  }
  return alias;
}

// With known set, the alias argument is not read: both aliases are computed from host. Otherwise
// hostUnknown makes the entry compare equal to any host name under the same own alias. The
// pointers to local text are fine because MakeNameEntry copies it.
NameEntry* EntryOfHostName(const char* alias, const std::string& host, bool known) {
  EntryNames names;
  std::string own;
  if (known) {
    own = names83::Alias(host);
    names.alias = own.c_str();
    names.host = host.c_str();
    names.ownAlias = own.c_str();
  } else {
    names.alias = alias;
    names.hostUnknown = true;
  }
  return MakeNameEntry(names, 255, nullptr, kFileEntry);
}

namespace {

// The host names noted for paths that do not exist, by their DOS paths.
std::map<std::string, std::string>& AbsentHostNames() {
  static std::map<std::string, std::string> names;
  return names;
}

// The host text of a path on disk with the trailing components that do not exist shown by the
// host names noted for them: each prefix of the DOS path that has one, from the end.
void ShowAbsentHostNames(const std::string& dosPath, std::string& text) {
  const auto& noted = AbsentHostNames();
  if (noted.empty()) return;
  std::string prefix = dosPath;
  std::size_t end = text.size();
  for (;;) {
    auto it = noted.find(prefix);
    const std::size_t slash = text.rfind('/', end == 0 ? 0 : end - 1);
    const std::size_t backslash = prefix.rfind('\\');
    if (it == noted.end() || slash == std::string::npos || backslash == std::string::npos) return;
    text.replace(slash + 1, end - slash - 1, it->second);
    end = slash;
    prefix.resize(backslash);
  }
}

}  // namespace

void NoteAbsentHostName(PathName* absent, const std::string& host) { AbsentHostNames()[DosPath(absent)] = host; }

std::string HostPathText(PathName* path) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path, inner));
  PathName* onDisk = archive ? archive.get() : path;
  std::optional<std::string> host = dos::ToHostPath(DosPath(onDisk));
  std::string text = host ? *host : DisplayPath(onDisk);
  if (host && !archive && IsAbsent(path)) ShowAbsentHostNames(DosPath(onDisk), text);
  if (archive) {
    std::string shown = DisplayPath(archive.get());  // "...OLD.DAT[.ZIP]" when typed so
    if (!shown.empty() && shown.back() == ']') text += shown.substr(shown.rfind('['));
    if (!inner.empty()) text += '/';
    for (char c : inner) text += c == '\\' ? '/' : c;
  }
  return text;
}

std::string ShownPath(PathName* path, int hostNames) {
  if (hostNames == 0) {
    std::string text = DisplayPath(path);
    if (IsAbsent(path)) text += " [DOES NOT EXIST]";
    return text;
  }
  std::string text = ScreenText(HostPathText(path));
  if (IsAbsent(path)) text += " [DOES NOT EXIST]";
  return text;
}

// The empty item must go to the base tool, since ShownPath would treat it as a PathName.
void ShownPathTool::MOutItemToV(Item* item, DFStream& stream) {
  if (IsEmptyItem(item) || hostNames == 0) {
    PathTool::MOutItemToV(item, stream);
    return;
  }
  stream << ShownPath(static_cast<PathName*>(item), hostNames);
}

PathTool* MakeShownPathTool(int hostNames) { return new ShownPathTool(hostNames); }
