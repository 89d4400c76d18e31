// A file of /proc (its size says 0, its bytes are made when read) in the browser on a real
// terminal: its lines show, not the end mark of an empty file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

TEST(BrowserProc, AProcFileShowsItsLines) {
  tevtest::TreeFixture tree("proc");
  tree.Dir("d");  // drive D: of the session's drive table
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  std::unique_ptr<tevtest::TmuxSession> tev = StartTev(tree, {"/proc/self"}, "");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("C:\\PROC\\SELF *.*")) << Dump(*tev);
  tev->Type("STATUS");
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("STATUS ", 0) == 0;
  })) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("C:\\PROC\\SELF\\STATUS[TEXT]")) << Dump(*tev);
  // The first line is the program's name; the cursor stands on it.
  EXPECT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).rfind("Name:", 0) == 0;
  })) << Dump(*tev);
  std::vector<std::string> rows = tev->Screen();
  EXPECT_GE(FindContaining(rows, "State:"), 0) << Dump(*tev);
  EXPECT_LT(FindContaining(rows, "*** End of Data ***"), FindContaining(rows, "Name:")) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
