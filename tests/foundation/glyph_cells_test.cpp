// Characters outside CP437 through the text-fitting stream and into images: the glyph form
// becomes one or two cells, wraps as a word character, a wide one is never split over two rows,
// and the glyphs travel with their cells when rows are carried, centred and copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/char_grid.h"
#include "foundation/dfstream.h"
#include "foundation/glyph_text.h"
#include "foundation/rect_image.h"
#include "foundation/ref.h"
#include "platform/console/glyphs.h"

namespace {

const std::string kSun = "\xE6\x97\xA5";    // 日, two cells
const std::string kDash = "\xE2\x80\x93";   // –, one cell
const std::string kAcute = "e\xCC\x81";     // e and a combining acute, one cell

std::string Form(const std::string& utf8) {
  std::string form;
  AppendGlyph(form, utf8);
  return form;
}

// A row as a reader sees it: bytes, a glyph as "<text>", its second cell as "+".
std::string Shown(const CharGrid& grid, int row, int width) {
  std::string text;
  for (int c = 0; c < width; ++c) {
    const uint32_t glyph = grid.Glyph(c, row);
    if (glyph == console::kGlyphTail) {
      text += '+';
    } else if (glyph != 0) {
      text += "<" + std::string(console::GlyphText(glyph)) + ">";
    } else {
      text += char(*grid.Cell(c, row));
    }
  }
  return text;
}

struct Fitted {
  std::vector<std::string> rows;
  int width, height;
};

Fitted Fit(int w, int h, const std::string& text, bool centre = false) {
  DFStream s(MakeXY(w, h));
  s << text;
  if (centre) s.CenterLines();
  Ref<XY> size(s.FittedSize());
  Fitted f{{}, size->x, size->y};
  for (int r = 0; r < size->y; ++r) f.rows.push_back(Shown(s.Grid(), r, size->x));
  return f;
}

TEST(GlyphCells, TheGlyphFormBecomesCellsAndWrapsAsAWord) {
  struct Case {
    const char* what;
    int w, h;
    std::string text;
    std::vector<std::string> rows;
    int width;
  };
  const Case cases[] = {
      {"a wide character takes two cells", 10, 1, "a" + Form(kSun) + "b", {"a<" + kSun + ">+b"}, 4},
      {"a narrow one and a combined letter", 10, 1, Form(kDash) + Form(kAcute) + "x",
       {"<" + kDash + "><" + kAcute + ">x"}, 3},
      {"a name of glyphs wraps whole at a blank", 6, 2, "ab " + Form(kSun) + Form(kSun),
       {"ab  ", "<" + kSun + ">+<" + kSun + ">+"}, 4},
      // The row is full in the middle of the wide character: both halves go on.
      {"a wide character is not split", 5, 2, "abcd" + Form(kSun) + "e",
       {"abcd", "<" + kSun + ">+e "}, 4},
      {"a mark that begins no form is a byte", 10, 1, "a\x1F" "b", {"a\x1F" "b"}, 3},
      {"a form with two characters is no form", 10, 1, "\x1F" "ab\x1F", {"\x1F" "ab\x1F"}, 4},
  };
  for (const Case& c : cases) {
    Fitted f = Fit(c.w, c.h, c.text);
    EXPECT_EQ(f.rows, c.rows) << c.what;
    EXPECT_EQ(f.width, c.width) << c.what;
  }
}

TEST(GlyphCells, CentringMovesTheGlyphsWithTheirCells) {
  Fitted f = Fit(10, 2, "abcdef\n" + Form(kSun), true);
  ASSERT_EQ(f.rows.size(), 2u);
  EXPECT_EQ(f.rows[1], "  <" + kSun + ">+  ");
}

TEST(GlyphCells, WrittenByteByByteTheMarkStaysAByte) {
  DFStream s(MakeXY(10, 1));
  for (char c : Form(kSun)) s.put(c);
  s.flush();
  EXPECT_EQ(s.Grid().Glyph(0, 0), 0u);
  EXPECT_EQ(*s.Grid().Cell(0, 0), uint8_t(kGlyphMark));
}

TEST(GlyphCells, ImagesWithOtherGlyphsAreOtherImages) {
  CharGrid a(3, 1), b(3, 1);
  a.SetGlyph(0, 0, console::InternGlyph(kDash));
  b.SetGlyph(0, 0, console::InternGlyph(kAcute));
  EXPECT_FALSE(a.SameCells(b));
  b.SetGlyph(0, 0, console::InternGlyph(kDash));
  EXPECT_TRUE(a.SameCells(b));
  CharGrid part(a, 0, 0, 2, 1);
  EXPECT_EQ(part.Glyph(0, 0), console::InternGlyph(kDash));
  // A byte written over a glyph's cell wins.
  *a.Cell(0, 0) = 'x';
  EXPECT_EQ(a.Glyph(0, 0), 0u);
}

TEST(GlyphCells, GlyphsAreOneCharacterOfWidthOneOrTwo) {
  EXPECT_EQ(console::GlyphWidth(console::InternGlyph(kSun)), 2);
  EXPECT_EQ(console::GlyphWidth(console::InternGlyph(kAcute)), 1);
  EXPECT_EQ(console::InternGlyph(kSun), console::InternGlyph(kSun));
  EXPECT_EQ(console::InternGlyph("ab"), 0u);
  EXPECT_EQ(console::InternGlyph("\x07"), 0u);
  EXPECT_EQ(console::InternGlyph("\xCC\x81"), 0u) << "a mark alone";
  EXPECT_EQ(console::InternGlyph("\xFF"), 0u);
  EXPECT_EQ(console::CharacterWidth(U'\u0301'), 0);
  EXPECT_EQ(console::CharacterWidth(U'\u65E5'), 2);
  EXPECT_EQ(console::CharacterWidth(U'\u0085'), -1);
}

}  // namespace
