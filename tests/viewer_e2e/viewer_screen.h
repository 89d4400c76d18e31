// Reading the File Lists Viewer off a real terminal: the text inside its frame, blocks of
// rows found wherever the layout put them, and the highlighted cursor row.
//
// The viewer fills the screen; its frame takes column 0 and the last column, and the lists
// begin at column 2. Inner() gives a row's text from column 2 on, without the frame and the
// trailing blanks, so expectations are the program's exact row texts. Rows are searched for
// rather than counted, so only the texts are fixed, not the lines they land on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"

namespace viewertest {

// The terminal size every viewer test runs in.
constexpr int kWidth = 80;
constexpr int kHeight = 25;

// The UTF-8 characters of a row, one per cell.
std::vector<std::string> Cells(const std::string& row);
// A row's text inside the viewer's frame (from column 2, frame line and trailing blanks cut).
std::string Inner(const std::string& row);
// The first row whose inner text is `text`, or -1.
int FindInner(const std::vector<std::string>& rows, const std::string& text);
// The first row whose text contains `text`, or -1.
int FindContaining(const std::vector<std::string>& rows, const std::string& text);
// The row where `block` stands as consecutive inner rows, or -1.
int FindBlock(const std::vector<std::string>& rows, const std::vector<std::string>& block);
// The inner rows from the row after `heading` to the end mark "  *** End of Data ***"
// (heading and end mark included); empty when the heading is not on screen.
std::vector<std::string> ListFrom(const std::vector<std::string>& rows, const std::string& heading);

// Waits until the block stands on screen; false on timeout.
bool WaitForBlock(const tevtest::TmuxSession& tev, const std::vector<std::string>& block,
                  int timeoutMs = 5000);
// A whole list: the block stands on screen and the row below it is empty or the end mark
// "  *** End of Data ***" (whether the end mark fits is the layout's choice), so no row is
// missing from the expectation. Returns the block's row or -1.
int FindList(const std::vector<std::string>& rows, const std::vector<std::string>& block);
bool WaitForList(const tevtest::TmuxSession& tev, const std::vector<std::string>& block,
                 int timeoutMs = 5000);
// The characters of row y shown in the focused cursor colours (white on blue), trailing blanks
// cut; empty when the row has none.
std::string Highlighted(const tevtest::TmuxSession& tev, int y);
// Every row with a focused cursor highlight, as (row, highlighted text).
std::vector<std::pair<int, std::string>> CursorRows(const tevtest::TmuxSession& tev);
// Waits until the first highlighted row's text is `text`.
bool WaitForCursor(const tevtest::TmuxSession& tev, const std::string& text, int timeoutMs = 5000);
// The highlighted text of the first cursor row, or "(no cursor row)".
std::string CursorText(const tevtest::TmuxSession& tev);

// Starts tev in the fixture: arguments after the program name, working directory relative to
// the fixture root, the drives it sees, and the user it runs as when the tests run as root
// (-1: root itself; see TmuxOptions::User).
std::unique_ptr<tevtest::TmuxSession> StartTev(
    const tevtest::TreeFixture& tree, const std::vector<std::string>& args, const std::string& cwd,
    const std::vector<std::pair<char, std::string>>& drives = {{'D', "d"}}, int user = -1);

// Screen dump for failure messages.
std::string Dump(const tevtest::TmuxSession& tev);

// Steps the file list's cursor down to the row whose text begins with `start`, one
// Arrow-Down at a time, checking each step; false if it never gets there.
bool MoveCursorTo(tevtest::TmuxSession& tev, const std::string& start, int maxSteps = 30);

// After a message or a window has closed: waits until the screen has been still for a while
// (a program about to end would change it as it gives the terminal back), then checks that
// the program still runs, the File Lists Viewer is on screen and nothing was written to
// standard output.
::testing::AssertionResult StillRunning(const tevtest::TmuxSession& tev);

// Leaves the viewer the normal way (Esc, then Enter on "Quitting program.") and waits for the
// program to end.
bool Quit(tevtest::TmuxSession& tev);

// Waits until no row contains `text`; false on timeout.
bool WaitGone(const tevtest::TmuxSession& tev, const std::string& text);
// A test's end: the viewer left the normal way if it still runs, and its exit status 0 (a
// run that left objects in use ends with a fatal error instead).
void ExpectCleanEnd(tevtest::TmuxSession* tev);

}  // namespace viewertest
