// Screen reading helpers of the viewer's end-to-end tests.
#include "viewer_screen.h"

#include <locale.h>

#include <chrono>
#include <cwchar>
#include <thread>

namespace viewertest {

namespace {

// Turns captured terminal rows into texts and colours that tests can compare. Most searches go
// through Inner(), which strips the frame, while the cursor helpers pick cells by their colour
// attribute. The waiting helpers repeat these readings on the live session until they hold or time
// runs out. MoveCursorTo() and Quit() also send keys, and wait for the screen to answer one key
// before sending the next. Nothing is kept between calls except one cached locale.
constexpr int kCursorAttribute = 0x1F;  // white on blue: the cursor row of a focused list
const char kFrameLine[] = "\u2502";     // the frame's vertical line, CP437 179
const char kEndMark[] = "  *** End of Data ***";

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Polls `done` every 20 ms until it holds or the time is up.
template <typename Done>
bool Poll(Done done, int timeoutMs) {
  // The deadline uses the steady clock, so a change of the system time cannot stretch or cut the
  // wait.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(tevtest::ScaledMilliseconds(timeoutMs));
  for (;;) {
    // Tested ahead of the deadline, so the condition is tried at least once even with a timeout of
    // zero.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < row.size();) {
    unsigned char c = static_cast<unsigned char>(row[i]);
    // The lead byte gives the length: the frame line starts with 0xE2, so its three bytes become
    // one entry. If the row ends inside a character, substr returns the shorter rest and the loop
    // ends.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    cells.push_back(row.substr(i, n));
    i += n;
  }
  return cells;
}

// The terminal cells a row's characters take: a wide character two (wcwidth in a UTF-8 locale).
int DisplayWidth(const std::vector<std::string>& cells) {
  // Created on the first call and kept for the whole run, so the width does not depend on the
  // locale the test was started in.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // uselocale changes the calling thread only; the previous locale has to be put back before
  // returning, or later conversions in this thread would use this one.
  locale_t previous = uselocale(utf8);
  int width = 0;
  for (const std::string& c : cells) {
    wchar_t w = 0;
    std::mbstate_t state{};
    const bool decoded = std::mbrtowc(&w, c.data(), c.size(), &state) == c.size();
    // Entries that do not decode, and characters wcwidth reports as -1, count as one cell.
    width += decoded && wcwidth(w) >= 0 ? wcwidth(w) : 1;
  }
  uselocale(previous);
  return width;
}

std::string Inner(const std::string& row) {
  std::vector<std::string> cells = Cells(row);
  // The last line character is taken for the frame only when the row fills all 80 cells; in a
  // shorter row it is kept as content. The width is measured rather than the entries counted,
  // because a row with one wide character fills 80 cells with 79 entries.
  if (!cells.empty() && cells.back() == kFrameLine && DisplayWidth(cells) == kWidth) cells.pop_back();
  std::string text;
  // Starting at 2 skips the left frame line and the column after it; a row with fewer entries
  // gives an empty text.
  for (size_t i = 2; i < cells.size(); ++i) text += cells[i];
  return TrimRight(text);
}

int FindInner(const std::vector<std::string>& rows, const std::string& text) {
  for (size_t y = 0; y < rows.size(); ++y)
    if (Inner(rows[y]) == text) return static_cast<int>(y);
  return -1;
}

int FindContaining(const std::vector<std::string>& rows, const std::string& text) {
  for (size_t y = 0; y < rows.size(); ++y)
    if (rows[y].find(text) != std::string::npos) return static_cast<int>(y);
  return -1;
}

int FindBlock(const std::vector<std::string>& rows, const std::vector<std::string>& block) {
  // An empty block would otherwise match at row 0.
  if (block.empty()) return -1;
  // Adding the block size on the left avoids an unsigned subtraction that would wrap when the
  // block is longer than the screen.
  for (size_t y = 0; y + block.size() <= rows.size(); ++y) {
    bool all = true;
    for (size_t i = 0; i < block.size() && all; ++i) all = Inner(rows[y + i]) == block[i];
    if (all) return static_cast<int>(y);
  }
  return -1;
}

int FindList(const std::vector<std::string>& rows, const std::vector<std::string>& block) {
  int y = FindBlock(rows, block);
  if (y < 0) return -1;
  size_t next = static_cast<size_t>(y) + block.size();
  // With 25 rows, a block ending on row 23 gives next = 24, the bottom line, so there is no list
  // row left to check.
  if (next + 1 >= rows.size()) return y;  // the list reaches the frame's bottom line
  std::string after = Inner(rows[next]);
  // Any other text below means the list goes on past the expected block. Only the first match of
  // the block is judged.
  return after.empty() || after == kEndMark ? y : -1;
}

bool WaitForList(const tevtest::TmuxSession& tev, const std::vector<std::string>& block,
                 int timeoutMs) {
  return tev.WaitUntil([&](const std::vector<std::string>& rows) { return FindList(rows, block) >= 0; },
                       timeoutMs);
}

std::vector<std::string> ListFrom(const std::vector<std::string>& rows, const std::string& heading) {
  std::vector<std::string> list;
  int y = FindInner(rows, heading);
  if (y < 0) return list;
  for (size_t i = static_cast<size_t>(y); i < rows.size(); ++i) {
    list.push_back(Inner(rows[i]));
    // Without an end mark on screen, the list runs on through the last row, the frame's bottom
    // line included.
    if (list.back() == kEndMark) break;
  }
  return list;
}

bool WaitForBlock(const tevtest::TmuxSession& tev, const std::vector<std::string>& block,
                  int timeoutMs) {
  return tev.WaitUntil([&](const std::vector<std::string>& rows) { return FindBlock(rows, block) >= 0; },
                       timeoutMs);
}

std::string Highlighted(const tevtest::TmuxSession& tev, int y) {
  std::vector<std::string> cells = Cells(tev.Row(y));
  std::vector<tevtest::CellColour> colours = tev.RowColours(y);
  std::string text;
  for (size_t x = 0; x < colours.size(); ++x) {
    if (tevtest::DosAttribute(colours[x]) != kCursorAttribute) continue;
    // Coloured cells past the end of the row's text count as blanks, which TrimRight then drops.
    text += x < cells.size() ? cells[x] : " ";
  }
  return TrimRight(text);
}

std::vector<std::pair<int, std::string>> CursorRows(const tevtest::TmuxSession& tev) {
  std::vector<std::pair<int, std::string>> rows;
  for (int y = 0; y < kHeight; ++y) {
    std::vector<tevtest::CellColour> colours = tev.RowColours(y);
    int lit = 0;
    for (const tevtest::CellColour& c : colours) lit += tevtest::DosAttribute(c) == kCursorAttribute;
    // A cursor row spans the list's width; a lone highlighted cell is something else.
    if (lit >= 8) rows.emplace_back(y, Highlighted(tev, y));
  }
  return rows;
}

std::string CursorText(const tevtest::TmuxSession& tev) {
  std::vector<std::pair<int, std::string>> rows = CursorRows(tev);
  // The placeholder lets callers compare and print the result without a separate case for a
  // missing cursor.
  return rows.empty() ? "(no cursor row)" : rows.front().second;
}

bool WaitForCursor(const tevtest::TmuxSession& tev, const std::string& text, int timeoutMs) {
  return Poll([&] { return CursorText(tev) == text; }, timeoutMs);
}

std::unique_ptr<tevtest::TmuxSession> StartTev(
    const tevtest::TreeFixture& tree, const std::vector<std::string>& args, const std::string& cwd,
    const std::vector<std::pair<char, std::string>>& drives, int user) {
  // The first entry is the program itself, taken from the build directory; the caller's arguments
  // follow it.
  std::vector<std::string> argv = {TEV_BINARY_DIR "/tev"};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<tevtest::TmuxSession>(
      argv, tree.Options(
                tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host(cwd)).User(user),
                drives));
}

std::string Dump(const tevtest::TmuxSession& tev) {
  std::string text = "\n---- screen ----\n" + tev.ScreenText() + "\n---- cursor rows ----\n";
  for (const auto& [y, row] : CursorRows(tev)) text += std::to_string(y) + ": " + row + "\n";
  if (tev.Exited())
    text += "---- exited " + std::to_string(tev.ExitStatus()) + ", stderr ----\n" + tev.Stderr();
  return text;
}

bool MoveCursorTo(tevtest::TmuxSession& tev, const std::string& start, int maxSteps) {
  // rfind with position 0 can match only at the start, so this is a prefix test.
  auto there = [&] { return CursorText(tev).rfind(start, 0) == 0; };
  // The first screen may still be coming; after that each step is looked at once it shows.
  if (Poll(there, 2000)) return true;
  for (int step = 0; step < maxSteps; ++step) {
    // Read before the key is sent; read afterwards, it might already hold the new row, and the
    // wait below would time out.
    std::string before = CursorText(tev);
    tev.Keys({"Down"});
    // Each step must show: wait for the highlight to move before the next key.
    if (!Poll([&] { return CursorText(tev) != before; }, 2000)) return false;
    if (there()) return true;
  }
  return false;
}

::testing::AssertionResult StillRunning(const tevtest::TmuxSession& tev) {
  // Long enough for an exit that follows the closing message at once to show.
  if (!tev.WaitStable(tevtest::ScaledMilliseconds(400), 10000))
    return ::testing::AssertionFailure() << "the screen never came to rest" << Dump(tev);
  // Checked ahead of the screen tests, so a program that has ended is reported as such and not as
  // a missing viewer.
  if (tev.Exited())
    return ::testing::AssertionFailure() << "the program ended" << Dump(tev);
  if (!tev.AlternateScreen())
    return ::testing::AssertionFailure() << "the program gave the screen back" << Dump(tev);
  if (FindContaining(tev.Screen(), "File Lists Viewer") < 0)
    return ::testing::AssertionFailure() << "the viewer is not on screen" << Dump(tev);
  if (const std::string out = tev.Stdout(); !out.empty())
    return ::testing::AssertionFailure() << "standard output: \"" << out << "\"" << Dump(tev);
  return ::testing::AssertionSuccess();
}

bool Quit(tevtest::TmuxSession& tev) {
  tev.Keys({"Escape"});
  // Enter must not be sent until the question is up, or it could reach the list instead.
  if (!tev.WaitFor("Quitting program.")) return false;
  tev.Keys({"Enter"});
  return tev.WaitForExit();
}

bool WaitGone(const tevtest::TmuxSession& tev, const std::string& text) {
  return tev.WaitUntil([&](const std::vector<std::string>& rows) { return FindContaining(rows, text) < 0; });
}

void ExpectCleanEnd(tevtest::TmuxSession* tev) {
  // The pointer is still null when a fixture's SetUp fails before starting the program, since
  // TearDown runs even then.
  if (tev == nullptr) return;
  if (!tev->Exited()) {
    // A failed quit is recorded without stopping, so the exit status is still checked.
    EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
  }
  EXPECT_EQ(tev->ExitStatus(), 0) << Dump(*tev);
}

}  // namespace viewertest
