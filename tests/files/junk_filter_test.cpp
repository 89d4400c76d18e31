// The browser's row output: the junk filter's byte table, tab stops, the empty-line row, the
// heading title, and the Alt-J swap.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "viewer/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/line_span.h"
#include "files/open_file.h"
#include "files_fixture.h"
#include "foundation/dfstream.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "foundation/xy.h"
#include "tests/support/child_process.h"
#include "panes/key_codes.h"

namespace {

using JunkFilterTest = FilesTest;

// The first row of the stream's grid as text, trailing blanks kept up to width.
std::string RowText(DFStream& stream, int row, int width) {
  const CharGrid& grid = stream.Grid();
  return std::string(reinterpret_cast<const char*>(grid.Row(row)), std::size_t(width));
}

std::string CurrentLine(LineCursor* c) {
  char buffer[64];
  int n = ReadLine(c, buffer, sizeof buffer);
  return n < 0 ? "<none>" : std::string(buffer, std::size_t(n));
}

std::string Draw(JunkFilterTool& tool, LineCursor* cursor, int width = 20) {
  DFStream stream(MakeXY(int16_t(width), 3));
  tool.MOutItemToV(cursor->Current(), stream);
  return RowText(stream, 0, width);
}

TEST_F(JunkFilterTest, FilterOnDropsJunkFilterOffWritesIt) {
  MakeFile("J.TXT", std::string("a\rb\x82") + "c\x01" + "d\n");
  Ref<OpenFile> file(OpenLocalPath("D:\\J.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  JunkFilterTool on("T", 0);
  JunkFilterTool off("T", 1);
  EXPECT_EQ(Draw(on, cursor.get(), 8), "abcd    ");
  EXPECT_EQ(Draw(off, cursor.get(), 8), std::string("a\rb\x82") + "c\x01" + "d ");
}

TEST_F(JunkFilterTest, TabsMoveToTheNextMultipleOfEight) {
  MakeFile("T.TXT", "\tA\n1234567\tB\n");
  Ref<OpenFile> file(OpenLocalPath("D:\\T.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  JunkFilterTool on("T", 0);
  EXPECT_EQ(Draw(on, cursor.get(), 10), "        A ");  // column 0: eight blanks
  cursor->Forward(1);
  EXPECT_EQ(Draw(on, cursor.get(), 10), "1234567 B ");  // column 7: one blank
  JunkFilterTool off("T", 1);
  EXPECT_EQ(Draw(off, cursor.get(), 10), "1234567\tB ");
}

// The rows of the line as a box of width x height shows them (trailing blanks cut).
std::vector<std::string> Rows(JunkFilterTool& tool, LineCursor* cursor, int width, int height) {
  DFStream stream(MakeXY(width, height));
  tool.MOutItemToV(cursor->Current(), stream);
  Ref<XY> size(stream.FittedSize());
  std::vector<std::string> rows;
  for (int r = 0; r < size->y; ++r) {
    std::string row = RowText(stream, r, width + 1);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

// A tab whose blanks reach the row's last column, or come when the box is already full,
// ends: the blanks are counted, never waited for. (A binary file has tabs anywhere; the
// browser once spun for ever on them.) Each case runs in a child that a hang cannot block.
TEST_F(JunkFilterTest, TabsAtTheRowEndOrInAFullBoxEnd) {
  const struct {
    const char* name;
    std::string line;
    int width, height, showJunk;
    std::vector<std::string> rows;
  } cases[] = {
      {"tab in the last column", "123456789\tX\n", 10, 2, 0, {"123456789", "X"}},
      {"tab in the extra column", "1234567890\tX\n", 10, 2, 0, {"1234567890", "X"}},
      {"tab shown, last column", "123456789\tX\n", 10, 2, 1, {"123456789\t", "X"}},
      {"tab after the box is full", "abcdefgh\t\t\tX\n", 4, 1, 0, {"!!! T"}},
      {"tabs only", std::string(40, '\t') + "\n", 10, 2, 0, {""}},
  };
  for (const auto& c : cases) {
    MakeFile("TAB.TXT", c.line);
    DrainCaches();
    ChildResult r = RunInChild([&] {
      alarm(5);
      Ref<OpenFile> file(OpenLocalPath("D:\\TAB.TXT"));
      std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
      JunkFilterTool tool("T", c.showJunk);
      for (const std::string& row : Rows(tool, cursor.get(), c.width, c.height))
        std::printf("%s|", row.c_str());
    });
    std::string expected;
    for (const std::string& row : c.rows) expected += row + "|";
    EXPECT_EQ(r.exitCode, 0) << c.name << " (killed: the row never ended)";
    EXPECT_EQ(r.standardOutput, expected) << c.name;
  }
}

// A line of megabytes: its row reads the bytes it shows and stops when its box is full,
// so the block cache holds a few blocks, not the line's thousands. The end of the line
// is found without filling the cache either.
TEST_F(JunkFilterTest, ARowOfAHugeLineReadsOnlyWhatItShows) {
  std::string line;
  for (int i = 0; line.size() < (3u << 20); ++i) line += "word" + std::to_string(i % 10) + " ";
  MakeFile("HUGE.TXT", line + "\nnext\n");
  DrainCaches();
  Ref<OpenFile> file(OpenLocalPath("D:\\HUGE.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  EXPECT_EQ(cursor->Span()->end, int64_t(line.size()) + 1);
  for (int showJunk : {0, 1}) {
    JunkFilterTool tool("T", showJunk);
    std::vector<std::string> rows = Rows(tool, cursor.get(), 12, 3);
    EXPECT_EQ(rows, (std::vector<std::string>{"word0 word1", "word2 word3", "!!! TEXT WILL"}));
  }
  EXPECT_LT(TheLRUHeap().Count(), 64);
  EXPECT_EQ(cursor->Forward(1), 1);
  EXPECT_EQ(CurrentLine(cursor.get()), "next\n");
}

// With the filter on, megabytes of dropped bytes are passed over to the first shown one,
// across the chunks read past the cache, the same when the row is drawn again (where a long
// run ends is then remembered); with the filter off they fill the row.
TEST_F(JunkFilterTest, FilteredJunkIsPassedOverToTheShownBytes) {
  std::string zeros(1u << 20, '\0');
  std::string line = zeros + zeros + "\x82" + zeros + "a" + zeros + zeros + "b" +
                     std::string(600, '\x01') + "c\n" + zeros + "\n";
  MakeFile("ZERO.TXT", line);
  Ref<OpenFile> file(OpenLocalPath("D:\\ZERO.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  JunkFilterTool on("T", 0);
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(Rows(on, cursor.get(), 10, 2), std::vector<std::string>{"abc"}) << round;
  // Off, they fill the row to the box's edge (never into the column beyond it).
  JunkFilterTool off("T", 1);
  EXPECT_EQ(Rows(off, cursor.get(), 4, 2),
            (std::vector<std::string>{std::string(4, '\0'), "!!! T"}));
  cursor->Forward(1);  // a line of dropped bytes only: one empty row
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(Rows(on, cursor.get(), 10, 2), std::vector<std::string>{""}) << round;
}

// Every byte value at every place of a run of dropped bytes (the runs are passed over many
// bytes at a time): the filter shows exactly the printable ones.
TEST_F(JunkFilterTest, EveryByteValueAmongDroppedBytes) {
  std::string content;
  std::vector<std::pair<int, std::size_t>> cases;
  for (int c = 0; c < 256; ++c) {
    if (c == '\n') continue;
    for (std::size_t at : {0, 1, 15, 16, 17, 31, 47}) {
      content += std::string(at, char(c % 2 ? 0x01 : 0xFF)) + char(c) + std::string(40, '\x7F') + "Z\n";
      cases.push_back({c, at});
    }
  }
  MakeFile("BYTES.TXT", content);
  Ref<OpenFile> file(OpenLocalPath("D:\\BYTES.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  JunkFilterTool on("T", 0);
  for (const auto& [c, at] : cases) {
    std::string row = Draw(on, cursor.get(), 12);
    row.erase(row.find_last_not_of(' ') + 1);
    const std::string expected = c == '\t'                 ? "        Z"
                                 : c >= 32 && c <= 126 ? std::string(1, char(c)) + "Z"
                                                       : "Z";
    EXPECT_EQ(row, expected) << "byte " << c << " at " << at;
    cursor->Forward(1);
  }
  EXPECT_EQ(cursor->Current(), nullptr);
}

TEST_F(JunkFilterTest, EmptyLineAndLastLineStillMakeARow) {
  MakeFile("E.TXT", "\nlast");
  Ref<OpenFile> file(OpenLocalPath("D:\\E.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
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
