// The file browser on the in-memory console: huge lines shown in pieces from their start to
// their end without long work, and long work (the end of a whole line of megabytes) with its
// status box and the Esc that abandons it: an abandoned key leaves the list as it was, and
// nothing half found is remembered.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "names/path_name.h"
#include "viewer/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/line_span.h"
#include "files/open_file.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "panes/blank_pane.h"
#include "panes/job.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "panes/screen.h"
#include "platform/console/keys.h"
#include "platform/console/memory_console.h"
#include "platform/dos/dos.h"
#include "panes/key_codes.h"
#include "boxes/status_box.h"
#include "viewer/file_browser.h"

namespace {

class Browser : public ::testing::Test {
 protected:
  Browser() : console(80, 25) { previous = console::Install(&console); }
  ~Browser() override {
    EXPECT_EQ(TheScreen().root, nullptr) << "a pane outlived the test";
    console::Install(previous);
  }
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    root = std::string(base && *base ? base : "/tmp") + "/tevbrowse-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    ASSERT_EQ(dos::InitFromTable("D=" + root), 0);
    // What the browser opens over (the lists viewer, in the program).
    background = new BlankPane(nullptr);
    FillParent(background);
    ShowPane(background);
  }
  void TearDown() override {
    DestroyPane(background);
    SetLongWorkDelay(500);
    while (PollKey() != 0) {
    }
    while (TheLRUHeap().MDropI() != 0) {
    }
    dos::InitFromTable("");
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }

  void MakeFile(const std::string& name, const std::string& content) {
    std::ofstream(root + "/" + name, std::ios::binary) << content;
  }
  // The browser on D:\name, fitted and shown (null when the opening was abandoned).
  FileBrowser* Open(const std::string& name) {
    Ref<OpenFile> file(OpenLocalPath(("D:\\" + name).c_str()));
    if (!file) return nullptr;
    return OpenFileBrowser(std::move(file), ("D:\\" + name).c_str(), "File Viewer");
  }
  static int Press(Pane* pane, uint16_t key) {
    Ref<Job> job(KeystrokeJob(key));
    int result = DispatchJob(pane, job);
    job = nullptr;
    return result;
  }
  std::vector<std::string> ScreenRows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < console.Height(); ++y) rows.push_back(console.RowText(y));
    return rows;
  }
  static std::string CurrentLine(FileBrowser* browser) {
    char buffer[64];
    ReadLine(static_cast<LineCursor*>(browser->cursor), buffer, sizeof buffer);  // cut at 63
    return browser->cursor->Current() == nullptr ? "<none>" : std::string(buffer);
  }
  // The texts of the status notices shown so far.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const auto& e : log.entries)
      if (e.question == -1) texts.push_back(e.text);
    return texts;
  }
  bool AnyNoticeSays(const std::string& what) const {
    for (const std::string& t : Notices())
      if (t.find(what) != std::string::npos) return true;
    return false;
  }

  bool ScreenHas(const std::string& text) const {
    for (const std::string& row : ScreenRows())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  console::MemoryConsole console;
  console::Console* previous;
  std::string root;
  Pane* background = nullptr;
  MessageLog log;
};

// "word0 word1 ... " up to at least n bytes, no line feed.
std::string Words(std::size_t n) {
  std::string line;
  for (int i = 0; line.size() < n; ++i) line += "word" + std::to_string(i % 10) + " ";
  return line;
}

// A line of megabytes is shown in pieces: the file opens on its first screen and End shows
// the last rows of its last line, neither reading the line through (no long work, even
// with no delay before its box), and nothing is cut with the overflow mark.
TEST_F(Browser, AHugeLineShowsItsStartAndEndShowsItsEnd) {
  std::string shortLines;
  for (int i = 0; i < 30; ++i) shortLines += "line " + std::to_string(10 + i) + "\n";
  const struct {
    const char* name;
    std::string content;
    std::string first;
  } cases[] = {
      {"one line", Words(4u << 20) + "LAST-WORDS", "word0 word1 word2"},
      {"a huge last line", shortLines + Words(3u << 20) + "LAST-WORDS", "line 10"},
  };
  for (const auto& c : cases) {
    MakeFile("ONE.TXT", c.content);
    while (TheLRUHeap().MDropI() != 0) {
    }
    SetLongWorkDelay(0);  // any long work would show its box at once
    FileBrowser* browser = Open("ONE.TXT");
    ASSERT_NE(browser, nullptr) << c.name;
    EXPECT_TRUE(ScreenHas(c.first)) << c.name;
    Press(browser, keys::kEnd);
    const int64_t size = int64_t(c.content.size());
    const int64_t piece = browser->PieceLength();
    EXPECT_EQ(browser->cursor->Position(), (size - 1) / piece * piece) << c.name;
    EXPECT_TRUE(ScreenHas("LAST-WORDS")) << c.name;
    EXPECT_FALSE(ScreenHas("!!! TEXT WILL NOT FIT !!!")) << c.name;
    EXPECT_TRUE(Notices().empty()) << c.name << testing::PrintToString(Notices());
    DestroyPane(browser);
    SetLongWorkDelay(500);
  }
}

