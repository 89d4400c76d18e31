// Item images: cached per (tool, item, bound) and fill mode; drawn row by row through a clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/list_format.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/item_image.h"
#include "panes/region.h"

namespace {

// Drops entries from the shared LRU heap until MDropI answers 0. The tests call it after their
// inner block has let go of its refs, so that cached images do not carry over into the next test.
void DrainCaches() {
  while (TheLRUHeap().MDropI() != 0) {
  }
}

std::string Row(const RectImage* image, int row) {
  return std::string(reinterpret_cast<const char*>(image->grid.Row(row)), std::size_t(image->Width()));
}

// A grid standing in for a pane: keeps the cells written and honours the clip as a pane does.
struct Grid {
  std::vector<std::string> rows = std::vector<std::string>(5, std::string(30, '.'));
  int cellsWritten = 0;
  // The callback DrawImage runs for a stretch of text starting at (x, y); target is the Grid
  // passed along with it. Rows are indexed unchecked, so the clip must lie within the 30 x 5
  // cells.
  static void Write(void* target, const char* text, int count, Ref<Collection>& clip, int x, int y,
                    const uint32_t*) {
    auto* grid = static_cast<Grid*>(target);
    // ClipRegion returns the parts of the stretch still in the clip and takes them out of it,
    // which is why a second draw finds nothing to write.
    Ref<Collection> inside(ClipRegion(clip, MakeRect(x, y, x + count - 1, y)));
    ForEachItem(inside.get(), [&](Item* item) {
      auto* part = static_cast<Rect*>(item);
      for (int c = part->left; c <= part->right; ++c) {
        // Columns are counted from the grid's left edge, text from x: drawn at x = 2, column 4
        // takes text[2].
        grid->rows[std::size_t(y)][std::size_t(c)] = text[c - x];
        ++grid->cellsWritten;
      }
    });
  }
};

TEST(ItemImage, SameToolItemAndBoundGiveTheSameImage) {
  {
    Ref<Tool> tool(PlainTool());
    Ref<TextItem> text(InternText("hello world"));
    Ref<RectImage> first(ItemImage(tool.get(), text, Adopt(MakeXY(10, 2)), 0));
    Ref<RectImage> second(ItemImage(tool.get(), text, Adopt(MakeXY(10, 2)), 0));
    EXPECT_EQ(first.get(), second.get());
    // Eleven characters do not fit 10 columns, so the text wraps; fill mode 0 makes the image only
    // as wide as its longest line, 5.
    EXPECT_EQ(first->Width(), 5);
    EXPECT_EQ(first->Height(), 2);
    EXPECT_EQ(Row(first.get(), 0), "hello");
    EXPECT_EQ(Row(first.get(), 1), "world");
    // The other fill mode is another table: a full-width image.
    Ref<RectImage> wide(ItemImage(tool.get(), text, Adopt(MakeXY(10, 2)), 1));
    EXPECT_NE(wide.get(), first.get());
    EXPECT_EQ(wide->Width(), 10);
    // Another bound is another entry.
    Ref<RectImage> other(ItemImage(tool.get(), text, Adopt(MakeXY(20, 2)), 0));
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(Row(other.get(), 0), "hello world");
    Ref<XY> size(ItemImageSize(tool.get(), text, Adopt(MakeXY(20, 2))));
    EXPECT_EQ(size->x, 11);
    EXPECT_EQ(size->y, 1);
  }
  DrainCaches();
}

TEST(ItemImage, DroppedEntriesAreRenderedAgain) {
  {
    Ref<Tool> tool(PlainTool());
    Ref<TextItem> text(InternText("abc"));
    Ref<RectImage> first(ItemImage(tool.get(), text, Adopt(MakeXY(10, 1)), 0));
    // Holding first across the drain keeps the old image alive, so a new one cannot get the same
    // address and the pointer comparison below proves a new rendering.
    DrainCaches();
    Ref<RectImage> again(ItemImage(tool.get(), text, Adopt(MakeXY(10, 1)), 0));
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(Row(again.get(), 0), "abc");
  }
  DrainCaches();
}

TEST(ItemImage, DrawingSevenCharactersInTwentyColumnsWritesTwenty) {
  {
    Ref<Tool> tool(PlainTool());
    Ref<TextItem> text(InternText("SEVEN.7"));
    Ref<RectImage> image(ItemImage(tool.get(), text, Adopt(MakeXY(20, 1)), 1));
    Grid grid;
    Ref<Collection> clip(RegionOfRect(MakeRect(0, 0, 29, 4)));
    DrawImage(image.get(), 2, 1, clip, Grid::Write, &grid);
    // The 7 characters and 13 blanks of padding all count, since fill mode 1 makes the image as
    // wide as the bound.
    EXPECT_EQ(grid.cellsWritten, 20);
    EXPECT_EQ(grid.rows[1], "..SEVEN.7             ........");
    EXPECT_EQ(RegionArea(clip.get()), 30 * 5 - 20);
    // Drawn again through what is left of the clip: nothing is written twice.
    DrawImage(image.get(), 2, 1, clip, Grid::Write, &grid);
    EXPECT_EQ(grid.cellsWritten, 20);
  }
  DrainCaches();
}

TEST(ItemImage, DrawingHonoursAClipWithAHole) {
  {
    Ref<Tool> format(MakeListFormat(nullptr, " ", 1));  // centres its lines
    Ref<TextItem> text(InternText("mid"));
    Ref<RectImage> image(ItemImage(format.get(), text, Adopt(MakeXY(9, 1)), 1));
    EXPECT_EQ(Row(image.get(), 0), "   mid   ");
    Grid grid;
    Ref<Collection> clip(RegionOfRect(MakeRect(0, 0, 29, 4)));
    ClipRegion(clip, MakeRect(4, 0, 4, 4));  // a pane in front covers column 4
    DrawImage(image.get(), 0, 0, clip, Grid::Write, &grid);
    // The image covers columns 0 to 8. Column 4, the "i", is out of the clip and keeps its dot, so
    // 9 - 1 = 8 cells are written.
    EXPECT_EQ(grid.rows[0], "   m.d   .....................");
    EXPECT_EQ(grid.cellsWritten, 8);
  }
  DrainCaches();
}

}  // namespace
