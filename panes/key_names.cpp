#include <cstring>

#include "foundation/text_item.h"
#include "panes/key_codes.h"

namespace {

struct KeyNameEntry {
  KeyCode code;
  const char* name;
};

// Searched in this order; the first matching code wins. The table ends with code 0.
constexpr KeyNameEntry kKeyNames[] = {
    {0x4700, "Home"},       {0x4F00, "End"},        {0x4900, "PgUp"},
    {0x5100, "PgDn"},       {0x4800, "Arrow-Up"},   {0x5000, "Arrow-Down"},
    {0x4B00, "Arrow-Left"}, {0x4D00, "Arrow-Right"}, {0x0009, "Tab"},
    {0x0F00, "Shift-Tab"},  {0x0008, "Backspace"},  {0x000D, "Enter"},
    {0x0020, "Space"},      {0x001B, "Esc"},        {0x3B00, "F1"},
    {0x4100, "F7"},         {0x4200, "F8"},         {0x4300, "F9"},
    {0x3C00, "F2"},         {0x3D00, "F3"},         {0x3E00, "F4"},  // this port's own: the File Viewer's hex view, pager, editor
    {0x4400, "F10"},        {0x1E00, "Alt-A"},      {0x2E00, "Alt-C"},
    {0x2000, "Alt-D"},      {0x1200, "Alt-E"},      {0x2100, "Alt-F"},
    {0x1700, "Alt-I"},      {0x2400, "Alt-J"},      {0x2600, "Alt-L"},
    {0x3200, "Alt-M"},      {0x3100, "Alt-N"},      {0x1800, "Alt-O"},      {0x1900, "Alt-P"},
    {0x1300, "Alt-R"},      {0x1F00, "Alt-S"},      {0x1600, "Alt-U"},      {0x2F00, "Alt-V"},      {0x1100, "Alt-W"},
    {0x2D00, "Alt-X"},
    {0x1400, "Alt-T"},      {0x3000, "Alt-B"},
    // Keys of this port's own commands (the line editor's Delete).
    {0x5300, "Delete"},
    {0x2300, "Alt-H"},      {0x2500, "Alt-K"},
    {0x2200, "Alt-G"},  // the File Viewer's next change
    {0x2C00, "Alt-Z"},  // untag every row
    {0, nullptr},
};

}  // namespace

Ref<TextItem> KeyName(KeyCode code) {
  if (code >= 0x21 && code <= 0x7E) {
    char one[2] = {char(code), '\0'};
    return Ref<TextItem>(MakeText(one));
  }
  for (const KeyNameEntry* e = kKeyNames; e->code != 0; ++e) {
    if (e->code == code) return Ref<TextItem>(MakeText(e->name));
  }
  if (code <= 31) {
    char ctrl[7] = "Ctrl-";
    ctrl[5] = char(code + 64);
    ctrl[6] = '\0';
    return Ref<TextItem>(MakeText(ctrl));
  }
  return Ref<TextItem>(MakeText("UNKNOWN-KEY"));
}
