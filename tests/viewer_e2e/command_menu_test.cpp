// The F10 menu of the File Lists Viewer and of the Path Picker, entry for entry and in order,
// with every submenu: which commands are offered on which row and with which paths, under
// which texts and in which group.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

using Entries = std::vector<std::string>;

// The entries of the menu box titled "<title> Menu", top to bottom; empty when it is not on
// screen.
Entries MenuEntries(const std::vector<std::string>& rows, const std::string& title) {
  const std::string heading = " " + title + " Menu ";
  for (std::size_t y = 0; y < rows.size(); ++y) {
    std::vector<std::string> cells = Cells(rows[y]);
    std::string text;
    std::vector<std::size_t> start;  // the cell each byte of `text` comes from
    for (std::size_t x = 0; x < cells.size(); ++x) {
      for (char c : cells[x]) {
        text += c;
        start.push_back(x);
      }
    }
    const std::size_t at = text.find("\u250C" + heading);  // the box's corner, then its title
    if (at == std::string::npos) continue;
    const std::size_t left = start[at];
    Entries entries;
    for (std::size_t below = y + 1; below < rows.size(); ++below) {
      std::vector<std::string> line = Cells(rows[below]);
      if (line.size() <= left || line[left] == "\u2514") break;  // the box's bottom line
      std::string entry;
      for (std::size_t x = left + 1; x < line.size() && line[x] != "\u2502"; ++x) entry += line[x];
      const std::size_t first = entry.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      entries.push_back(entry.substr(first, entry.find_last_not_of(' ') - first + 1));
    }
    return entries;
  }
  return {};
}

// What the menu of the main window shows around the viewer's own commands.
const Entries kListEntries = {"Line Cursor Movement...", "<Alt-M> toggle Multicolor lists"};
const Entries kFrameEntries = {"<Esc> Abandon present function", "<Backspace> Abandon present function",
                               "<F10> File Lists Viewer: Menu", "<F1> Help", "<Ctrl-Z> Suspend to the shell"};

