// The File Viewer's search, go-to and editor on a real terminal: F7 and Ctrl-N find the
// matches in turn, mark the match in its row and say when they wrap; F8 goes back; the last
// search works in the next file; Esc stops a long search where the browser stood; Ctrl-G
// goes to a line, an offset, a percentage and refuses other input; F4 runs $EDITOR and the
// browser shows what it wrote.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

std::string Numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Waits until the cursor row is the row that shows the text (the match's mark takes part of
// the cursor's colours, so the row is found by its text, the cursor by its colours).
bool WaitForCursorOn(const tevtest::TmuxSession& tev, const std::string& text) {
  return tev.WaitUntil([&](const std::vector<std::string>& rows) {
    const auto cursor = CursorRows(tev);
    return !cursor.empty() && cursor.front().first == FindContaining(rows, text);
  });
}

class BrowserSearch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      tev->Keys({"Escape"});
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    }
  }
  void Start(const std::vector<std::string>& env = {}) {
    tevtest::TmuxOptions options = tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d"));
    for (const std::string& e : env) options.Env(e);
    tev = std::make_unique<tevtest::TmuxSession>(std::vector<std::string>{TEV_BINARY_DIR "/tev", "A"},
                                                 tree.Options(options, {{'D', "d"}}));
    ASSERT_TRUE(tev->Started()) << tev->Error();
  }
  void Open(const std::string& name, const std::string& firstLine) {
    ASSERT_TRUE(MoveCursorTo(*tev, name)) << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor(firstLine)) << Dump(*tev);
    ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  }
  // Types the text into the search dialog (the options field left as it is) and runs it.
  void SearchFor(const std::string& key, const std::string& text) {
    tev->Keys({key});
    ASSERT_TRUE(tev->WaitFor("Text to search for")) << Dump(*tev);
    tev->Keys({"C-u"});
    tev->Type(text);
    tev->Keys({"Enter"});
  }
  void GoTo(const std::string& place) {
    tev->Keys({"C-g"});
    ASSERT_TRUE(tev->WaitFor("percentage (50%)")) << Dump(*tev);
    tev->Type(place);
    tev->Keys({"Enter"});
  }

  tevtest::TreeFixture tree{"search"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(BrowserSearch, FindsInTurnMarksWrapsAndKeepsTheSearchForTheNextFile) {
  std::string text = Numbered(1, 100) + "a needle here\n" + Numbered(102, 200) + "second needle\n" + Numbered(202, 300);
  tree.TextFile("d/A/HAY.TXT", text, "1994-05-01 12:30:44");
  tree.TextFile("d/A/OTHER.TXT", "nothing\nnothing\nthe needle again\n", "1994-05-01 12:30:44");
  Start();
  Open("HAY.TXT ", "line 1");

  SearchFor("F7", "needle");
  ASSERT_TRUE(WaitForCursorOn(*tev, "a needle here")) << Dump(*tev);
  // The matched characters are drawn apart from the rest of the cursor row.
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  const std::vector<std::string> rows = tev->Screen();
  const int y = FindContaining(rows, "a needle here");
  ASSERT_GE(y, 0);
  const std::vector<std::string> cells = Cells(rows[std::size_t(y)]);
  int column = -1;
  for (std::size_t x = 0; x + 6 <= cells.size(); ++x) {
    if (cells[x] == "n" && cells[x + 1] == "e" && cells[x + 5] == "e") {
      column = int(x);
      break;
    }
  }
  ASSERT_GE(column, 0) << Dump(*tev);
  const std::vector<tevtest::CellColour> colours = tev->RowColours(y);
  EXPECT_NE(colours[std::size_t(column)], colours[std::size_t(column - 2)]) << "the match is not marked";
  EXPECT_EQ(colours[std::size_t(column)], colours[std::size_t(column + 5)]);
  EXPECT_EQ(colours[std::size_t(column - 2)], colours[std::size_t(column + 7)]);

  tev->Keys({"C-n"});
  ASSERT_TRUE(WaitForCursorOn(*tev, "second needle")) << Dump(*tev);
  tev->Keys({"C-n"});
  ASSERT_TRUE(tev->WaitFor("reached the end of the file and went on from its start")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForCursorOn(*tev, "a needle here")) << Dump(*tev);
  tev->Keys({"C-p"});
  ASSERT_TRUE(tev->WaitFor("reached the start of the file and went on from its end")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForCursorOn(*tev, "second needle")) << Dump(*tev);
  SearchFor("F8", "needle");
  ASSERT_TRUE(WaitForCursorOn(*tev, "a needle here")) << Dump(*tev);

  // No match: said, and the cursor stays.
  SearchFor("F7", "haystack");
  ASSERT_TRUE(tev->WaitFor("\"haystack\" is not in this file.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForCursorOn(*tev, "a needle here")) << Dump(*tev);

  // A new search finds a match on the cursor's own line first; the last search stays for
  // the next file.
  SearchFor("F7", "needle");
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  ASSERT_TRUE(WaitForCursorOn(*tev, "a needle here")) << Dump(*tev);
  tev->Keys({"C-n"});
  ASSERT_TRUE(WaitForCursorOn(*tev, "second needle")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "second needle")) << Dump(*tev);
  Open("OTHER.TXT ", "nothing");
  tev->Keys({"C-n"});
  ASSERT_TRUE(WaitForCursorOn(*tev, "the needle again")) << Dump(*tev);
}

TEST_F(BrowserSearch, RegularExpressionIgnoringCase) {
  tree.TextFile("d/A/CODES.TXT", "alpha\nBeta 123\ngamma 45\n", "1994-05-01 12:30:44");
  Start();
  Open("CODES.TXT ", "alpha");
  tev->Keys({"F7"});
  ASSERT_TRUE(tev->WaitFor("Text to search for")) << Dump(*tev);
  tev->Type("^beta [0-9]+$");
  tev->Keys({"Tab"});
  tev->Type("ir");
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForCursorOn(*tev, "Beta 123")) << Dump(*tev);
}

TEST_F(BrowserSearch, EscStopsALongSearchWhereTheBrowserStood) {
  // 32 GB, mostly holes, with a line feed every 4 MB: it opens at once, but a search for a
  // text it lacks reads for seconds.
  tree.TextFile("d/A/HUGE.TXT", "first line\n", "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  {
    const int fd = open(tree.Host("d/A/HUGE.TXT").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const long long size = 32LL << 30, step = 4LL << 20;
    for (long long at = step; at < size; at += step) ASSERT_EQ(pwrite(fd, "\n", 1, at), 1);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }
  Start();
  Open("HUGE.TXT ", "first line");
  SearchFor("F7", "needle");
  ASSERT_TRUE(tev->WaitFor("Searching.")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Searching.")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "is not in this file"), -1) << Dump(*tev);
  EXPECT_EQ(CursorText(*tev).substr(0, 10), "first line") << Dump(*tev);
  // The browser goes on as before.
  tev->Keys({"Down"});
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "File Viewer"), 0) << Dump(*tev);
}

TEST_F(BrowserSearch, GoToALineAnOffsetAPercentage) {
  tree.TextFile("d/A/LINES.TXT", Numbered(1, 1000), "1994-05-01 12:30:44");
  Start();
  Open("LINES.TXT ", "line 1");
  struct Case {
    std::string place;
    std::string line;
  } cases[] = {
      {"750", "line 750"},
      {"0x10", "line 3"},    // bytes 14-20 hold "line 3\n"
      {"20b", "line 3"},
      {"100%", "line 1000"},
      {"1", "line 1"},
      {"5000", "line 1000"},  // past the last line: the last line
  };
  for (const Case& c : cases) {
    GoTo(c.place);
    ASSERT_TRUE(WaitForCursor(*tev, c.line)) << c.place << Dump(*tev);
  }
  GoTo("50%");
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    const std::string line = CursorText(*tev);
    return line.rfind("line 5", 0) == 0 && line.size() >= 8;
  })) << Dump(*tev);
  GoTo("half");
  ASSERT_TRUE(tev->WaitFor("\"half\" is no place in the file")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "is no place")) << Dump(*tev);
}

