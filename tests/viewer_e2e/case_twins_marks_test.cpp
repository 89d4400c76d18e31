// Content identity and subtree status read each tree's own copy of a row, by that tree's
// alias of the row's host name: beside a case twin (Foo.c next to foo.c) the row's alias is
// another file's in one tree, or no file at all in the other.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const std::string kStamp = "2001-01-01 00:00:00";

TEST(CaseTwinsMarks, EachTreesCopyOfTheRowIsReadByItsOwnAlias) {
  tevtest::TreeFixture tree("casetwinmarks");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  // X holds foo.c and lib; Y holds Foo.c and Lib, which sort first and take FOO.C and LIB,
  // and foo.c and lib under other aliases. foo.c: one size and stamp, other bytes. lib: the
  // same below.
  tree.TextFile("d/X/foo.c", "one\n", kStamp);
  tree.TextFile("d/Y/Foo.c", "twin\n", kStamp);
  tree.TextFile("d/Y/foo.c", "uno\n", kStamp);
  tree.TextFile("d/X/lib/a.txt", "a\n", kStamp);
  tree.TextFile("d/Y/Lib/b.txt", "b\n", kStamp);
  tree.TextFile("d/Y/lib/a.txt", "a\n", kStamp);
  for (const char* dir : {"d/X/lib", "d/Y/Lib", "d/Y/lib"}) tree.Stamp(dir, kStamp);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  auto tev = StartTev(tree, {"X", "Y"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("FOO.C")) << Dump(*tev);

  tev->Keys({"M-b"});
  ASSERT_TRUE(tev->WaitFor("split: bytes differ")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Failure in"), -1) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "1- -------- 4 " + kStamp + " A--- split: bytes differ"), -1) << Dump(*tev);

  tev->Keys({"M-t"});
  ASSERT_TRUE(tev->WaitFor("identical below")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Failure in"), -1) << Dump(*tev);
  // lib (X's and Y's lib) is the same below; Lib is Y's alone.
  EXPECT_NE(FindContaining(tev->Screen(), "12 <+++DIR++> " + kStamp + " ---- identical below"), -1) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "-2 <+++DIR++> " + kStamp + " ---- different below: 12"), -1) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
