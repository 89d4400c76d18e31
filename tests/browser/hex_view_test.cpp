// The hex view's rows as text (offsets, the bytes, the characters, a short last row, files
// past 4 GB) and its toggle in the browser: F2 keeps the place both ways, and the keys of
// the text view say that they are the text view's.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "files/line_cursor.h"
#include "files/open_file.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "panes/blank_pane.h"
#include "panes/job.h"
#include "interaction/message_box.h"
#include "panes/screen.h"
#include "platform/console/memory_console.h"
#include "platform/dos/dos.h"
#include "panes/key_codes.h"
#include "viewer/file_browser.h"
#include "viewer/hex_view.h"

namespace {

TEST(HexRows, TheTextOfARow) {
  const uint8_t bytes[16] = {'H', 'i', 0, 9, 10, 13, 0x7F, 0x80, 0xFF, ' ', '~', '.', 'a', 'b', 'c', 'd'};
  const struct {
    const char* name;
    int64_t offset;
    int count;
    int digits;
    std::string text;
  } cases[] = {
      {"full", 0x120, 16, 8, "00000120  48 69 00 09 0A 0D 7F 80  FF 20 7E 2E 61 62 63 64  Hi....... ~.abcd"},
      {"short", 0x10, 3, 8, "00000010  48 69 00" + std::string(42, ' ') + "Hi."},
      {"past 4 GB", 0x123456780, 2, 9, "123456780  48 69" + std::string(45, ' ') + "Hi"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexRowText(c.offset, bytes, c.count, c.digits), c.text) << c.name;
  EXPECT_EQ(OffsetDigits(0), 8);
  EXPECT_EQ(OffsetDigits(int64_t(1) << 32), 8);  // the last offset is FFFFFFFF
  EXPECT_EQ(OffsetDigits((int64_t(1) << 32) + 1), 9);
}

class HexToggle : public ::testing::Test {
 protected:
  HexToggle() : console(80, 25) { previous = console::Install(&console); }
  ~HexToggle() override { console::Install(previous); }
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    root = std::string(base && *base ? base : "/tmp") + "/tevhex-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    ASSERT_EQ(dos::InitFromTable("D=" + root), 0);
    background = new BlankPane(nullptr);
    FillParent(background);
    ShowPane(background);
  }
  void TearDown() override {
    DestroyPane(background);
    while (TheLRUHeap().MDropI() != 0) {
    }
    dos::InitFromTable("");
    EXPECT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
  }
  static void Press(Pane* pane, uint16_t key) {
    Ref<Job> job(KeystrokeJob(key));
    DispatchJob(pane, job);
  }

  console::MemoryConsole console;
  console::Console* previous;
  std::string root;
  Pane* background = nullptr;
  MessageLog log;
};

TEST_F(HexToggle, F2KeepsThePlaceBothWays) {
  std::string content;
  for (int i = 0; i < 200; ++i) content += "line number " + std::to_string(i) + "\n";
  std::ofstream(root + "/L.TXT", std::ios::binary) << content;
  Ref<OpenFile> file(OpenLocalPath("D:\\L.TXT"));
  FileBrowser* browser = OpenFileBrowser(std::move(file), "D:\\L.TXT", "File Viewer");
  ASSERT_NE(browser, nullptr);
  for (int i = 0; i < 30; ++i) Press(browser, keys::kDown);
  const int64_t line30 = int64_t(content.find("line number 30\n"));
  ASSERT_EQ(browser->cursor->Position(), line30);

  Press(browser, keys::kF2);
  EXPECT_EQ(browser->cursor->Position(), line30 / 16 * 16);
  char offset[16];
  std::snprintf(offset, sizeof offset, "%08llX  ", (long long)(line30 / 16 * 16));
  EXPECT_NE(console.RowText(browser->cursorTop + PaneOrigin(browser).y).find(offset), std::string::npos);
  // The text view's keys are not the hex view's: said so, and nothing changes.
  Tool* hex = browser->cursor->Tool();
  Press(browser, keys::kAltJ);
  Press(browser, keys::kAltK);
  EXPECT_EQ(browser->cursor->Tool(), hex);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_NE(log.entries[0].text.find("F2 goes back"), std::string::npos) << log.entries[0].text;

  for (int i = 0; i < 3; ++i) Press(browser, keys::kDown);  // into line 31 or 32
  const int64_t row = line30 / 16 * 16 + 48;
  ASSERT_EQ(browser->cursor->Position(), row);
  Press(browser, keys::kF2);
  const int64_t lineStart = int64_t(content.rfind('\n', std::size_t(row - 1))) + 1;
  EXPECT_EQ(browser->cursor->Position(), lineStart);
  char line[64];
  ReadLine(browser->Lines(), line, sizeof line);
  EXPECT_EQ(std::string(line).rfind("line number 3", 0), 0u) << line;
  DestroyPane(browser);
}

// A match is marked in the characters of its hex row, not where its text also shows in
// the offset or in the hexadecimal digits.
TEST_F(HexToggle, TheMatchIsMarkedInTheCharacters) {
  std::string content(16, '-');
  content += "xx10yy" + std::string(10, '-');  // the row at offset 00000010 holds "10"
  std::ofstream(root + "/M.BIN", std::ios::binary) << content;
  Ref<OpenFile> file(OpenLocalPath("D:\\M.BIN"));
  FileBrowser* browser = OpenFileBrowser(std::move(file), "D:\\M.BIN", "File Viewer");
  ASSERT_NE(browser, nullptr);
  Press(browser, keys::kF2);
  Press(browser, keys::kDown);
  ASSERT_EQ(browser->cursor->Position(), 16);
  browser->matchStart = 18;
  browser->matchLength = 2;
  ShowPane(browser);  // draws the rows, then marks the match
  const int y = PaneOrigin(browser).y + browser->cursorTop;
  const int x = PaneOrigin(browser).x + browser->rows.left;
  const std::vector<uint8_t> attrs = console.RowAttrs(y);
  const std::string row = console.RowBytes(y);  // a byte a cell
  const std::size_t chars = std::size_t(x + HexCharactersColumn(8));
  ASSERT_EQ(row.substr(chars, 6), "xx10yy");
  const uint8_t plain = attrs[chars];
  EXPECT_NE(attrs[chars + 2], plain);  // "10" among the characters: marked
  EXPECT_NE(attrs[chars + 3], plain);
  EXPECT_EQ(attrs[std::size_t(x) + 6], plain);  // the "10" of the offset: not
  EXPECT_EQ(attrs[chars + 4], plain);
  DestroyPane(browser);
}

}  // namespace