// In the UTF-8 form a cut between two pieces of a long line that falls inside a character
// shows the character whole (with the piece that holds its first byte), not as the escapes
// of its two halves.
TEST_F(Browser, APieceCutInsideACharacterShowsItWhole) {
  std::string line = "x";
  for (int i = 0; i < 3000; ++i) line += "\xC3\xA9";  // é: one byte off, so the cuts fall inside
  MakeFile("U.TXT", line + "\n");
  FileBrowser* browser = Open("U.TXT");
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(browser->PieceLength() % 2, 0);
  int shown = 0;
  for (int i = 0; i < 3; ++i) {
    for (const std::string& row : ScreenRows()) {
      EXPECT_EQ(row.find("\\x"), std::string::npos) << row;
      for (std::size_t at = row.find("\xC3\xA9"); at != std::string::npos; at = row.find("\xC3\xA9", at + 2)) ++shown;
    }
    Press(browser, keys::kPgDn);
  }
  EXPECT_GT(shown, 0);
  DestroyPane(browser);
}

// Esc while End looks for a line of megabytes, stepping onto it (within two screens) or
// jumping to the end and looking back for its start: the cursor and the screen are as before
// the key, a key typed meanwhile is kept, and End again goes to the last line.
TEST_F(Browser, AnAbandonedEndPutsTheListBack) {
  const struct {
    const char* name;
    int shortLines;
    std::string tail;
    std::string notice;
    std::string last;
  } cases[] = {
      {"stepping", 30, Words(3u << 20) + "\nlast\n", "Looking for the end of the line.", "last\n"},
      {"jumping", 60, "\n" + Words(3u << 20), "Looking for the start of the line.", "word0 word1 word2 "},
  };
  for (const auto& c : cases) {
    std::string content;
    for (int i = 0; i < c.shortLines; ++i) content += "line " + std::to_string(10 + i) + "\n";
    MakeFile("MIXED.TXT", content + c.tail);
    while (TheLRUHeap().MDropI() != 0) {
    }
    FileBrowser* browser = Open("MIXED.TXT");
    ASSERT_NE(browser, nullptr) << c.name;
    // Whole lines, however long, so that End has long work to abandon (the pieces the
    // browser cuts long lines into never need it).
    browser->Lines()->CutLongLines(0);
    const std::vector<std::string> before = ScreenRows();
    EXPECT_EQ(CurrentLine(browser), "line 10\n") << c.name;

    SetLongWorkDelay(0);
    console.PushKeys({console::kKeyDown, console::kKeyEsc});
    EXPECT_EQ(Press(browser, keys::kEnd), 0) << c.name;
    EXPECT_EQ(CurrentLine(browser), "line 10\n") << c.name;
    EXPECT_EQ(ScreenRows(), before) << c.name;
    EXPECT_TRUE(AnyNoticeSays(c.notice)) << c.name << testing::PrintToString(Notices());
    EXPECT_EQ(log.openNotices, 0) << c.name;
    EXPECT_EQ(PollKey(), console::kKeyDown) << c.name;  // typed during the work: kept
    EXPECT_EQ(PollKey(), 0) << c.name;

    SetLongWorkDelay(500);
    Press(browser, keys::kEnd);
    EXPECT_EQ(CurrentLine(browser).substr(0, c.last.size()), c.last) << c.name;
    DestroyPane(browser);
  }
}

