// Host names as the screen shows them: UTF-8 decoded to CP437 glyph bytes, a stand-in for
// what the screen lacks and for every byte that is no UTF-8, never a control byte, and a cut
// with a mark when a name is wider than its column.
#include <gtest/gtest.h>

#include <string>

#include "dirmodel/host_names.h"

namespace {

TEST(ScreenText, DecodesUtf8IntoTheScreensGlyphs) {
  struct Case {
    const char* what;
    std::string host;
    std::string cells;  // CP437 bytes
  };
  const Case cases[] = {
      {"ASCII as it is", "read me.txt", "read me.txt"},
      {"accented letters and Greek", "r\xC3\xA9sum\xC3\xA9 \xCE\xA9", "r\x82sum\x82 \xEA"},
      {"box lines", "\xE2\x94\x82", "\xB3"},
      {"no glyph: a stand-in per character", "\xE6\x97\xA5\xE6\x9C\xAC", "??"},
      {"emoji (four bytes)", "a\xF0\x9F\x98\x80" "b", "a?b"},
      {"control bytes", "a\x1B[31m\x07\x7F" "b", "a?[31m??b"},
      {"C1 controls", "a\xC2\x9B" "b", "a?b"},
      {"a stray continuation byte", "a\x80" "b", "a?b"},
      {"a cut sequence at the end", "ab\xC3", "ab?"},
      {"a cut sequence before ASCII", "a\xE6\x97" "b", "a??b"},
      {"an overlong form", "a\xC0\xAF" "b", "a??b"},
      {"a surrogate", "a\xED\xA0\x80" "b", "a???b"},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80" "b", "a????b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenText(c.host), c.cells) << c.what;
    EXPECT_EQ(ScreenWidth(c.host), int(c.cells.size())) << c.what;
    for (unsigned char cell : ScreenText(c.host)) EXPECT_TRUE(cell >= 0x20 && cell != 0x7F) << c.what;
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
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenText(c.host, c.width), c.cells) << c.host << " in " << c.width;
}

}  // namespace
