// Text items: copies, interning and their order.
#include "foundation/text_item.h"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/block_heap.h"
#include "foundation/ref.h"

namespace {

// Checks how text items are made, shared and ordered. Interned text is one object per content,
// while MakeText builds a separate one, left out of the table with hash -2. The users field counts
// holders beyond the first, so two Refs on one object read as 1.
TEST(TextItem, InternGivesOneObjectWithTwoUsers) {
  Ref<TextItem> a(InternText("README.TXT"));
  Ref<TextItem> b(InternText("README.TXT"));
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->users, 1);
  Ref<TextItem> made(MakeText("README.TXT"));
  EXPECT_NE(made.get(), a.get());
  EXPECT_EQ(made->hash, -2);
}

TEST(TextItem, CompareTextsOrdersLikeStrncmpThenByLength) {
  struct Case { const char* a; const char* b; int sign; };
  for (Case c : {Case{"AB", "ABC", -1}, {"B", "ABC", 1}, {"", "", 0}, {"ABC", "ABC", 0},
                 {"\xE1", "z", 1}}) {  // bytes compare unsigned
    Ref<TextItem> a(MakeText(c.a)), b(MakeText(c.b));
    int r = CompareTexts(a.get(), b.get());
    // Only the sign of r matters, so it is reduced to -1, 0 or 1 first.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(TextItem, WritesExactlyItsCharacters) {
  Ref<TextItem> t(MakeText("Esc"));
  std::ostringstream out;
  out << "[" << *t << "]";
  EXPECT_EQ(out.str(), "[Esc]");
  Ref<TextItem> room(MakeTextOfLength(3));
  EXPECT_EQ(room->text[3], '\0');
  char* copy = CopyText(t.get());
  EXPECT_STREQ(copy, "Esc");
  // The copy is a plain heap block with no user count, so it is freed by hand.
  FreeBlock(copy);
}

}  // namespace
