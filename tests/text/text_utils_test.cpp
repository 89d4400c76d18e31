// Joining texts into heap blocks, replacing characters, the sign of a difference.
#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/block_heap.h"

namespace {

TEST(JoinText, JoinsUpToTheFirstNullIntoAnExactBlock) {
  char* joined = JoinText("ab", "cd", nullptr, "ignored");
  EXPECT_STREQ(joined, "abcd");
  EXPECT_EQ(HeapPackage::BlockSize(joined), 10);  // a 5-byte request gets a 10-byte block
  FreeBlock(joined);
  char* empty = JoinText(nullptr, "x");
  EXPECT_STREQ(empty, "");
  FreeBlock(empty);
  char* four = JoinText("C:", "\\", "DOS", "\\X");
  EXPECT_STREQ(four, "C:\\DOS\\X");
  FreeBlock(four);
}

TEST(ReplaceChars, CountsEveryReplacement) {
  char path[] = "c:/a/b/c";
  EXPECT_EQ(ReplaceChars(path, int(std::strlen(path)), '/', '\\'), 3);
  EXPECT_STREQ(path, "c:\\a\\b\\c");
  EXPECT_EQ(ReplaceChars(path, 2, '\\', '/'), 0);  // only the first n bytes
}

TEST(CompareLongs, SignOfTheDifferenceWithoutOverflow) {
  EXPECT_EQ(CompareLongs(1, 2), -1);
  EXPECT_EQ(CompareLongs(2, 2), 0);
  EXPECT_EQ(CompareLongs(INT64_MAX, -1), 1);
  EXPECT_EQ(CompareLongs(INT32_MIN, INT32_MAX), -1);
}

}  // namespace
