// The name tool: the order, incremental search and name column of name entries.
#include "names/name_tool.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "names/host_names.h"
#include "names/name_entry.h"
#include "foundation/dfstream.h"
#include "foundation/glyph_text.h"
#include "foundation/xy.h"

namespace {

constexpr int kVersionColumn = 14;

char UpperByte(char c) {
  uint8_t u = uint8_t(c);
  return (u >= 'a' && u <= 'z') ? char(u - 'a' + 'A') : c;
}

}  // namespace

CompareFunction NameTool::MGetOrderPFI() { return hostNames != 0 ? CompareHostNames : CompareNames; }

Item* NameTool::MMatchUHashItem(Item* item, const char* typed) {
  NameEntry* entry = static_cast<NameEntry*>(item);
  if (entry->kind != kFileEntry || entry->name == nullptr) {
    // "{ Parent }" and "{ Pick-Present-PATH }" have no name: only the empty text matches.
    return typed[0] == 0 ? MakeXY(0, 0) : nullptr;
  }
  // The typed text is the caller's zero-terminated buffer; it takes the name's characters.
  char* text = const_cast<char*>(typed);
  int n = int(std::strlen(text));
  // The host-names view matches the host name with its letters folded: what it shows.
  const char* name = hostNames != 0 ? EntryHost(entry) : entry->name;
  for (int i = 0; i < n; ++i) {
    uint8_t t = uint8_t(UpperByte(text[i]));
    uint8_t c = uint8_t(hostNames != 0 ? UpperByte(name[i]) : name[i]);
    if (c == 0) return nullptr;
    if (t != 255 && c != 255 && t != c) return nullptr;
  }
  std::memcpy(text, name, std::size_t(n));
  return MakeXY(n, 0);
}

Item* NameTool::MMakeSearchUHashItem(const char* typed) {
  return MakeNameEntry(typed, 255, nullptr, kFileEntry).Take();
}

void WriteNameColumn(Item* item, DFStream& stream, char mark) {
  if (IsEmptyItem(item)) {
    stream << "FILE-NAME----";
    return;
  }
  NameEntry* entry = static_cast<NameEntry*>(item);
  if (entry->kind == kParentEntry) {
    stream << "{ Parent }";
    return;
  }
  if (entry->kind == kPresentPathEntry) {
    stream << "{ Pick-Present-PATH }";
    return;
  }
  int length = int(std::strlen(entry->name));
  // A mark stands in the name column's 13th cell (a dash, or the blank after a 12-character
  // name), so that no column moves.
  stream << entry->name << (mark != 0 && length >= 12 ? mark : ' ');
  for (int i = length + 1; i < 13; ++i) stream << (mark != 0 && i == 12 ? mark : '-');
  stream << ' ';
  stream.MoveTo(std::max(stream.Column(), kVersionColumn), -1);
}

void WriteHostNameColumn(Item* item, DFStream& stream, int width) {
  if (IsEmptyItem(item)) {
    stream << "FILE-NAME";
    for (int i = 9; i <= width; ++i) stream << '-';
    return;
  }
  NameEntry* entry = static_cast<NameEntry*>(item);
  if (entry->kind != kFileEntry) {
    WriteNameColumn(item, stream);
    return;
  }
  std::string shown = ScreenText(EntryHost(entry), width);
  stream << shown << ' ';
  for (int i = CellCount(shown) + 1; i <= width; ++i) stream << '-';
  stream << ' ';
  stream.MoveTo(std::max(stream.Column(), width + 2), -1);
}

void NameTool::MOutItemToV(Item* item, DFStream& stream) {
  if (hostNames != 0) {
    // A listing's own rows: each name as wide as it needs within the box.
    int own = IsEmptyItem(item) || static_cast<NameEntry*>(item)->kind != kFileEntry
                  ? 12 : ScreenWidth(EntryHost(static_cast<NameEntry*>(item)));
    WriteHostNameColumn(item, stream, std::max(12, std::min(own, stream.BoxWidth() - 2)));
  } else {
    WriteNameColumn(item, stream);
  }
}

Ref<NameTool> MakeNameTool(int hostNames) { return Ref<NameTool>(new NameTool(hostNames)); }
