// Host names as the screen shows them: their real characters (CP437 bytes where CP437 has
// them, glyphs for the rest, wide ones two cells, combining marks with their letter), every
// byte that cannot be shown escaped as \xNN, never a control byte, and a cut with a mark when
// a name is wider than its column.
#include <gtest/gtest.h>

#include <string>

#include "names/host_names.h"
#include "foundation/glyph_text.h"
#include "platform/console/memory_console.h"

namespace {

std::string Glyph(const std::string& utf8) {
  std::string form;
  AppendGlyph(form, utf8);
  return form;
}

TEST(ScreenText, ShowsRealCharactersAndEscapesWhatCannotBeShown) {
  struct Case {
    const char* what;
    std::string host;
    std::string cells;  // CP437 bytes and glyph forms
    int width;
  };
  const Case cases[] = {
      {"ASCII as it is", "read me.txt", "read me.txt", 11},
      {"accented letters and Greek", "r\xC3\xA9sum\xC3\xA9 \xCE\xA9", "r\x82sum\x82 \xEA", 8},
      {"box lines", "\xE2\x94\x82", "\xB3", 1},
      {"wide characters", "\xE6\x97\xA5\xE6\x9C\xAC", Glyph("\xE6\x97\xA5") + Glyph("\xE6\x9C\xAC"), 4},
      {"emoji (four bytes)", "a\xF0\x9F\x98\x80" "b", "a" + Glyph("\xF0\x9F\x98\x80") + "b", 4},
      {"an en dash", "a\xE2\x80\x93" "b", "a" + Glyph("\xE2\x80\x93") + "b", 3},
      {"a combining accent joins its letter", "e\xCC\x81t\xC3\xA9", Glyph("e\xCC\x81") + "t\x82", 3},
      {"a combining accent with no letter", "\xCC\x81" "a", "\\xcc\\x81a", 9},
      {"control bytes", "a\x1B[31m\x07\x7F" "b", "a\\x1b[31m\\x07\\x7fb", 18},
      {"C1 controls", "a\xC2\x9B" "b", "a\\xc2\\x9bb", 10},
      {"a stray continuation byte", "a\x80" "b", "a\\x80b", 6},
      {"a cut sequence at the end", "ab\xC3", "ab\\xc3", 6},
      {"a cut sequence before ASCII", "a\xE6\x97" "b", "a\\xe6\\x97b", 10},
      {"an overlong form", "a\xC0\xAF" "b", "a\\xc0\\xafb", 10},
      {"a surrogate", "a\xED\xA0\x80" "b", "a\\xed\\xa0\\x80b", 14},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80" "b", "a\\xf4\\x90\\x80\\x80b", 18},
      {"the glyph mark itself", "a\x1F" "b", "a\\x1fb", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenText(c.host), c.cells) << c.what;
    EXPECT_EQ(ScreenWidth(c.host), c.width) << c.what;
    for (unsigned char cell : ScreenText(c.host))
      EXPECT_TRUE((cell >= 0x20 && cell != 0x7F) || cell == uint8_t(kGlyphMark)) << c.what;
  }
}

TEST(ScreenText, AWiderNameIsCutWithAMark) {
  struct Case {
    std::string host;
    int width;
    std::string cells;
  };
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcde\xAF"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\x82\xAF"},  // cut by cells, not bytes
      {"ab", 1, "\xAF"},
      // A wide character that would reach into the mark's cell is left out whole.
      {"a\xE6\x97\xA5\xE6\x9C\xAC", 4, "a" + Glyph("\xE6\x97\xA5") + "\xAF"},
      {"ab\xE6\x97\xA5\xE6\x9C\xAC", 4, "ab\xAF"},
      {"a\xFF" "bc", 5, "a\xAF"},  // an escape is never cut in two
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenText(c.host, c.width), c.cells) << c.host << " in " << c.width;
}

// A terminal whose locale is not UTF-8 shows ASCII only: every other character escaped.
TEST(ScreenText, WithoutUtf8OnlyAsciiShowsAndTheRestIsEscaped) {
  console::MemoryConsole screen(20, 5);
  console::Console* previous = console::Install(&screen);
  screen.SetUtf8(false);
  EXPECT_EQ(ScreenText("caf\xC3\xA9 \xE6\x97\xA5"), "caf\\xc3\\xa9 \\xe6\\x97\\xa5");
  console::Install(previous);
}

}  // namespace
