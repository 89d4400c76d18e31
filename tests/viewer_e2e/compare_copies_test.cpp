// Compare two copies on a real terminal: side by side from 160 columns (the older copy on
// the left whichever path holds it, markers between the halves, long lines cut, the widths
// of UTF-8 and tabs kept), unified below that with the older copy on diff's "---" side, the
// keys from change to change and the search in the side-by-side rows; copies that hold the
// same bytes, an empty copy, a copy that cannot be read, and members of two archives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/viewer_e2e/viewer_screen.h"

namespace viewertest {
namespace {

constexpr int kNobody = 65534;
// The halves of the rows at 160 columns: the list inside the frame (156 cells) holds two of
// them and the marker between blanks.
constexpr int kHalf = 76;

// The characters inside the frame of a row of a wide screen (one per character: the left
// halves of these tests are ASCII, so a cell's index is its column there), trailing blanks
// cut.
// The browser fills the screen's width, or stands one column in when its rows need less.
std::vector<std::string> InsideFrame(const std::string& row) {
  std::vector<std::string> cells = Cells(row);
  if (cells.size() < 4) return {};
  while (!cells.empty() && (cells.back() == " " || cells.back() == "│")) cells.pop_back();
  const std::size_t start = cells.size() > 1 && cells[1] == "│" ? 3 : 2;
  if (cells.size() <= start) return {};
  cells.erase(cells.begin(), cells.begin() + std::ptrdiff_t(start));
  return cells;
}

std::string Lines(int from, int to, const std::string& word = "line") {
  std::string text;
  for (int i = from; i <= to; ++i) text += word + " " + std::to_string(i) + "\n";
  return text;
}

// The older copy (in B) and the newer (in A): an edit, two added lines, a removed one, a long
// line, UTF-8, a tab.
const std::string kOlder = Lines(1, 4) + "edit me\n" + Lines(6, 20) + "gone soon\n" + Lines(22, 30) + "long " +
                           std::string(200, 'o') + "\n" + Lines(32, 40) + "plain\n" + Lines(42, 60);
const std::string kNewer = Lines(1, 4) + "edited\n" + Lines(6, 10) + "new one\nnew two\n" + Lines(11, 20) +
                           Lines(22, 30) + "long " + std::string(200, 'n') + "\n" + Lines(32, 40) +
                           "日本語\tcafé needle\n" + Lines(42, 60);

class CopiesCompared : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }
  void TearDown() override { ExpectCleanEnd(tev.get()); }

