// List formats: brackets and separators, nesting, one object per format, centring.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/collection.h"
#include "foundation/dfstream.h"
#include "foundation/list_format.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"

namespace {

// Checks the text that list formats write, the sharing of equal formats, and the centring of lines
// on a fitting stream. Texts inserts each new item at index count, which keeps the argument order,
// and carries on with the collection InsertAt returns. Written captures a format's output as a
// string for comparison.
Collection* Texts(std::initializer_list<const char*> texts) {
  Collection* c = EmptyCollection();
  for (const char* t : texts) c = InsertAt(MakeText(t), c, c->count);
  return c;
}

std::string Written(Tool* format, Item* item) {
  std::ostringstream out;
  WriteItem(format, item, out);
  return out.str();
}

TEST(ListFormat, PrintedForms) {
  Ref<Collection> empty(EmptyCollection());
  Ref<Collection> abc(Texts({"A", "B", "C"}));
  // Single makes (B, C) one element, and A goes in before it at index 0, giving two elements
  // rather than three.
  Ref<Collection> nested(InsertAt(MakeText("A"), Single(Texts({"B", "C"})), 0));
  Ref<Tool> brackets(MakeListFormat(nullptr, nullptr, nullptr, nullptr, 0));
  Ref<Tool> blanks(MakeListFormat(nullptr, nullptr, 0));
  Ref<Tool> tuples(MakeListFormat(nullptr, nullptr, nullptr, nullptr, 1));
  Ref<Tool> custom(MakeListFormat(nullptr, ": ", "<", ">", 0));
  EXPECT_EQ(Written(brackets.get(), empty.get()), "()");
  EXPECT_EQ(Written(brackets.get(), abc.get()), "(A, B, C)");
  EXPECT_EQ(Written(blanks.get(), abc.get()), "A B C");
  EXPECT_EQ(Written(blanks.get(), empty.get()), "");
  EXPECT_EQ(Written(tuples.get(), nested.get()), "(A, (B, C))");
  EXPECT_EQ(Written(custom.get(), abc.get()), "<A: B: C>");
  // Without nesting a nested collection is written by the element tool: its own form.
  EXPECT_EQ(Written(brackets.get(), nested.get()), "(A, (B, C))");
  // Both earlier formats print the nested list alike, so a "+" separator is needed to tell them
  // apart: the inner list keeps its own comma and brackets.
  Ref<Tool> flat(MakeListFormat(nullptr, "+", 0));
  EXPECT_EQ(Written(flat.get(), nested.get()), "A+(B, C)");
  // A lone item under a nested format is written as itself.
  Ref<TextItem> lone(MakeText("alone"));
  EXPECT_EQ(Written(tuples.get(), lone.get()), "alone");
  // Collections print through the default format.
  std::ostringstream out;
  abc->MOutToV(out);
  EXPECT_EQ(out.str(), "(A, B, C)");
}

TEST(ListFormat, EqualTextsInDifferentMemoryGiveOneObject) {
  // Two arrays guarantee different addresses, so finding one object proves that the separators are
  // compared by content.
  char sep1[] = " | ";
  char sep2[] = " | ";
  Ref<Tool> a(MakeListFormat(nullptr, sep1, 0));
  Ref<Tool> b(MakeListFormat(nullptr, sep2, 0));
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->users, 1);
  Ref<Tool> nested(MakeListFormat(nullptr, sep1, 1));
  EXPECT_NE(a.get(), nested.get());
  Ref<Tool> bracketed(MakeListFormat(nullptr, sep1, "[", "]", 0));
  EXPECT_NE(a.get(), bracketed.get());
  // A different element tool is a different format.
  Ref<Tool> ofFormats(MakeListFormat(a.Share(), sep1, 0));
  EXPECT_NE(ofFormats.get(), a.get());
}

TEST(ListFormat, WritingOnAFittingStreamCentresEveryLine) {
  // The separator is empty, so the newline inside the second text makes the break: "ab" and
  // "abcd". The widest line sets the width to 4, and "ab" gets (4 - 2) / 2 = 1 blank on each side.
  Ref<Collection> words(Texts({"ab", "\nabcd"}));
  Ref<Tool> format(MakeListFormat(nullptr, "", 0));
  DFStream stream(MakeXY(10, 3));
  WriteItem(format.get(), words.get(), stream);
  Ref<XY> size(stream.FittedSize());
  EXPECT_EQ(size->x, 4);
  EXPECT_EQ(size->y, 2);
  const CharGrid& grid = stream.Grid();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(grid.Row(0)), 4), " ab ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(grid.Row(1)), 4), "abcd");
}

}  // namespace
