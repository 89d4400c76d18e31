// The browser's two character forms: which one a file gets by what it holds, and how the UTF-8
// form writes a line (its characters, escaped bytes that are no UTF-8, control characters as the
// CP437 form has them), also where a character crosses the boundary of two read blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "viewer/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/open_file.h"
#include "files_fixture.h"
#include "foundation/dfstream.h"
#include "foundation/glyph_text.h"
#include "foundation/ref.h"
#include "foundation/xy.h"
#include "platform/console/glyphs.h"

namespace {

using CharacterForms = FilesTest;

// A row as a reader sees it: bytes, a glyph as "<text>", its second cell as "+".
std::string Shown(const CharGrid& grid, int row, int width) {
  std::string text;
  for (int c = 0; c < width && c < grid.Width(); ++c) {
    const uint32_t glyph = grid.Glyph(c, row);
    if (glyph == console::kGlyphTail) {
      text += '+';
    } else if (glyph != 0) {
      text += "<" + std::string(console::GlyphText(glyph)) + ">";
    } else {
      text += char(*grid.Cell(c, row));
    }
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string FirstRow(const std::string& name, int showJunk, int form = kFormOfTheFile, int width = 40) {
  Ref<OpenFile> file(OpenLocalPath(("D:\\" + name).c_str()));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  JunkFilterTool tool("T", showJunk, form);
  DFStream stream(MakeXY(width, 3));
  tool.MOutItemToV(cursor->Current(), stream);
  return Shown(stream.Grid(), 0, width + 1);
}

TEST_F(CharacterForms, TheFileChoosesItsFormByWhatItHolds) {
  struct Case {
    const char* what;
    std::string content;
    int form;
  };
  const Case cases[] = {
      {"ASCII", "plain text\n", kFormCp437},
      {"UTF-8", "caf\xC3\xA9 \xE6\x97\xA5\n", kFormUtf8},
      {"CP437", "\x82t\x82 \xB3" "box\xB3\n", kFormCp437},
      {"UTF-8 with a damaged byte", "\xC3\xA9\xC3\xA9\xC3\xA9 \xFF\n", kFormUtf8},
      {"8-bit text with one chance sequence", "\xC3\xA9 \x82\x82\x82\n", kFormCp437},
      {"empty", "", kFormCp437},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "F" + std::to_string(n++) + ".TXT";
    MakeFile(name, c.content);
    Ref<OpenFile> file(OpenLocalPath(("D:\\" + name).c_str()));
    ASSERT_NE(file, nullptr) << c.what;
    JunkFilterTool tool("T", 0);
    EXPECT_EQ(tool.FormFor(file.get()), c.form) << c.what;
    JunkFilterTool chosen("T", 0, kFormCp437);
    EXPECT_EQ(chosen.FormFor(file.get()), kFormCp437) << c.what;
  }
}

TEST_F(CharacterForms, TheUtf8FormWritesCharactersAndEscapesTheRest) {
  const std::string line = "caf\xC3\xA9 \xE6\x97\xA5 e\xCC\x81 \xFF\x01|\n";
  MakeFile("U.TXT", line);
  struct Case {
    const char* what;
    int showJunk, form;
    std::string row;
  };
  const Case cases[] = {
      {"filter on", 0, kFormOfTheFile, "caf\x82 <\xE6\x97\xA5>+ <e\xCC\x81> \\xff|"},
      {"filter off: the control byte's glyph", 1, kFormOfTheFile, "caf\x82 <\xE6\x97\xA5>+ <e\xCC\x81> \\xff\x01|"},
      {"the CP437 form of the same bytes", 1, kFormCp437, std::string(line.begin(), line.end() - 1)},
      {"the CP437 form, filter on", 0, kFormCp437, "caf  e |"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstRow("U.TXT", c.showJunk, c.form), c.row) << c.what;
}

// The reader hands a line over block by block (512 bytes): a character and its combining
// mark cut apart by the boundary are still one character.
TEST_F(CharacterForms, ACharacterAcrossTwoBlocksStaysOne) {
  const std::string wide = std::string(510, 'a') + "\xE6\x97\xA5" + "z\n";
  const std::string mark = std::string(511, 'a') + "e\xCC\x81" + "z\n";
  MakeFile("W.TXT", wide);
  MakeFile("M.TXT", mark);
  const std::string w = FirstRow("W.TXT", 0, kFormUtf8, 600);
  EXPECT_EQ(w, std::string(510, 'a') + "<\xE6\x97\xA5>+z");
  const std::string m = FirstRow("M.TXT", 0, kFormUtf8, 600);
  EXPECT_EQ(m, std::string(511, 'a') + "<e\xCC\x81>z");
}

}  // namespace
