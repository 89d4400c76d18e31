// Key names as menus and help show them.
#include <gtest/gtest.h>

#include <string>

#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/key_codes.h"

namespace {

// The bytes are copied while the Ref still holds the item, so the result outlives it.
std::string Name(KeyCode code) {
  Ref<TextItem> name(KeyName(code));
  return std::string(name->View());
}

TEST(KeyName, EveryTableEntryAndTheOtherForms) {
  struct Case { KeyCode code; const char* name; };
  // Special keys have their code in the high byte and zero in the low byte; character keys are the
  // reverse. A name of its own wins over the control form: 0x0009 is Tab, not Ctrl-I, while 0x0001
  // is Ctrl-A.
  const Case cases[] = {
      {0x4700, "Home"}, {0x4F00, "End"}, {0x4900, "PgUp"}, {0x5100, "PgDn"},
      {0x4800, "Arrow-Up"}, {0x5000, "Arrow-Down"}, {0x4B00, "Arrow-Left"},
      {0x4D00, "Arrow-Right"}, {0x0009, "Tab"}, {0x0F00, "Shift-Tab"}, {0x0008, "Backspace"},
      {0x000D, "Enter"}, {0x0020, "Space"}, {0x001B, "Esc"}, {0x3B00, "F1"}, {0x4100, "F7"},
      {0x4200, "F8"}, {0x4300, "F9"}, {0x4400, "F10"}, {0x1E00, "Alt-A"}, {0x2E00, "Alt-C"},
      {0x2000, "Alt-D"}, {0x1200, "Alt-E"}, {0x2100, "Alt-F"}, {0x1700, "Alt-I"},
      {0x2400, "Alt-J"}, {0x2600, "Alt-L"}, {0x3200, "Alt-M"}, {0x3100, "Alt-N"},
      {0x1900, "Alt-P"}, {0x1300, "Alt-R"}, {0x1F00, "Alt-S"}, {0x2F00, "Alt-V"},
      {0x2D00, "Alt-X"},
      {0x1400, "Alt-T"}, {0x3000, "Alt-B"},
      {0x0001, "Ctrl-A"}, {0x001A, "Ctrl-Z"}, {0x0000, "Ctrl-@"}, {0x0021, "!"}, {0x0061, "a"},
      {0x003F, "?"}, {0x007F, "UNKNOWN-KEY"}, {0x00E1, "UNKNOWN-KEY"}, {0x3C00, "F2"}, {0x3F00, "UNKNOWN-KEY"},
      {0x8500, "UNKNOWN-KEY"}, {0x5200, "UNKNOWN-KEY"}, {0x5300, "Delete"},
  };
  // The code is printed in hex so that a failure can be found in the table above.
  for (const Case& c : cases) EXPECT_EQ(Name(c.code), c.name) << std::hex << c.code;
}

TEST(KeyName, NamesAreNewUnenteredTexts) {
  // Both items are alive at once, so different addresses prove that the two calls share no text.
  Ref<TextItem> a(KeyName(keys::kEsc)), b(KeyName(keys::kEsc));
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->hash, -2);
}

}  // namespace
