// The File Lists Viewer's command table: the menu order it gives (a group's rows together at
// the place of its first row, wherever a row was added), and the rules every row must keep so
// that adding one cannot leave a command that is never offered or a message never said.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "viewer/viewer_commands.h"

namespace {

const CommandGroup kFirst{"First"};
const CommandGroup kSecond{"Second"};

int Stay(ListsViewer&, NameEntry*, const char*) { return 0; }

std::vector<std::string> Labels(const std::vector<const ViewerCommand*>& rows) {
  std::vector<std::string> labels;
  for (const ViewerCommand* row : rows) labels.push_back(row->label);
  return labels;
}

TEST(ViewerCommandTable, MenuOrderGathersEachGroupAtItsFirstRow) {
  struct Case {
    const char* name;
    std::vector<ViewerCommand> table;
    std::vector<std::string> menu;
  };
  const Case cases[] = {
      {"no groups: table order",
       {{.key = 1, .label = "a", .run = Stay}, {.key = 2, .label = "b", .run = Stay}},
       {"a", "b"}},
      {"groups already together",
       {{.key = 1, .label = "a", .run = Stay},
        {.key = 2, .label = "b", .group = &kFirst, .run = Stay},
        {.key = 3, .label = "c", .group = &kFirst, .run = Stay},
        {.key = 4, .label = "d", .run = Stay}},
       {"a", "b", "c", "d"}},
      {"a row added at the end joins its group",
       {{.key = 1, .label = "a", .group = &kFirst, .run = Stay},
        {.key = 2, .label = "b", .run = Stay},
        {.key = 3, .label = "c", .group = &kSecond, .run = Stay},
        {.key = 4, .label = "d", .run = Stay},
        {.key = 5, .label = "e", .group = &kFirst, .run = Stay},
        {.key = 6, .label = "f", .group = &kSecond, .run = Stay}},
       {"a", "e", "b", "c", "f", "d"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Labels(InMenuOrder(c.table)), c.menu) << c.name;
  }
}

TEST(ViewerCommandTable, EveryRowCanBeOfferedAndSaysWhatItNeedsOnlyWhereItDoesNotApply) {
  std::set<uint16_t> unconditional;
  for (const ViewerCommand& row : ViewerCommands()) {
    const std::string name = row.label != nullptr ? row.label : "key " + std::to_string(row.key);
    EXPECT_NE(row.key, 0) << name;
    EXPECT_NE(row.run, nullptr) << name;
    // One menu text: fixed, or following the state.
    EXPECT_NE(row.label == nullptr, row.labelNow == nullptr) << name;
    // A message for where the command does not apply needs a test of where it applies.
    if (row.needs != nullptr) {
      EXPECT_NE(row.applies, nullptr) << name;
    }
    // A second row of a key that always applies could never run (the first takes the key).
    if (row.applies == nullptr) {
      EXPECT_TRUE(unconditional.insert(row.key).second) << name << ": a row before it always takes its key";
    }
  }
}

}  // namespace
