// The text-fitting stream: wrapping, splitting, newlines, centring and overflow.
#include "foundation/dfstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ref.h"

namespace {

// Checks how a stream lays text out in a box of a given width and height. Fit writes one text into
// a fresh stream and returns its used rows and fitted size, which the wrapping, overflow-message
// and full-width tests compare with literals. The other tests drive a stream themselves, because
// they centre, move or ask whether it overflowed, and then read its size or grid.
struct Fitted {
  std::vector<std::string> rows;  // the used rows, each cut to the widest width
  int width, height;
};

Fitted Fit(int w, int h, const std::string& text, bool fullWidth = false) {
  DFStream s(MakeXY(w, h), fullWidth);
  s << text;
  Ref<XY> size(s.FittedSize());
  Fitted f{{}, size->x, size->y};
  // The grid belongs to the local stream, so its rows are copied into strings before the function
  // returns.
  const CharGrid& g = s.Grid();
  for (int r = 0; r < size->y; ++r)
    f.rows.emplace_back(reinterpret_cast<const char*>(g.Row(r)), std::size_t(size->x));
  return f;
}

TEST(DFStream, WrapsAtBlanksAndSplitsLongWords) {
  struct Case {
    int w, h;
    std::string text;
    std::vector<std::string> rows;
    int width;
  };
  // The blank at a break is dropped, so ten digits and a blank still fill one row. A word longer
  // than the box is cut at the width: 15 letters give rows of 10 and 5, the second padded with
  // blanks.
  const Case cases[] = {
      {10, 2, "hello world", {"hello", "world"}, 5},
      {10, 1, "0123456789 ", {"0123456789"}, 10},
      {10, 3, "0123456789 abc", {"0123456789", "abc       "}, 10},
      {10, 2, "abcdefghijklmno", {"abcdefghij", "klmno     "}, 10},
      {10, 3, "a\nb", {"a", "b"}, 1},
      {20, 2, "one two  three", {"one two  three"}, 14},
  };
  for (const Case& c : cases) {
    Fitted f = Fit(c.w, c.h, c.text);
    EXPECT_EQ(f.rows, c.rows) << c.text;
    EXPECT_EQ(f.width, c.width) << c.text;
    EXPECT_EQ(f.height, int(c.rows.size())) << c.text;
  }
}

TEST(DFStream, TextTallerThanTheBoxEndsInTheOverflowRow) {
  // The message takes the only row, cut to 11 characters, one more than the box width.
  Fitted f = Fit(10, 1, "hello world");
  EXPECT_EQ(f.rows, std::vector<std::string>{"!!! TEXT WI"});
  EXPECT_EQ(f.width, 11);
  Fitted wide = Fit(30, 2, "first line here\nsecond line\nthird");
  EXPECT_EQ(wide.rows[1].substr(0, 25), "!!! TEXT WILL NOT FIT !!!");
  EXPECT_EQ(wide.height, 2);
}

TEST(DFStream, LaterOutputIsDroppedAfterOverflow) {
  DFStream s(MakeXY(5, 1));
  s << "abc def ghi";
  EXPECT_TRUE(s.Overflowed());
  s << "more";
  Ref<XY> size(s.FittedSize());
  EXPECT_EQ(size->y, 1);
}

TEST(DFStream, HeightZeroAcceptsNothingAndWritesNoMessage) {
  DFStream s(MakeXY(10, 0));
  s << "x";
  EXPECT_TRUE(s.Overflowed());
  Ref<XY> size(s.FittedSize());
  EXPECT_EQ(size->x, 0);
  EXPECT_EQ(size->y, 0);
}

TEST(DFStream, CentringWithinTheWidestLine) {
  DFStream s(MakeXY(10, 2));
  s << "ab\nabcd";
  s.CenterLines();
  const CharGrid& g = s.Grid();
  // The widest line has 4 characters, so "ab" moves right by (4 - 2) / 2 = 1.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.Row(0)), 4), " ab ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.Row(1)), 4), "abcd");
}

TEST(DFStream, CentringOnlyBlankRowsLeavesThemBlank) {
  // Every used row blank: the widest line is 0 wide, so no characters are to be moved.
  for (const char* text : {"\n", "\n\n", "  \n"}) {
    DFStream s(MakeXY(15, 2));
    s << text;
    s.CenterLines();
    Ref<XY> size(s.FittedSize());
    EXPECT_EQ(size->x, 0) << text;
    const CharGrid& g = s.Grid();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.Row(0)), 16), std::string(16, ' '));
  }
}

TEST(DFStream, FullWidthReportsTheBoxWidth) {
  Fitted f = Fit(12, 2, "hi", true);
  EXPECT_EQ(f.width, 12);
  EXPECT_EQ(f.height, 1);
}

TEST(DFStream, MoveToSetsTheColumnOfWrappedLines) {
  DFStream s(MakeXY(10, 4));
  s << "X";
  s.MoveTo(2, 1);
  // From column 2 only 8 cells remain and "aaaa bbbb" needs 9, so "bbbb" wraps, again starting at
  // column 2.
  s << "aaaa bbbb cc";
  Ref<XY> size(s.FittedSize());
  const CharGrid& g = s.Grid();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.Row(1)), 10), "  aaaa    ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.Row(2)), 10), "  bbbb cc ");
  EXPECT_EQ(size->y, 3);
}

}  // namespace
