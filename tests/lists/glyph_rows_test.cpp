// Rows with characters outside CP437 on the screen: a list draws the glyphs of its rows into
// the console's cells (a wide one in two), its columns stay where they were, and a row moved
// by scrolling keeps its glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/cursor.h"
#include "foundation/glyph_text.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/list_pane.h"
#include "platform/console/glyphs.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"

namespace {

const std::string kSun = "\xE6\x97\xA5";  // 日, two cells

std::string Form(const std::string& utf8) {
  std::string form;
  AppendGlyph(form, utf8);
  return form;
}

class GlyphRows : public panetest::Screen {
 protected:
  ListPane* List(const std::vector<std::string>& rows, int w, int h) {
    Ref<Collection> c(EmptyCollection());
    for (const std::string& r : rows) c.Reset(InsertAt(MakeText(r), c.Take(), c->count));
    auto* cursor = new CollectionCursor(c.Take());
    cursor->Forward(1);
    auto* list = new ListPane(nullptr, cursor);
    list->MSetRectV(0, 0, w - 1, h - 1);
    ShowPane(list);
    return list;
  }
  static void Press(Pane* pane, uint16_t key) {
    Ref<Job> job(KeystrokeJob(key));
    DispatchJob(pane, job);
  }
};

TEST_F(GlyphRows, AWideCharacterTakesTwoCellsAndTheColumnsStay) {
  ListPane* list = List({"ab" + Form(kSun) + "c|", "abcde|"}, 20, 4);
  EXPECT_EQ(console.RowText(0).substr(0, 2 + kSun.size() + 2), "ab" + kSun + "c|");
  EXPECT_EQ(console.At(2, 0).glyph, console::InternGlyph(kSun));
  EXPECT_EQ(console.At(3, 0).glyph, console::kGlyphTail);
  EXPECT_EQ(console.At(5, 0).ch, '|');
  EXPECT_EQ(console.At(5, 1).ch, '|') << "the same column on both rows";
  EXPECT_EQ(console.At(2, 1).glyph, 0u);
  DestroyPane(list);
}

TEST_F(GlyphRows, RowsScrolledOnTheScreenKeepTheirGlyphs) {
  std::vector<std::string> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(std::to_string(i) + Form(kSun));
  ListPane* list = List(rows, 20, 4);
  for (int i = 0; i < 4; ++i) Press(list, keys::kDown);  // the last press scrolls by one row
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(console.RowText(y).substr(0, 1 + kSun.size()), std::to_string(y + 1) + kSun) << y;
    EXPECT_EQ(console.At(1, y).glyph, console::InternGlyph(kSun)) << y;
  }
  DestroyPane(list);
}

}  // namespace