Entries Join(std::initializer_list<Entries> parts) {
  Entries all;
  for (const Entries& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct MenuCase {
  const char* label;
  std::vector<std::string> paths;  // shown paths
  std::string row;                 // the row the menu is opened on (its start)
  Entries menu;                    // the viewer's own entries, between the list's and the frame's
  // Each submenu: its entry in the menu, then its entries.
  std::vector<std::pair<std::string, Entries>> submenus;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.label; }

const Entries kListsDisplayed = {"<Alt-F> Change File Mask", "<Alt-I> Include Path", "<Alt-S> Substitute Path",
                                 "<Alt-E> Exclude Path", "<Alt-H> Host names"};
const Entries kFileOperations = {"<Alt-D> Delete regular or directory files", "<Alt-C> Copy regular or directory files",
                                 "<Alt-N> reName a file"};

const MenuCase kCases[] = {
    {"TwoPathsOnAFileOfBoth",
     {"A", "B"},
     "SAME.DAT ",
     {"<Alt-A> About this program", "<Enter> View this", "<Alt-V> View with selectable method", "Lists Displayed...",
      "File Operations...", "Tags...", "<Alt-X> Exit to directory", "Differences..."},
     {{"Lists Displayed...", kListsDisplayed},
      {"File Operations...", kFileOperations},
      {"Tags...", {"<Alt-R> tag or untag this Row"}},
      {"Differences...",
       {"<Alt-O> Only differences", "<Ctrl-N> Next difference", "<Ctrl-P> Previous difference",
        "<Alt-L> List every difference below", "<Alt-T> subTree status: identical or different below",
        "<Alt-B> content identity: compare the Bytes of the copies", "<Alt-W> compare two copies: What differs"}}}},
    {"TwoPathsOnAnOlderFile",
     {"A", "B"},
     "README.TXT ",
     {"<Alt-A> About this program", "<Enter> View this", "<Alt-V> View with selectable method", "Lists Displayed...",
      "File Operations...", "Tags...", "<Alt-X> Exit to directory", "Differences..."},
     {{"Differences...",
       {"<Alt-O> Only differences", "<Ctrl-N> Next difference", "<Ctrl-P> Previous difference",
        "<Alt-L> List every difference below", "<Alt-T> subTree status: identical or different below",
        "<Alt-B> content identity: compare the Bytes of the copies", "<Alt-W> compare two copies: What differs",
        "<Alt-U> bring Up to date"}}}},
    {"TwoPathsOnParent",
     {"A", "B"},
     "{ Parent }",
     {"<Alt-A> About this program", "<Enter> View this", "Lists Displayed...", "File Operations...",
      "<Alt-X> Exit to directory", "Differences..."},
     {{"Differences...",
       {"<Alt-O> Only differences", "<Ctrl-N> Next difference", "<Ctrl-P> Previous difference",
        "<Alt-L> List every difference below", "<Alt-T> subTree status: identical or different below",
        "<Alt-B> content identity: compare the Bytes of every file", "<Alt-U> bring Up to date"}}}},
    {"OnePathOnADirectory",
     {"A"},
     "SUB ",
     {"<Alt-A> About this program", "<Enter> View this", "Lists Displayed...", "File Operations...", "Tags...",
      "<Alt-X> Exit to directory", "Differences..."},
     {{"Differences...", {"<Alt-O> Only differences", "<Ctrl-N> Next difference", "<Ctrl-P> Previous difference"}}}},
};

class CommandMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(CommandMenu, ListsTheCommandsThatApplyInTheirGroups) {
  const MenuCase& c = GetParam();
  tevtest::TreeFixture tree("menu");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  BuildTwoTrees(tree);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  auto tev = StartTev(tree, c.paths, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("FILE-NAME----")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, c.row)) << Dump(*tev);
  const Entries menu = Join({kListEntries, c.menu, kFrameEntries});
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
    return MenuEntries(rows, "File Lists Viewer") == menu;
  })) << Dump(*tev);
  for (const auto& [entry, expected] : c.submenus) {
    // The menu opens on its first entry: down to the group's, and into it.
    int position = 0;
    while (menu[std::size_t(position)] != entry) ++position;
    for (int i = 0; i < position; ++i) tev->Keys({"Down"});
    tev->Keys({"Enter"});
    const std::string title = "File Lists Viewer " + entry.substr(0, entry.size() - 3);
    EXPECT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
      return MenuEntries(rows, title) == expected;
    })) << entry << Dump(*tev);
    // Esc goes back to the menu, Esc again closes it; F10 opens it afresh on its first entry.
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, title + " Menu")) << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "File Lists Viewer Menu")) << Dump(*tev);
    tev->Keys({"F10"});
    ASSERT_TRUE(tev->WaitFor("File Lists Viewer Menu")) << Dump(*tev);
  }
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "File Lists Viewer Menu")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandMenu, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.label); });

// A dialog's menu lists its own commands for the control that has the keyboard; the Path
// Picker offers the commands that move and pick, none that change the lists or the files.
TEST(CommandMenuOfDialogs, ListsTheCommandsOfTheFocusedControlAndThePickersOwn) {
  tevtest::TreeFixture tree("menu");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  BuildTwoTrees(tree);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("FILE-NAME----")) << Dump(*tev);
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("Destination Path Templates")) << Dump(*tev);
  // The keyboard is in the source list: Enter there copies, Alt-P needs the destination field.
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
    const Entries entries = MenuEntries(rows, "Copy regular or directory files");
    return !entries.empty() && entries.front() == "<Enter> Copy specified file(s)";
  })) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Path Picker"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Copy regular or directory files Menu")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Destination Path Templates")) << Dump(*tev);

  tev->Keys({"M-i"});
  ASSERT_TRUE(tev->WaitFor("Path to Include")) << Dump(*tev);
  tev->Keys({"Enter"});  // the template into the field, which gets the keyboard
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
    const Entries entries = MenuEntries(rows, "Include Path");
    return entries.size() >= 2 && entries[0] == "<Enter> Accept new path" && entries[1] == "<Alt-P> Path Picker";
  })) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Include Path Menu")) << Dump(*tev);
  tev->Keys({"M-p"});
  ASSERT_TRUE(tev->WaitFor("{ Pick-Present-PATH }")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "{ Pick-Present-PATH }")) << Dump(*tev);
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
    const Entries entries = MenuEntries(rows, "Path Picker");
    return entries.size() > 4 && entries[2] == "<Alt-A> About this program" &&
           entries[3] == "<Enter> Pick present path" && entries[4] == "<Esc> Abandon present function";
  })) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Path Picker Menu")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "{ Pick-Present-PATH }")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Path to Include")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
