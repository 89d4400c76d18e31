// The highlighted row is the row the next command acts on, after every command that shows
// the lists anew: read off the terminal's colours, one lit row; the delete dialog, whose mask
// comes filled with the name of the row under the list's cursor, names that row, and so does
// bring up to date's question (or its message where it does not apply).
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The text of the field below `label` inside a dialog: the cells under the label up to the
// dialog's next border.
std::string FieldBelow(const std::vector<std::string>& rows, const std::string& label) {
  const int y = FindContaining(rows, label);
  if (y < 0 || y + 1 >= int(rows.size())) return "";
  const std::vector<std::string> above = Cells(rows[std::size_t(y)]);
  const std::vector<std::string> below = Cells(rows[std::size_t(y) + 1]);
  std::size_t x = 0;
  while (x < above.size() && above[x] != label.substr(0, 1)) ++x;
  std::string text;
  for (; x < below.size() && below[x] != "\u2502"; ++x) text += below[x];
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The text inside the box titled `title`, a line for each of its rows, each line with a blank
// before and after it.
std::string BoxText(const std::vector<std::string>& rows, const std::string& title) {
  const int top = FindContaining(rows, "\u250c " + title);
  if (top < 0) return "";
  const std::vector<std::string> head = Cells(rows[std::size_t(top)]);
  std::size_t left = 0;
  while (left < head.size() && head[left] != "\u250c") ++left;
  std::string text;
  for (std::size_t y = std::size_t(top) + 1; y < rows.size(); ++y) {
    const std::vector<std::string> cells = Cells(rows[y]);
    if (left >= cells.size() || cells[left] == "\u2514") break;
    text += " ";
    for (std::size_t x = left + 1; x < cells.size() && cells[x] != "\u2502"; ++x) text += cells[x];
    text += " \n";
  }
  return text;
}

// One lit row (a file row may take several lines), and the next command takes that row.
void ExpectNextCommandTakesTheHighlightedRow(tevtest::TmuxSession& tev) {
  ASSERT_TRUE(StillRunning(tev)) << Dump(tev);
  const std::vector<std::pair<int, std::string>> lit = CursorRows(tev);
  ASSERT_FALSE(lit.empty()) << Dump(tev);
  for (std::size_t i = 1; i < lit.size(); ++i) {
    ASSERT_EQ(lit[i].first, lit[i - 1].first + 1) << "more than one row is highlighted" << Dump(tev);
  }
  const std::string row = lit.front().second;
  const std::string name = Upper(row.rfind("{ Parent }", 0) == 0 ? "*.*" : row.substr(0, row.find(' ')));
  tev.Keys({"M-d"});
  ASSERT_TRUE(tev.WaitFor("Mask of files to delete")) << Dump(tev);
  EXPECT_EQ(Upper(FieldBelow(tev.Screen(), "Mask of files to delete")), name) << Dump(tev);
  tev.Keys({"Escape"});
  ASSERT_TRUE(WaitGone(tev, "Mask of files to delete")) << Dump(tev);
  // Bring up to date's question names the row it would write, and where the command does not
  // apply its message names the row; Esc leaves either without a write.
  const std::string shown = row.rfind("{ Parent }", 0) == 0 ? "{ Parent }" : row.substr(0, row.find(' '));
  tev.Keys({"M-u"});
  ASSERT_TRUE(tev.WaitFor("Confirmation")) << Dump(tev);
  const std::string text = Upper(BoxText(tev.Screen(), "Confirmation"));
  const std::string want = Upper(shown);
  bool named = false;
  for (const std::string& before : {"\\", "/", " "}) {
    for (const std::string& after : {" ", ".", "\n"}) named = named || text.find(before + want + after) != std::string::npos;
  }
  EXPECT_TRUE(named) << "the question does not name the highlighted row " << shown << Dump(tev);
  tev.Keys({"Escape"});
  ASSERT_TRUE(WaitGone(tev, "Confirmation")) << Dump(tev);
}

struct Step {
  std::string waitFor;            // shown before the keys are sent ("" for none)
  std::vector<std::string> keys;  // key names
  std::string typed;              // then typed as text
};

struct Command {
  const char* name;
  std::string row;  // where the cursor is put first ("" to leave it on { Parent })
  std::vector<Step> steps;
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

const Command kCommands[] = {
    {"BringUpToDate", "CC.TXT", {{"", {"M-u"}, ""}, {"goes to:", {}, "y"}}},
    // The row leaves the list of differences: the next row is the one highlighted.
    {"BringUpToDateInDifferencesOnly",
     "CC.TXT",
     {{"", {"M-o"}, ""}, {"differences only", {"M-u"}, ""}, {"goes to:", {}, "y"}}},
    {"CopyIntoAShownPath",
     "BB.TXT",
     {{"", {"M-c"}, ""}, {"Destination Path Templates", {"BTab", "Down", "Enter", "Enter"}, ""},
      {"will be overwritten!", {}, "y"}}},
    {"CopyIntoANewPathReadAgain",
     "BB.TXT",
     {{"", {"M-c"}, ""}, {"Destination Path Templates", {"BTab", "BTab"}, "D:\\C"}, {"", {"Enter"}, ""},
      {"It must be created.", {"Enter"}, ""}, {" D:\\C ", {}, ""}}},
    {"Delete", "DD.TXT", {{"", {"M-d"}, ""}, {"Path from which to delete", {"Down", "Enter"}, ""}}},
    {"Rename", "EE.TXT", {{"", {"M-n"}, ""}, {"reName a file", {"Tab"}, "ff.txt"}, {"", {"Enter"}, ""}}},
    {"SubtreeStatus", "SUB", {{"", {"M-t"}, ""}, {" below", {}, ""}}},
    {"ContentIdentity", "AA.TXT", {{"", {"M-b"}, ""}}},
    {"DifferencesOnly", "CC.TXT", {{"", {"M-o"}, ""}, {"differences only", {}, ""}}},
    {"SwitchingViews", "CC.TXT", {{"", {"M-h"}, ""}, {"cc.txt", {}, ""}}},
};

class HighlightAfter : public ::testing::TestWithParam<Command> {};

TEST_P(HighlightAfter, TheNextCommandTakesTheHighlightedRow) {
  const Command& c = GetParam();
  tevtest::TreeFixture tree("highlight");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  // Every file is newer in A than in B, so bring up to date has work on every row.
  for (const char* name : {"aa", "bb", "cc", "dd", "ee"}) {
    tree.TextFile(std::string("d/A/") + name + ".txt", std::string("new ") + name + "\n", "1999-01-01 00:00:00");
    tree.TextFile(std::string("d/B/") + name + ".txt", "old\n", "1995-01-01 00:00:00");
  }
  tree.TextFile("d/A/sub/s.txt", "one\n", "1995-01-01 00:00:00");
  tree.TextFile("d/B/sub/s.txt", "two\n", "1995-01-01 00:00:00");
  tree.Stamp("d/A/sub", "1995-02-03 04:05:06");
  tree.Stamp("d/B/sub", "1995-02-03 04:05:06");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("SUB --------- 12")) << Dump(*tev);
  if (!c.row.empty()) ASSERT_TRUE(MoveCursorTo(*tev, c.row)) << Dump(*tev);
  for (const Step& step : c.steps) {
    if (!step.waitFor.empty()) ASSERT_TRUE(tev->WaitFor(step.waitFor)) << step.waitFor << Dump(*tev);
    if (!step.keys.empty()) tev->Keys(step.keys);
    if (!step.typed.empty()) tev->Type(step.typed);
  }
  ASSERT_TRUE(WaitGone(*tev, "Confirmation")) << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(ExpectNextCommandTakesTheHighlightedRow(*tev));
  // Once more after a second command on the row now highlighted.
  tev->Keys({"Down"});
  ASSERT_NO_FATAL_FAILURE(ExpectNextCommandTakesTheHighlightedRow(*tev));
  ExpectCleanEnd(tev.get());
}

INSTANTIATE_TEST_SUITE_P(Highlight, HighlightAfter, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace viewertest
