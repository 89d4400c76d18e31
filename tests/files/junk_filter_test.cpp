// The browser's row output: the junk filter's byte table, tab stops, the empty-line row, the
// heading title, and the Alt-J swap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/open_file.h"
#include "files_fixture.h"
#include "foundation/ref.h"
#include "foundation/xy.h"
#include "text/dfstream.h"
#include "text/key_codes.h"

namespace {

using JunkFilterTest = FilesTest;

// The first row of the stream's grid as text, trailing blanks kept up to width.
std::string RowText(DFStream& stream, int row, int width) {
  const CharGrid& grid = stream.Grid();
  return std::string(reinterpret_cast<const char*>(grid.Row(row)), std::size_t(width));
}

std::string Draw(JunkFilterTool& tool, LineCursor* cursor, int width = 20) {
  DFStream stream(MakeXY(int16_t(width), 3));
  tool.MOutItemToV(cursor->Current(), stream);
  return RowText(stream, 0, width);
}

TEST_F(JunkFilterTest, FilterOnDropsJunkFilterOffWritesIt) {
  MakeFile("J.TXT", std::string("a\rb\x82") + "c\x01" + "d\n");
  Ref<OpenFile> file(OpenLocalPath("D:\\J.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file.Share(), nullptr));
  JunkFilterTool on("T", 0);
  JunkFilterTool off("T", 1);
  EXPECT_EQ(Draw(on, cursor.get(), 8), "abcd    ");
  EXPECT_EQ(Draw(off, cursor.get(), 8), std::string("a\rb\x82") + "c\x01" + "d ");
}

TEST_F(JunkFilterTest, TabsMoveToTheNextMultipleOfEight) {
  MakeFile("T.TXT", "\tA\n1234567\tB\n");
  Ref<OpenFile> file(OpenLocalPath("D:\\T.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file.Share(), nullptr));
  JunkFilterTool on("T", 0);
  EXPECT_EQ(Draw(on, cursor.get(), 10), "        A ");  // column 0: eight blanks
  cursor->Forward(1);
  EXPECT_EQ(Draw(on, cursor.get(), 10), "1234567 B ");  // column 7: one blank
  JunkFilterTool off("T", 1);
  EXPECT_EQ(Draw(off, cursor.get(), 10), "1234567\tB ");
}

TEST_F(JunkFilterTest, EmptyLineAndLastLineStillMakeARow) {
  MakeFile("E.TXT", "\nlast");
  Ref<OpenFile> file(OpenLocalPath("D:\\E.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file.Share(), nullptr));
  JunkFilterTool on("T", 0);
  for (int i = 0; i < 2; ++i, cursor->Forward(1)) {
    DFStream stream(MakeXY(10, 3));
    on.MOutItemToV(cursor->Current(), stream);
    Ref<XY> size(stream.FittedSize());
    EXPECT_EQ(size->y, 1) << i;
  }
}

TEST_F(JunkFilterTest, HeadingRowIsTheTitle) {
  JunkFilterTool tool("File Viewer", 0);
  DFStream stream(MakeXY(20, 4));
  Ref<Item> empty(EmptyItem());
  tool.MOutItemToV(empty.get(), stream);
  EXPECT_EQ(RowText(stream, 0, 11), "File Viewer");
}

TEST_F(JunkFilterTest, AltJSwapsTheFilterKeepingTheTitle) {
  JunkFilterTool on("My title", 0);
  EXPECT_EQ(on.MToggledUTool(keys::kEnter), nullptr);
  Ref<JunkFilterTool> off(on.MToggledUTool(keys::kAltJ));
  ASSERT_TRUE(off);
  EXPECT_EQ(off->showJunk, 1);
  EXPECT_STREQ(off->Title(), "My title");
  Ref<JunkFilterTool> back(off->MToggledUTool(0x2400));
  EXPECT_EQ(back->showJunk, 0);
  EXPECT_EQ(back->MGetUnequalPFI()(back.get(), &on), 0);
  EXPECT_NE(off->MGetUnequalPFI()(off.get(), &on), 0);
}

}  // namespace
