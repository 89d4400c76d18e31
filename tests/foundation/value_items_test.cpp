// Shared value items: XY pairs, LongItem numbers and character images.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/long_item.h"
#include "foundation/rect_image.h"
#include "foundation/ref.h"
#include "foundation/xy.h"

namespace {

// Checks value items by identity and by content. MakeXY and MakeLongItem return one shared object
// per value, whereas the results of arithmetic are fresh objects outside the table, with hash -2.
// Functions that take such items use up the user they are given, so calls can be nested without
// releasing the arguments.
TEST(XY, MakeXYSharesAndArithmeticBuildsFreshPairs) {
  Ref<XY> a(MakeXY(3, 4));
  Ref<XY> b(MakeXY(3, 4));
  EXPECT_EQ(a.get(), b.get());
  Ref<XY> sum(AddXY(MakeXY(1, 1), MakeXY(2, 3)));
  EXPECT_EQ(sum->x, 3);
  EXPECT_EQ(sum->y, 4);
  EXPECT_NE(sum.get(), a.get());
  EXPECT_EQ(sum->hash, -2);
  Ref<XY> diff(SubXY(MakeXY(5, 5), MakeXY(2, 7)));
  EXPECT_EQ(diff->x, 3);
  EXPECT_EQ(diff->y, -2);
  Ref<XY> least(MinXY(MakeXY(5, 1), MakeXY(2, 7)));
  EXPECT_EQ(least->x, 2);
  EXPECT_EQ(least->y, 1);
  Ref<XY> p(MakeXY(-1, 0)), q(MakeXY(0, -1));
  EXPECT_NE(p.get(), q.get());  // the same hash value, different content
}

TEST(LongItem, SharedByValueAndWide) {
  Ref<LongItem> a(MakeLongItem(5'000'000'000));
  Ref<LongItem> b(MakeLongItem(5'000'000'000));
  EXPECT_EQ(a.get(), b.get());
  // 5,000,000,000 - 4,294,967,296 = 705,032,704, so a value cut to 32 bits would make these two
  // equal.
  Ref<LongItem> c(MakeLongItem(705'032'704));  // the same low 32 bits
  EXPECT_NE(a.get(), c.get());
}

TEST(RectImage, BlankImagesAndCopiesFromAGrid) {
  Ref<RectImage> empty(MakeBlankImage(MakeXY(0, 5)));
  EXPECT_EQ(empty->Width(), 0);
  // A zero width makes the whole image empty, so the height of 5 is dropped too.
  EXPECT_EQ(empty->Height(), 0);
  CharGrid grid(4, 3);
  std::memcpy(grid.Cell(0, 1), "abcd", 4);
  // The right and bottom edges are exclusive: columns 1 and 2 of row 1 give "bc".
  Ref<RectImage> part(MakeImageFromGrid(grid, 1, 1, 3, 2));
  ASSERT_EQ(part->Width(), 2);
  ASSERT_EQ(part->Height(), 1);
  EXPECT_EQ(std::memcmp(part->grid.Row(0), "bc", 2), 0);
  Ref<RectImage> same(MakeImageFromGrid(grid, 1, 1, 3, 2));
  EXPECT_EQ(part->MGetUnequalPFI()(part.get(), same.get()), 0);
  Ref<XY> size(ImageSize(part.Take()));
  EXPECT_EQ(size->x, 2);
  EXPECT_EQ(size->y, 1);
}

}  // namespace
