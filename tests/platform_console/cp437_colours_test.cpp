// The CP437 glyph table and the DOS colour mapping.
#include <gtest/gtest.h>

#include <set>

#include "platform/console/cp437.h"
#include "platform/console/dos_colours.h"

namespace console {
namespace {

TEST(Cp437, KnownGlyphs) {
  // Spot checks, with the edges of the table among them: byte 0 gives a plain space but byte 255
  // the no-break space U+00A0, so the two blanks stay different characters.
  const std::pair<uint8_t, char32_t> cases[] = {
      {0, U' '},      {1, U'☺'},   {2, U'☻'},   {3, U'♥'},   {7, U'•'},   {13, U'♪'},
      {27, U'←'},     {31, U'▼'},  {'A', U'A'}, {127, U'⌂'}, {128, U'Ç'}, {130, U'é'},
      {155, U'¢'},    {176, U'░'}, {179, U'│'}, {191, U'┐'}, {192, U'└'}, {196, U'─'},
      {205, U'═'},    {217, U'┘'}, {218, U'┌'}, {219, U'█'}, {224, U'α'}, {225, U'ß'},
      {227, U'π'},    {248, U'°'}, {254, U'■'}, {255, U'\u00A0'},
  };
  // The cast makes a failure print the byte's number; a uint8_t would be streamed as a raw
  // character.
  for (auto [byte, glyph] : cases) EXPECT_EQ(Cp437ToUnicode(byte), glyph) << int(byte);
}

TEST(Cp437, NoByteDrawsAControlCharacter) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    char32_t g = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_GE(g, U' ') << b;
    EXPECT_NE(g, U'\x7f') << b;
    // The range stops short of 0xA0 because byte 255 properly maps to U+00A0.
    EXPECT_FALSE(g >= 0x80 && g < 0xA0) << b;  // C1 controls
  }
}

TEST(Cp437, GlyphsOfBytes1To255AreDistinctAndInvert) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 shares the space with byte 32: with 0 included, the insert would
  // fail at 32, and one glyph cannot invert to two bytes.
  for (int b = 1; b < 256; ++b) {
    char32_t g = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(g).second) << "glyph of " << b << " repeats";
    EXPECT_EQ(UnicodeToCp437(g), b);
  }
  // CP437 has no euro sign. The answer -1 lies outside 0 to 255, so it cannot be mistaken for a
  // byte.
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

