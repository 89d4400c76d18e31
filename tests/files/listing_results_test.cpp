// What a directory reading says about how it ended: done for a readable directory, empty or
// not; failed with the system's error and the path for one that cannot be read, so that the
// model can tell an unreadable path from a heap too small for it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "foundation/result.h"
#include "listings/list_directory.h"
#include "platform/dos/dos_errors.h"
#include "tree_ops_fixture.h"

namespace {

class ListingResults : public TreeOpsTest {};

TEST_F(ListingResults, EachReadingSaysHowItEnded) {
  struct Case {
    const char* path;
    bool listed;  // a collection, not EmptyItem
    int error;    // when not listed
  } cases[] = {
      {"D:\\T", true, 0},
      {"D:\\EMPTY", true, 0},
      {"D:\\NOSUCH", false, dos::kPathNotFound},
      {"D:\\T\\A.TXT", false, dos::kPathNotFound},  // a file is no directory
  };
  MakeDir("T");
  MakeDir("EMPTY");
  MakeFile("T/A.TXT", "a");
  for (const Case& c : cases) {
    Result why = Result::Failed("not set");
    Ref<Item> listing(ListDirectory(Path(c.path), 0, "*.*", 0, &why));
    EXPECT_EQ(!IsEmptyItem(listing.get()), c.listed) << c.path;
    EXPECT_EQ(why.ok(), c.listed) << c.path;
    if (c.listed) continue;
    EXPECT_EQ(why.kind, Result::Kind::kFailed) << c.path;
    EXPECT_EQ(why.error, c.error) << c.path;
    EXPECT_EQ(why.path, c.path) << c.path;
    EXPECT_FALSE(why.abandoned) << c.path;
  }
}

}  // namespace