TEST_F(BrowserSearch, EditorRunsOnTheFileAndItsLinesAreReadAgain) {
  tree.TextFile("d/A/NOTES.TXT", "first\n" + Numbered(2, 40), "1994-05-01 12:30:44");
  const std::string script = tree.Host("editor.sh");
  std::ofstream(script) << "#!/bin/sh\n[ $# -eq 2 ] && [ \"$1\" = \"--flag\" ] && echo \"written by the editor\" >> \"$2\"\n";
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  // $EDITOR is split at blanks: the script gets --flag and the file's host path.
  Start({"EDITOR=" + script + " --flag"});
  Open("NOTES.TXT ", "first");
  tev->Keys({"F4"});
  ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  std::ifstream in(tree.Host("d/A/NOTES.TXT"));
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "first\n" + Numbered(2, 40) + "written by the editor\n");
  // Back in the browser, the file's new last line is there.
  tev->Keys({"End"});
  ASSERT_TRUE(WaitForCursor(*tev, "written by the editor")) << Dump(*tev);
}

TEST_F(BrowserSearch, AnEditedArchiveMemberIsShownAndTheArchiveIsLeftAsItWas) {
  tree.Zip("d/A/NOTES.ZIP", {{"INSIDE.TXT", "member first\n" + Numbered(2, 40), "1994-05-01 12:30:44"}},
           "1994-07-01 00:00:00");
  const std::string before = [&] {
    std::ifstream in(tree.Host("d/A/NOTES.ZIP"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  const std::string script = tree.Host("editor.sh");
  std::ofstream(script) << "#!/bin/sh\necho \"written by the editor\" >> \"$1\"\n";
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  Start({"EDITOR=" + script});
  ASSERT_TRUE(MoveCursorTo(*tev, "NOTES.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  Open("INSIDE.TXT ", "member first");
  tev->Keys({"F4"});
  ASSERT_TRUE(tev->WaitFor("not written back into it")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "not written back into it")) << Dump(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(WaitForCursor(*tev, "written by the editor")) << Dump(*tev);
  std::ifstream in(tree.Host("d/A/NOTES.ZIP"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), before);
}

TEST_F(BrowserSearch, AnEditorThatIsMissingIsReported) {
  tree.TextFile("d/A/NOTES.TXT", "first\n", "1994-05-01 12:30:44");
  Start({"EDITOR=no-such-editor-here"});
  Open("NOTES.TXT ", "first");
  tev->Keys({"F4"});
  ASSERT_TRUE(tev->WaitFor("Could not start no-such-editor-here")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Could not start")) << Dump(*tev);
  EXPECT_EQ(CursorText(*tev).substr(0, 5), "first") << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