TEST(Cp437, Utf8OfABox) {
  const char box[] = {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9', '\0', 'x'};
  // The length is passed explicitly because the array has a NUL inside and no terminator; read as
  // a C string it would end after six bytes. The NUL itself comes out as a space.
  EXPECT_EQ(Cp437ToUtf8(std::string_view(box, sizeof box)), "┌─┐│└┘ x");
}

// Outside UTF-8 the frames are drawn with the terminal's line characters, chosen by the sides
// each CP437 frame byte reaches (double lines as single ones).
TEST(Cp437, LineShapesOfTheFrameBytes) {
  struct Case {
    uint8_t byte;
    int shape;
  };
  // A shape is a set of side flags, so a single and a double corner such as 0xDA and 0xC9 expect
  // the same value. Bytes that are no frame or block character give 0.
  const Case cases[] = {
      {0xB3, kLineUp | kLineDown},                            // │
      {0xC4, kLineLeft | kLineRight},                         // ─
      {0xDA, kLineDown | kLineRight},                         // ┌
      {0xBF, kLineDown | kLineLeft},                          // ┐
      {0xC0, kLineUp | kLineRight},                           // └
      {0xD9, kLineUp | kLineLeft},                            // ┘
      {0xC5, kLineUp | kLineDown | kLineLeft | kLineRight},   // ┼
      {0xC3, kLineUp | kLineDown | kLineRight},               // ├
      {0xB4, kLineUp | kLineDown | kLineLeft},                // ┤
      {0xC2, kLineDown | kLineLeft | kLineRight},             // ┬
      {0xC1, kLineUp | kLineLeft | kLineRight},               // ┴
      {0xC9, kLineDown | kLineRight},                         // ╔
      {0xBC, kLineUp | kLineLeft},                            // ╝
      {0xCD, kLineLeft | kLineRight},                         // ═
      {0xBA, kLineUp | kLineDown},                            // ║
      {0xD8, kLineUp | kLineDown | kLineLeft | kLineRight},   // ╪
      {0xB1, kLineShade},                                     // ▒
      {0xDB, kLineBlock},                                     // █
      {'x', 0},
      {0x82, 0},
      {0xE0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437LineShape(c.byte), c.shape) << int(c.byte);
}

TEST(DosColours, AnsiOrder) {
  // DOS keeps blue in bit 0 and red in bit 2, ANSI the other way round, so those two bits swap
  // while green and the bright bit stay. DOS 3 (011) becomes 6 (110), and 12 (1100) becomes 9
  // (1001).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(DosToAnsiColour(dos), expected[dos]) << dos;
}

TEST(DosColours, AttributeOnTerminalsOfEachDepth) {
  struct Case {
    uint8_t attr;
    int colours;
    TerminalColours expected;
  };
  // The high half of the attribute is the background, the low half the foreground, each put into
  // ANSI order. 0x9E has foreground 14, which becomes 11, and background 9, which becomes 12. With
  // 8 colours both lose 8, giving 3 and 4; only the foreground's brightness survives, as bold.
  const Case cases[] = {
      {0x1F, 256, {15, 4, false, false}},  // white on blue
      {0x1F, 16, {15, 4, false, false}},
      {0x1F, 8, {7, 4, true, false}},      // bright white becomes bold grey
      {0x70, 8, {0, 7, false, false}},     // black on light grey
      {0x30, 8, {0, 6, false, false}},     // black on cyan
      {0x9E, 16, {11, 12, false, false}},  // yellow on bright blue
      {0x9E, 8, {3, 4, true, false}},      // bright background dims
  };
  for (const Case& c : cases) {
    TerminalColours got = MapDosAttribute(c.attr, c.colours);
    // The attribute is printed in decimal, so a failure of 0x1F with 8 colours reads 31/8.
    EXPECT_EQ(got.fg, c.expected.fg) << int(c.attr) << "/" << c.colours;
    EXPECT_EQ(got.bg, c.expected.bg) << int(c.attr) << "/" << c.colours;
    EXPECT_EQ(got.bold, c.expected.bold) << int(c.attr) << "/" << c.colours;
    EXPECT_EQ(got.reverse, c.expected.reverse) << int(c.attr) << "/" << c.colours;
  }
}

// Without colours (NO_COLOR, a monochrome terminal) every pair of the program still shows
// which row is the cursor's and whether its list has the focus.
TEST(DosColours, MonochromeKeepsTheCursorRowsApart) {
  struct Case {
    uint8_t attr;
    const char* what;
    bool bold, reverse, underline;
  };
  // The two cursor rows differ only in the foreground's bright bit (0x1F against 0x17), yet must
  // come out as bold reverse and as underline. The plain rows may look alike, since none of them
  // marks the cursor.
  const Case cases[] = {
      {0x1F, "cursor row, focused list", true, true, false},
      {0x17, "cursor row, list without focus", false, false, true},
      {0x30, "list row", false, false, false},
      {0x20, "striped list row", false, false, false},
      {0x70, "normal pane", false, false, false},
      {0x7F, "focused frame", true, false, false},
      {0x07, "cleared screen", false, false, false},
  };
  // Two colours count as monochrome just as none do, so both depths must give the same result.
  for (int colours : {0, 2}) {
    for (const Case& c : cases) {
      TerminalColours got = MapDosAttribute(c.attr, colours);
      // -1 means that no colour is chosen; 0 would not do, as it is black.
      EXPECT_EQ(got.fg, -1) << c.what;
      EXPECT_EQ(got.bg, -1) << c.what;
      EXPECT_EQ(got.bold, c.bold) << c.what;
      EXPECT_EQ(got.reverse, c.reverse) << c.what;
      EXPECT_EQ(got.underline, c.underline) << c.what;
    }
  }
}

}  // namespace
}  // namespace console