  void Start(int width, const std::vector<std::string>& args = {"A", "B"}, int user = -1) {
    tev = std::make_unique<tevtest::TmuxSession>(
        [&] {
          std::vector<std::string> argv = {TEV_BINARY_DIR "/tev"};
          argv.insert(argv.end(), args.begin(), args.end());
          return argv;
        }(),
        tree.Options(tevtest::TmuxOptions().Size(width, kHeight).Cwd(tree.Host("d")).User(user), {{'D', "d"}}));
    ASSERT_TRUE(tev->Started()) << tev->Error();
  }
  // Alt-W on the named row, until the heading shows.
  void Compare(const std::string& name, const std::string& heading) {
    tev->Keys({"Home"});
    ASSERT_TRUE(MoveCursorTo(*tev, name)) << Dump(*tev);
    tev->Keys({"M-w"});
    ASSERT_TRUE(tev->WaitFor(heading)) << Dump(*tev);
    ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  }
  // Waits until the cursor row holds the text.
  bool CursorOn(const std::string& text) {
    return tev->WaitUntil(
        [&](const std::vector<std::string>&) { return CursorText(*tev).find(text) != std::string::npos; });
  }
  void Leave() {
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "Differences:")) << Dump(*tev);
  }
  // The side-by-side row that shows `left` in its left half: its marker and its right half.
  ::testing::AssertionResult RowShows(const std::string& left, char marker, const std::string& right) {
    for (const std::string& row : tev->Screen()) {
      const std::vector<std::string> cells = InsideFrame(row);
      if (cells.size() < std::size_t(kHalf + 2)) continue;
      std::string l, r;
      for (int i = 0; i < kHalf; ++i) l += cells[std::size_t(i)];
      for (std::size_t i = kHalf + 3; i < cells.size(); ++i) r += cells[i];
      while (!l.empty() && l.back() == ' ') l.pop_back();
      if (l != left || (left.empty() && r != right)) continue;
      if (cells[kHalf] != " " || cells[kHalf + 1] != std::string(1, marker) || r != right) {
        return ::testing::AssertionFailure() << "row of \"" << left << "\": " << Inner(row);
      }
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no row shows \"" << left << "\" on the left" << Dump(*tev);
  }

  tevtest::TreeFixture tree{"comparecopies"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(CopiesCompared, SideBySideFrom160ColumnsWithTheOlderCopyOnTheLeftAndKeysFromChangeToChange) {
  tree.TextFile("d/A/NOTES.TXT", kNewer, "1999-05-05 05:05:06");
  tree.TextFile("d/B/NOTES.TXT", kOlder, "1995-01-01 00:00:00");
  Start(160);
  Compare("NOTES.TXT", "Differences: D:\\B\\NOTES.TXT and D:\\A\\NOTES.TXT");
  // Each path over its half.
  const std::vector<std::string> rows = tev->Screen();
  const int over = FindContaining(rows, "--- D:\\B\\NOTES.TXT ---");
  ASSERT_GE(over, 0) << Dump(*tev);
  const std::vector<std::string> heading = InsideFrame(rows[std::size_t(over)]);
  ASSERT_EQ(heading.size(), std::size_t(2 * kHalf + 3)) << Dump(*tev);
  std::string right;
  for (std::size_t i = kHalf + 3; i < heading.size(); ++i) right += heading[i];
  EXPECT_EQ(right.rfind("+++ D:\\A\\NOTES.TXT ---", 0), 0u) << right;
  EXPECT_TRUE(RowShows("line 1", ' ', "line 1"));
  // Alt-G from the top: each change's first row in turn, and how its rows show.
  struct Change {
    std::string left;
    char marker;
    std::string right;
  } changes[] = {
      {"edit me", '|', "edited"},
      {"", '>', "new one"},
      {"gone soon", '<', ""},
      // Lines wider than a half end in the cut mark in the half's last cell.
      {"long " + std::string(kHalf - 6, 'o') + "»", '|', "long " + std::string(kHalf - 6, 'n') + "»"},
      // Two cells for each wide character, the tab to column 8 of its half.
      {"plain", '|', "日本語  café needle"},
  };
  for (const Change& change : changes) {
    tev->Keys({"M-g"});
    const std::string start = change.left.empty() ? change.right : change.left;
    ASSERT_TRUE(CursorOn(start)) << start << Dump(*tev);
    EXPECT_TRUE(RowShows(change.left, change.marker, change.right));
  }
  tev->Keys({"M-g"});
  ASSERT_TRUE(tev->WaitFor("There is no change below this line.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "There is no change below this line.")) << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(CursorOn("long ")) << Dump(*tev);

  // The search finds what the right half shows.
  tev->Keys({"Home", "F7"});
  ASSERT_TRUE(tev->WaitFor("Text to search for")) << Dump(*tev);
  tev->Keys({"C-u"});
  tev->Type("needle");
  tev->Keys({"Enter"});
  ASSERT_TRUE(CursorOn("plain")) << Dump(*tev);
  Leave();
}

// Below 160 columns the unified form, the older copy first; Alt-G goes to its changes too.
// The form follows the terminal's width at each opening.
TEST_F(CopiesCompared, UnifiedBelow160ColumnsWithTheOlderCopyOnTheMinusSide) {
  tree.TextFile("d/A/NOTES.TXT", kNewer, "1999-05-05 05:05:06");
  tree.TextFile("d/B/NOTES.TXT", kOlder, "1995-01-01 00:00:00");
  Start(159);
  Compare("NOTES.TXT", "Differences: D:\\B\\NOTES.TXT and D:\\A\\NOTES.TXT");
  for (const char* line : {"--- D:\\B\\NOTES.TXT", "+++ D:\\A\\NOTES.TXT", "-edit me", "+edited"}) {
    EXPECT_NE(FindContaining(tev->Screen(), line), -1) << line << Dump(*tev);
  }
  EXPECT_EQ(FindContaining(tev->Screen(), "--- D:\\B\\NOTES.TXT ---"), -1) << Dump(*tev);
  tev->Keys({"M-g"});
  ASSERT_TRUE(CursorOn("-edit me")) << Dump(*tev);
  tev->Keys({"M-g"});
  ASSERT_TRUE(CursorOn("+new one")) << Dump(*tev);
  tev->Keys({"M-o"});
  ASSERT_TRUE(CursorOn("-edit me")) << Dump(*tev);
  // F10: the change keys after the File Viewer's other own commands, before the frame's.
  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitFor("<Alt-O> previOus change")) << Dump(*tev);
  {
    const std::vector<std::string> rows = tev->Screen();
    const int editor = FindContaining(rows, "<F4> Edit in your editor");
    const int next = FindContaining(rows, "<Alt-G> next chanGe");
    const int previous = FindContaining(rows, "<Alt-O> previOus change");
    const int abandon = FindContaining(rows, "<Esc> Abandon present function");
    EXPECT_TRUE(editor >= 0 && next == editor + 1 && previous == next + 1 && abandon == previous + 1) << Dump(*tev);
  }
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Compare two copies Menu")) << Dump(*tev);
  Leave();
  // One column more: the next opening is side by side.
  tev->Resize(160, kHeight);
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  Compare("NOTES.TXT", "--- D:\\B\\NOTES.TXT ---");
  Leave();
}

// The edges: the same bytes under other stamps, an empty copy, copies of one stamp (the
// first path's on the left), members of two archives, a copy that cannot be read.
TEST_F(CopiesCompared, SameBytesAnEmptyCopyEqualStampsArchiveMembersAndAnUnreadableCopy) {
  tree.TextFile("d/A/SAME.TXT", "one\ntwo\n", "1999-05-05 05:05:06");
  tree.TextFile("d/B/SAME.TXT", "one\ntwo\n", "1995-01-01 00:00:00");
  tree.TextFile("d/A/EMPTY.TXT", "", "1995-01-01 00:00:00");
  tree.TextFile("d/B/EMPTY.TXT", "now\nfilled\n", "1999-05-05 05:05:06");
  tree.TextFile("d/A/TIE.TXT", "alpha\n", "1997-01-01 00:00:00");
  tree.TextFile("d/B/TIE.TXT", "bravo\n", "1997-01-01 00:00:00");
  tree.Zip("d/A/PACK.ZIP", {{"M.TXT", "first\nsame\n", "1999-05-01 12:30:44"}}, "1999-05-05 05:05:06");
  tree.Zip("d/B/PACK.ZIP", {{"M.TXT", "other\nsame\n", "1994-05-01 12:30:44"}}, "1995-01-01 00:00:00");
  tree.TextFile("d/A/LOCKED.TXT", "mine\n", "1999-05-05 05:05:06");
  tree.TextFile("d/B/LOCKED.TXT", "yours\n", "1995-01-01 00:00:00");
  if (geteuid() == 0) tree.GiveTo(kNobody);
  ASSERT_EQ(chmod(tree.Host("d/A/LOCKED.TXT").c_str(), 0), 0);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  Start(160, {"A", "B"}, kNobody);

  Compare("SAME.TXT", "hold the same bytes.");
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "hold the same bytes.")) << Dump(*tev);

  Compare("EMPTY.TXT", "Differences: D:\\A\\EMPTY.TXT and D:\\B\\EMPTY.TXT");
  EXPECT_TRUE(RowShows("", '>', "now"));
  EXPECT_TRUE(RowShows("", '>', "filled"));
  Leave();

  Compare("TIE.TXT", "Differences: D:\\A\\TIE.TXT and D:\\B\\TIE.TXT");
  EXPECT_TRUE(RowShows("alpha", '|', "bravo"));
  Leave();

  Compare("LOCKED.TXT", "Failure in reading D:\\A\\LOCKED.TXT.");
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Failure in reading")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Differences:"), -1) << Dump(*tev);

  // In both archives at once; the older member on the left.
  tev->Keys({"Home"});
  ASSERT_TRUE(MoveCursorTo(*tev, "PACK.ZIP")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("M.TXT")) << Dump(*tev);
  Compare("M.TXT", "Differences: D:\\B\\PACK.ZIP\\M.TXT and D:\\A\\PACK.ZIP\\M.TXT");
  EXPECT_TRUE(RowShows("other", '|', "first"));
  EXPECT_TRUE(RowShows("same", ' ', "same"));
  Leave();
  ASSERT_EQ(chmod(tree.Host("d/A/LOCKED.TXT").c_str(), 0644), 0);
}

}  // namespace
}  // namespace viewertest
