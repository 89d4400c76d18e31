// Keys that are commands of the File Lists Viewer but do not apply on the row (or with the
// paths) shown say what the command needs and why not here, naming the row; "UNKNOWN COMMAND
// KEY" stays for keys that are no command.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

const std::string kUnknownKey = "UNKNOWN COMMAND KEY";

struct Unavailable {
  const char* label;
  std::vector<std::string> paths;  // shown paths
  std::string row;                 // the row the key is pressed on (its start)
  std::string key;
  std::vector<std::string> says;   // lines of the message
};

void PrintTo(const Unavailable& u, std::ostream* os) { *os << u.label; }

const Unavailable kCases[] = {
    {"CompareOnAOneCopyFile", {"A", "B"}, "ONLY.TXT", "M-w",
     {"Compare two copies needs a row held by two or more paths.", "ONLY.TXT is held by one path only."}},
    {"CompareOnADirectory", {"A", "B"}, "SUB", "M-w",
     {"Compare two copies needs a row held by two or more paths.", "SUB is a directory."}},
    {"BringUpToDateOnADirectoryWithOnePath", {"A"}, "SUB", "M-u",
     {"Bring up to date needs a file that a shown path", "lacks or holds in an older version,",
      "or a directory or { Parent } with two or more shown paths.", "SUB is a directory."}},
    {"BringUpToDateOnParentWithOnePath", {"A"}, "{ Parent }", "M-u",
     {"Bring up to date needs a file that a shown path", "{ Parent } is the way up, not a file."}},
    {"BringUpToDateOnAFileUpToDate", {"A", "B"}, "SAME.TXT", "M-u",
     {"Bring up to date needs a file that a shown path", "Every shown path on disk holds the newest version of SAME.TXT."}},
    {"ContentIdentityOnAOneCopyRow", {"A", "B"}, "ONLY.TXT", "M-b",
     {"Content identity needs a file row held by two or more paths,", "or { Parent } for every file of the level.",
      "ONLY.TXT is held by one path only."}},
    {"ContentIdentityWithOnePath", {"A"}, "SAME.TXT", "M-b", {"Content identity needs two or more shown paths."}},
    {"SubtreeStatusWithOnePath", {"A"}, "SUB", "M-t", {"Subtree status needs two or more shown paths."}},
    {"ViewWithSelectableMethodOnADirectory", {"A", "B"}, "SUB", "M-v",
     {"View with selectable method needs a file row.", "SUB is a directory."}},
};

class UnavailableKey : public ::testing::TestWithParam<Unavailable> {};

TEST_P(UnavailableKey, SaysWhatTheCommandNeeds) {
  const Unavailable& c = GetParam();
  tevtest::TreeFixture tree("unavailable");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/ONLY.TXT", "a\n", "1995-01-01 00:00:00");
  for (const std::string side : {"d/A", "d/B"}) {
    tree.TextFile(side + "/SAME.TXT", "same\n", "1996-01-01 00:00:00");
    tree.TextFile(side + "/SUB/IN.TXT", "in\n", "1996-01-01 00:00:00");
    tree.Stamp(side + "/SUB", "1996-01-01 00:00:00");
  }
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  auto tev = StartTev(tree, c.paths, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("SUB ---")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, c.row)) << Dump(*tev);
  tev->Keys({c.key});
  for (const std::string& line : c.says) ASSERT_TRUE(tev->WaitFor(line)) << line << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), kUnknownKey), -1) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, c.says.front())) << Dump(*tev);
  ASSERT_TRUE(StillRunning(*tev)) << Dump(*tev);
  // A key that is no command still gets the program's own message.
  tev->Keys({"M-k"});
  ASSERT_TRUE(tev->WaitFor(kUnknownKey)) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, kUnknownKey)) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

INSTANTIATE_TEST_SUITE_P(Keys, UnavailableKey, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Unavailable>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace viewertest