// Esc while Alt-J reads megabytes of dropped bytes: the filter stays as it was, and so does
// the screen.
TEST_F(Browser, AnAbandonedAltJKeepsTheFilter) {
  MakeFile("ZERO.TXT", std::string(3u << 20, '\0') + "shown\nnext\n");
  FileBrowser* browser = Open("ZERO.TXT");
  ASSERT_NE(browser, nullptr);
  // One row for the whole line (as a piece of a very large window would be).
  browser->Lines()->CutLongLines(0);
  ShowPane(browser);
  EXPECT_TRUE(ScreenHas("shown"));
  Press(browser, keys::kAltJ);
  auto* off = static_cast<JunkFilterTool*>(browser->cursor->Tool());
  EXPECT_EQ(off->showJunk, 1);
  const std::vector<std::string> before = ScreenRows();
  EXPECT_FALSE(ScreenHas("shown"));  // the zeros fill the rows

  // Nothing remembered of the first reading (where the zeros end): as after memory ran short.
  while (TheLRUHeap().MDropI() != 0) {
  }
  SetLongWorkDelay(0);
  console.PushKeys({console::kKeyEsc});
  EXPECT_EQ(Press(browser, keys::kAltJ), 0);
  EXPECT_EQ(browser->cursor->Tool(), off);
  EXPECT_EQ(ScreenRows(), before);
  EXPECT_TRUE(AnyNoticeSays("Esc abandons.")) << testing::PrintToString(Notices());

  Press(browser, keys::kAltJ);  // not abandoned this time
  EXPECT_EQ(static_cast<JunkFilterTool*>(browser->cursor->Tool())->showJunk, 0);
  EXPECT_TRUE(ScreenHas("shown"));
  DestroyPane(browser);
}

// On the screen itself the status box shows each new text, placed anew when its size
// changes, and what it no longer covers is painted again.
TEST_F(Browser, TheStatusBoxShowsItsNewText) {
  MessageBackend* saved = SetMessageBackend(nullptr);
  auto* box = new StatusBox(nullptr, "Looking for the end of the line.\n\n1 MB of 9 MB");
  EXPECT_TRUE(ScreenHas("1 MB of 9 MB"));
  box->SetText("Looking for the end of the line.\n\n2 MB of 9 MB");
  EXPECT_TRUE(ScreenHas("2 MB of 9 MB"));
  EXPECT_FALSE(ScreenHas("1 MB of 9 MB"));
  box->SetText("Short.");
  EXPECT_TRUE(ScreenHas("Short."));
  EXPECT_FALSE(ScreenHas("Looking for"));
  EXPECT_FALSE(ScreenHas("9 MB"));
  DestroyPane(box);
  SetMessageBackend(saved);
}

// Keys waiting behind one another in the browser (a held-down key) take effect in order and
// end on the screen, colours and cursor the same keys typed one by one end on: scrolling
// by rows and screens, the ends, the junk filter switched on the way, on lines of every
// length (tabs, control and high bytes, lines wider than the box).
TEST_F(Browser, WaitingKeysEndOnTheScreenOfTheSameKeysOneByOne) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "L" + std::to_string(1000 + i) + (i % 7 == 0 ? "\tTAB\x01\xB3" : " plain");
    if (i % 11 == 0) text += " " + Words(150);
    text += "\n";
  }
  MakeFile("KEYS.TXT", text);
  const uint16_t down = keys::kDown, up = keys::kUp;
  std::vector<uint16_t> keyRun(40, down);
  for (uint16_t key : {keys::kPgDn, keys::kPgDn, up, up, keys::kAltJ, up, keys::kPgUp, keys::kEnd,
                       up, up, up, keys::kHome, down, down, keys::kPgDn, down})
    keyRun.push_back(key);
  struct Seen {
    std::vector<std::string> rows;
    std::vector<std::vector<uint8_t>> colours;
    std::string current;
  };
  auto run = [&](bool burst) {
    FileBrowser* browser = Open("KEYS.TXT");
    if (burst) {
      for (uint16_t key : keyRun) console.PushKey(key);
    } else {
      console.TypeOneByOne(keyRun);
    }
    RunEventLoop(browser, 1);  // ends on the Esc the console gives when no key is left
    Seen seen;
    for (int y = 0; y < console.Height(); ++y) {
      seen.rows.push_back(console.RowText(y));
      seen.colours.push_back(console.RowAttrs(y));
    }
    seen.current = CurrentLine(browser);
    DestroyPane(browser);
    return seen;
  };
  Seen oneByOne = run(false);
  Seen burst = run(true);
  EXPECT_EQ(oneByOne.current.substr(0, 5), "L1021");
  EXPECT_EQ(burst.current, oneByOne.current);
  EXPECT_EQ(burst.rows, oneByOne.rows);
  EXPECT_EQ(burst.colours, oneByOne.colours);
}

}  // namespace
