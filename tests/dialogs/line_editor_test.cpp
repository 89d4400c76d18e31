// The line editor on the in-memory console: the keys and what they take, the visible part of
// a field narrower than its text, the colours with and without the focus, the best size.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/blank_pane.h"
#include "panes/line_editor.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"
#include "platform/console/cp437.h"
#include "platform/console/glyphs.h"
#include "platform/console/keys.h"

namespace {

constexpr uint8_t kCursorAttr = 0x1F;     // white on blue
constexpr uint8_t kListAttr = 0x30;       // black on cyan
constexpr uint8_t kDimAttr = 0x17;        // light grey on blue
constexpr uint8_t kNormalAttr = 0x70;     // black on light grey

class Editor : public panetest::Screen {
 protected:
  // A top-level editor of w columns at (x, y), shown; the field is on row y (+1 with a prompt).
  LineEditor* Make(const char* text, int w, const char* prompt = nullptr, int x = 5, int y = 3) {
    auto* e = new LineEditor(nullptr, text, prompt);
    e->MSetRectV(x, y, x + w - 1, y + (prompt != nullptr ? 1 : 0));
    ShowPane(e);
    return e;
  }
  // Dispatches one keystroke; returns the job's level afterwards (-1: the key was taken).
  int Press(Pane* pane, uint16_t key) {
    Ref<Job> job(KeystrokeJob(key));
    EXPECT_EQ(DispatchJob(pane, job), 0);
    int level = job->level;
    job = nullptr;
    return level;
  }
  void Type(Pane* pane, const std::string& text) {
    for (char c : text) Press(pane, uint8_t(c));
  }
  std::string Field(int x, int y, int w) const { return console.RowBytes(y).substr(x, w); }
  std::string TextOf(LineEditor* e) const {
    return std::string(static_cast<TextItem*>(e->text.get())->View());
  }
};

TEST_F(Editor, ALongTextShowsItsEndWithTheCursorInTheLastColumn) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  ASSERT_EQ(text.size(), 30u);
  LineEditor* e = Make(text.c_str(), 10);
  EXPECT_EQ(e->index, 30);
  EXPECT_EQ(e->column, 9);
  EXPECT_EQ(Field(5, 3, 10), "...YZ0123 ");  // the cursor stands after the end
  EXPECT_EQ(console.At(14, 3).attr, kCursorAttr);
  EXPECT_EQ(console.At(5, 3).attr, kListAttr);
  EXPECT_EQ(TheScreen().cursorRequestX, 14);
  EXPECT_EQ(TheScreen().cursorRequestY, 3);
  // Moving left inside the shown part keeps the view; the "..." stays over hidden text.
  Press(e, keys::kLeft);
  EXPECT_EQ(Field(5, 3, 10), "...YZ0123 ");
  EXPECT_EQ(TheScreen().cursorRequestX, 13);
  EXPECT_EQ(console.At(13, 3).ch, '3');
  EXPECT_EQ(console.At(13, 3).attr, kCursorAttr);
  DestroyPane(e);
}

TEST_F(Editor, KeysAtTheEdgesAreTakenAndChangeNothing) {
  struct Case {
    const char* what;
    uint16_t key;
    int lefts;  // Left presses first, to put the cursor at the start
  } cases[] = {
      {"Left at the start", keys::kLeft, 3},
      {"Right at the end", keys::kRight, 0},
      {"Backspace at the start", keys::kBackspace, 3},
  };
  for (const Case& c : cases) {
    LineEditor* e = Make("ABC", 10);
    for (int i = 0; i < c.lefts; ++i) Press(e, keys::kLeft);
    const int index = e->index;
    const std::string before = Field(5, 3, 10);
    EXPECT_EQ(Press(e, c.key), -1) << c.what;
    EXPECT_EQ(TextOf(e), "ABC") << c.what;
    EXPECT_STREQ(e->buffer, "ABC") << c.what;
    EXPECT_EQ(e->index, index) << c.what;
    EXPECT_EQ(Field(5, 3, 10), before) << c.what;
    DestroyPane(e);
  }
}

TEST_F(Editor, OnlyPathCharactersCanBeTyped) {
  LineEditor* e = Make("A", 10);
  struct Case {
    uint16_t key;
    int level;  // -1 taken, 0 left to other handlers
  } cases[] = {{' ', 0}, {'!', -1}, {'~', -1}, {127, 0}, {9, 0}, {13, 0}, {keys::kF1, 0}};
  std::string expected = "A";
  for (const Case& c : cases) {
    EXPECT_EQ(Press(e, c.key), c.level) << c.key;
    if (c.level == -1) expected += char(c.key);
    EXPECT_EQ(TextOf(e), expected) << c.key;
  }
  DestroyPane(e);
}

TEST_F(Editor, EditingInsideTheText) {
  struct Case {
    std::vector<uint16_t> keys;
    const char* text;
    int index;
    const char* shown;  // the 12-column field afterwards
  } cases[] = {
      {{keys::kLeft, keys::kLeft, 'X'}, "ABXCD", 3, "ABXCD       "},
      {{keys::kLeft, keys::kBackspace}, "ABD", 2, "ABD         "},
      {{keys::kBackspace, keys::kBackspace, 'Z'}, "ABZ", 3, "ABZ         "},
      {{keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kRight, 'q'}, "AqBCD", 2,
       "AqBCD       "},
  };
  for (const Case& c : cases) {
    LineEditor* e = Make("ABCD", 12);
    for (uint16_t key : c.keys) EXPECT_EQ(Press(e, key), -1);
    EXPECT_EQ(TextOf(e), c.text);
    EXPECT_STREQ(e->buffer, c.text);
    EXPECT_EQ(e->Length(), int(std::string(c.text).size()));
    EXPECT_EQ(e->index, c.index) << c.text;
    EXPECT_EQ(Field(5, 3, 12), c.shown);
    EXPECT_EQ(TheScreen().cursorRequestX, 5 + c.index) << c.text;
    DestroyPane(e);
  }
}

// Home, End, Delete and Ctrl-U on a field of 10 columns: short texts show whole, long ones
// the part around the cursor. Each key is taken, also where it changes nothing.
TEST_F(Editor, HomeEndDeleteAndClear) {
  constexpr uint16_t kCtrlU = 21;
  const std::string kLong = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint16_t> keys;
    std::string after;
    int index;
    std::string shown;
  } cases[] = {
      {"Home", "ABCD", {keys::kHome}, "ABCD", 0, "ABCD      "},
      {"Home, End", "ABCD", {keys::kHome, keys::kEnd}, "ABCD", 4, "ABCD      "},
      {"Home on a long text", kLong, {keys::kHome}, kLong, 0, "ABCDEFG..."},
      {"End from the start", kLong, {keys::kHome, keys::kEnd}, kLong, 26, "...UVWXYZ "},
      {"End from the middle", kLong, {keys::kHome, keys::kRight, keys::kRight, keys::kEnd}, kLong,
       26, "...UVWXYZ "},
      {"Home at the start", "ABCD", {keys::kHome, keys::kHome}, "ABCD", 0, "ABCD      "},
      {"End at the end", "ABCD", {keys::kEnd}, "ABCD", 4, "ABCD      "},
      {"Delete at the start", "ABCD", {keys::kHome, keys::kDelete}, "BCD", 0, "BCD       "},
      {"Delete inside", "ABCD", {keys::kLeft, keys::kLeft, keys::kDelete}, "ABD", 2,
       "ABD       "},
      {"Delete twice", "ABCD", {keys::kLeft, keys::kLeft, keys::kDelete, keys::kDelete}, "AB", 2,
       "AB        "},
      {"Delete at the end", "ABCD", {keys::kDelete}, "ABCD", 4, "ABCD      "},
      {"Delete on a long text", kLong, {keys::kHome, keys::kDelete}, kLong.substr(1), 0,
       "BCDEFGH..."},
      {"Ctrl-U", "ABCD", {keys::kLeft, kCtrlU}, "", 0, "          "},
      {"Ctrl-U on a long text", kLong, {kCtrlU}, "", 0, "          "},
      {"Ctrl-U on an empty field", "", {kCtrlU}, "", 0, "          "},
      {"Ctrl-U, then typing", "ABCD", {kCtrlU, 'X', 'Y'}, "XY", 2, "XY        "},
  };
  for (const Case& c : cases) {
    LineEditor* e = Make(c.text.c_str(), 10);
    for (uint16_t key : c.keys) EXPECT_EQ(Press(e, key), -1) << c.what;
    EXPECT_EQ(TextOf(e), c.after) << c.what;
    EXPECT_STREQ(e->buffer, c.after.c_str()) << c.what;
    EXPECT_EQ(e->Length(), int(c.after.size())) << c.what;
    EXPECT_EQ(e->index, c.index) << c.what;
    EXPECT_EQ(Field(5, 3, 10), c.shown) << c.what;
    EXPECT_EQ(TheScreen().cursorRequestX, 5 + e->column) << c.what;
    DestroyPane(e);
  }
}

// Delete near the end of a long text whose start is hidden: the text slides right, so the
// field shows as much of the text as fits and no empty column is left beside hidden text.
TEST_F(Editor, DeleteNearTheEndOfAHiddenStartSlidesTheView) {
  LineEditor* e = Make("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10);
  Press(e, keys::kLeft);
  Press(e, keys::kLeft);  // the cursor on "Y"
  EXPECT_EQ(Field(5, 3, 10), "...UVWXYZ ");
  Press(e, keys::kDelete);
  EXPECT_EQ(TextOf(e), "ABCDEFGHIJKLMNOPQRSTUVWXZ");
  EXPECT_EQ(Field(5, 3, 10), "...TUVWXZ ");
  EXPECT_EQ(console.At(5 + e->column, 3).ch, 'Z');
  EXPECT_EQ(console.At(5 + e->column, 3).attr, kCursorAttr);
  DestroyPane(e);
}

TEST_F(Editor, PathCharacterChosenFromAMenuInsertsX) {
  LineEditor* e = Make("AB", 10);
  Ref<Job> chosen(KeyJob(33, 126, Adopt<Item>(MakeText("Path Character"))));
  DispatchJob(e, chosen);
  EXPECT_EQ(chosen->level, -1);
  chosen = nullptr;
  EXPECT_EQ(TextOf(e), "ABX");
  DestroyPane(e);
}

TEST_F(Editor, HelpListsTheKeysInOrder) {
  LineEditor* e = Make("AB", 10);
  Ref<Job> help(HelpJob(0));
  DispatchJob(e, help);
  std::vector<std::string> entries;
  ForEachItem(help->entries, [&](Item* item) {
    std::ostringstream out;
    item->MOutToV(out);
    entries.push_back(out.str());
  });
  help = nullptr;
  EXPECT_EQ(entries, (std::vector<std::string>{"<Arrow-Left> Left", "<Arrow-Right> Right",
                                               "<Backspace> Backspace", "Path Character",
                                               "<Home> Start of field", "<End> End of field",
                                               "<Delete> Delete", "<Ctrl-U> Clear field"}));
  EXPECT_EQ(TextOf(e), "AB");
  DestroyPane(e);
}

TEST_F(Editor, WithoutTheFocusTheTextIsDimAndNoCursorIsAsked) {
  LineEditor* e = Make("ABC", 8);
  // A second top-level pane takes the focus; the editor repaints in its unfocused colours.
  auto* other = new BlankPane;
  EXPECT_EQ(e->active, 0);
  TheScreen().cursorRequestX = -1;
  ShowPane(e);
  EXPECT_EQ(Field(5, 3, 8), "ABC     ");
  for (int x = 5; x < 8; ++x) EXPECT_EQ(console.At(x, 3).attr, kDimAttr) << x;
  EXPECT_EQ(console.At(8, 3).attr, kListAttr);  // the cursor's cell, after the text
  EXPECT_EQ(console.At(9, 3).attr, kDimAttr);
  EXPECT_EQ(TheScreen().cursorRequestX, -1);
  DestroyPane(other);
  // Focused again: text black on cyan, the cursor's cell white on blue.
  EXPECT_EQ(e->active, 1);
  EXPECT_EQ(console.At(5, 3).attr, kListAttr);
  EXPECT_EQ(console.At(8, 3).attr, kCursorAttr);
  DestroyPane(e);
}

TEST_F(Editor, APromptStandsOnTheLineAbove) {
  LineEditor* e = Make("*.TXT", 14, "File mask");
  EXPECT_EQ(Field(5, 3, 14), "File mask     ");
  EXPECT_EQ(Field(5, 4, 14), "*.TXT         ");
  for (int x = 5; x < 19; ++x) EXPECT_EQ(console.At(x, 3).attr, kNormalAttr);
  EXPECT_EQ(console.At(10, 4).attr, kCursorAttr);
  EXPECT_EQ(TheScreen().cursorRequestY, 4);
  DestroyPane(e);
}

TEST_F(Editor, BestSize) {
  struct Case {
    const char* text;
    const char* prompt;
    int maxW, maxH;
    int w, h;
  } cases[] = {
      {"", nullptr, 80, 25, 1, 1},
      {"ABCDE", nullptr, 80, 25, 6, 1},
      {"ABCDE", nullptr, 4, 25, 4, 1},
      {"ABCDE", "Destination path", 80, 25, 16, 2},
      {"A-VERY-LONG-DESTINATION", "Short", 80, 25, 24, 2},
      {"ABCDE", "Destination path", 10, 1, 10, 1},
  };
  for (const Case& c : cases) {
    auto* e = new LineEditor(nullptr, c.text, c.prompt);
    Ref<XY> best(BestSize(e, Adopt(MakeXY(c.maxW, c.maxH))));
    EXPECT_EQ(best->x, c.w) << c.text << " / " << (c.prompt ? c.prompt : "-");
    EXPECT_EQ(best->y, c.h) << c.text << " / " << (c.prompt ? c.prompt : "-");
    DestroyPane(e);
  }
}

TEST_F(Editor, SetEditTextPutsTheCursorAfterTheEnd) {
  LineEditor* e = Make("OLD", 8);
  SetEditText(e, "C:\\NEW\\PLACE");
  EXPECT_EQ(TextOf(e), "C:\\NEW\\PLACE");
  EXPECT_EQ(e->index, 12);
  EXPECT_EQ(e->column, 7);
  EXPECT_EQ(e->moreLeft, 1);
  EXPECT_EQ(e->moreRight, 0);
  SetEditText(e, nullptr);
  EXPECT_EQ(TextOf(e), "");
  EXPECT_EQ(e->index, 0);
  EXPECT_EQ(e->column, 0);
  EXPECT_EQ(e->moreLeft, 0);
  DestroyPane(e);
}

TEST_F(Editor, AFullFieldTakesFurtherCharactersAndIgnoresThem) {
  const std::string full(LineEditor::kMaxEditLength, 'A');
  LineEditor* e = Make((full + "BEYOND").c_str(), 20);  // an initial text is cut as well
  EXPECT_EQ(e->Length(), LineEditor::kMaxEditLength);
  EXPECT_EQ(Press(e, 'Z'), -1);
  EXPECT_EQ(e->Length(), LineEditor::kMaxEditLength);
  EXPECT_EQ(TextOf(e), full);
  Press(e, keys::kBackspace);
  EXPECT_EQ(Press(e, 'Z'), -1);
  EXPECT_EQ(TextOf(e), full.substr(1) + "Z");
  DestroyPane(e);
}

TEST_F(Editor, ALayoutInTheMiddleOfALongTextKeepsTheCursorOutOfTheMarks) {
  // A re-layout (a resized terminal) with the cursor in the middle of a long text: the
  // cursor's character stays clear of the "..." and the text beside it is the buffer's own.
  LineEditor* e = Make("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10);
  for (int i = 0; i < 14; ++i) Press(e, keys::kLeft);  // the cursor on "M"
  e->MSetRectV(5, 3, 14, 3);
  ShowPane(e);
  EXPECT_EQ(Field(5, 3, 10), "...MNOP...");
  EXPECT_EQ(TheScreen().cursorRequestX, 8);
  // Walking to the start shows the start; nothing is read from before the buffer.
  for (int i = 0; i < 12; ++i) Press(e, keys::kLeft);
  EXPECT_EQ(e->index, 0);
  EXPECT_EQ(Field(5, 3, 10), "ABCDEFG...");
  EXPECT_EQ(TheScreen().cursorRequestX, 5);
  DestroyPane(e);
}

// Whatever the keys and the width, the field shows the buffer as it is: the cursor's character
// at `column`, the text beside it at its own offset, "..." exactly where text is hidden.
TEST_F(Editor, TheFieldAlwaysShowsTheBufferAroundTheCursor) {
  std::mt19937 random(12);
  const uint16_t moves[] = {keys::kLeft, keys::kRight, keys::kBackspace, 'a', 'b', 'c',
                            keys::kHome, keys::kEnd, keys::kDelete, keys::kDelete, 21};
  for (int w = 1; w <= 14; ++w) {
    LineEditor* e = Make("0123456789", w);
    for (int step = 0; step < 400; ++step) {
      const int kMoves = int(std::size(moves));
      int pick = int(random() % (kMoves + 2));
      if (pick < kMoves) {
        Press(e, moves[pick]);
      } else if (pick == kMoves) {
        e->MSetRectV(5, 3, 5 + w - 1, 3);  // a re-layout resets the view
        ShowPane(e);
      } else {
        Type(e, "xy");
      }
      const std::string buffer = e->buffer;
      const int column = e->column, index = e->index, length = int(buffer.size());
      ASSERT_EQ(length, e->Length());
      ASSERT_GE(index, 0);
      ASSERT_LE(index, length);
      ASSERT_GE(column, 0) << "w " << w << " step " << step;
      ASSERT_LT(column, w) << "w " << w << " step " << step;
      const int start = index - column;
      ASSERT_GE(start, 0) << "w " << w << " step " << step;
      EXPECT_EQ(e->moreLeft != 0, start > 0);
      EXPECT_EQ(e->moreRight != 0, length - start >= w);
      const std::string shown = Field(5, 3, w);
      ASSERT_EQ(shown[column], index < length ? buffer[index] : ' ') << "w " << w << " step " << step;
      for (int x = 0; x < w; ++x) {
        if (x == column) continue;
        const bool leftMark = e->moreLeft != 0 && x < 3;
        const bool rightMark = e->moreRight != 0 && w >= 3 && x >= w - 3;
        const char expected = leftMark || rightMark ? '.'
                              : start + x < length  ? buffer[start + x]
                                                    : ' ';
        ASSERT_EQ(shown[x], expected) << "w " << w << " step " << step << " x " << x << " ["
                                      << shown << "] " << buffer << " @" << index;
      }
      // The cursor is kept clear of the marks whenever the field is wide enough for both.
      if (w >= 7) {
        if (e->moreLeft != 0) {
          EXPECT_GE(column, 3) << "w " << w << " step " << step;
        }
        if (e->moreRight != 0) {
          EXPECT_LE(column, w - 4) << "w " << w << " step " << step;
        }
      }
    }
    DestroyPane(e);
  }
}


// Fields of host text: UTF-8 in the buffer, characters and screen cells on the screen.
class HostEditor : public Editor {
 protected:
  LineEditor* MakeHost(const char* text, int w) {
    auto* e = new LineEditor(nullptr, text, nullptr);
    e->hostText = 1;
    e->firstCharacter = ' ';
    e->MSetRectV(5, 3, 5 + w - 1, 3);
    ShowPane(e);
    return e;
  }
  // One character typed as a UTF-8 terminal hands it over; the job's level afterwards.
  int TypeCharacter(Pane* pane, char32_t c) {
    if (c < 0x80) return Press(pane, uint16_t(c));
    console::SetLastTypedCharacter(c);
    return Press(pane, console::kKeyCharacter);
  }
  void TypeUtf8(Pane* pane, std::string_view text) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); at += length) {
      EXPECT_EQ(TypeCharacter(pane, console::DecodeUtf8(text, at, length)), -1) << text;
    }
  }
  // The field's cells as text: a glyph once (its second cell adds nothing), a CP437 byte as
  // its glyph. A wide glyph's two cells must stand together inside the field.
  std::string Shown(int w) const {
    std::string text;
    for (int x = 5; x < 5 + w; ++x) {
      const console::Cell cell = console.At(x, 3);
      if (cell.glyph == console::kGlyphTail) {
        EXPECT_TRUE(x > 5 && console.At(x - 1, 3).glyph != 0 && console.At(x - 1, 3).glyph != console::kGlyphTail)
            << "a second cell without its first at " << x - 5;
      } else if (cell.glyph != 0) {
        if (console::GlyphWidth(cell.glyph) == 2) {
          EXPECT_TRUE(x + 1 < 5 + w && console.At(x + 1, 3).glyph == console::kGlyphTail)
              << "a wide character cut at " << x - 5;
        }
        text += console::GlyphText(cell.glyph);
      } else {
        console::AppendUtf8(text, console::Cp437ToUnicode(cell.ch));
      }
    }
    return text;
  }
};

TEST_F(HostEditor, TypedCharactersBeyondAsciiGoInAsTheirUtf8Bytes) {
  LineEditor* e = MakeHost("", 20);
  TypeUtf8(e, "na\u00EFve \u65E5\u672C.txt");
  EXPECT_STREQ(e->buffer, "na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC.txt");
  EXPECT_EQ(TextOf(e), e->buffer);
  EXPECT_EQ(e->index, e->Length());
  EXPECT_EQ(e->column, 14);  // 10 characters, two of them two cells wide
  EXPECT_EQ(Shown(20), "na\u00EFve \u65E5\u672C.txt      ");
  EXPECT_EQ(TheScreen().cursorRequestX, 5 + 14);
  DestroyPane(e);
}

// Only a host field takes a character beyond ASCII; a DOS field leaves it to other handlers
// (it ends as an unknown key), as it leaves a CP437 byte above 126.
TEST_F(HostEditor, ADosFieldLeavesCharactersBeyondAsciiAlone) {
  struct Case {
    int hostText;
    uint16_t key;
    int level;
    const char* after;
  } cases[] = {
      {0, console::kKeyCharacter, 0, "A"},
      {0, 0x82, 0, "A"},
      {1, console::kKeyCharacter, -1, "A\xC3\xA9"},
      {1, 0x82, 0, "A"},
  };
  for (const Case& c : cases) {
    auto* e = new LineEditor(nullptr, "A", nullptr);
    e->hostText = int16_t(c.hostText);
    e->MSetRectV(5, 3, 14, 3);
    ShowPane(e);
    console::SetLastTypedCharacter(U'\u00E9');
    EXPECT_EQ(Press(e, c.key), c.level) << c.hostText << " " << c.key;
    EXPECT_STREQ(e->buffer, c.after) << c.hostText << " " << c.key;
    DestroyPane(e);
  }
}

// The cursor moves and deletes by whole characters: a wide one, one with a combining mark, a
// byte that is no UTF-8 (shown escaped, four cells).
TEST_F(HostEditor, MovesAndDeletionsTakeWholeCharacters) {
  // a | 日 (3 bytes, 2 cells) | e + U+0301 (3 bytes, 1 cell) | \xFF (1 byte, 4 cells) | z
  const std::string text = "a\xE6\x97\xA5" "e\xCC\x81" "\xFF" "z";
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::string after;
    int index;
    int column;
  } cases[] = {
      {"Left onto z", {keys::kLeft}, text, 8, 8},
      {"Left onto the stray byte", {keys::kLeft, keys::kLeft}, text, 7, 4},
      {"Left onto the accented e", {keys::kLeft, keys::kLeft, keys::kLeft}, text, 4, 3},
      {"Home, Right, Right", {keys::kHome, keys::kRight, keys::kRight}, text, 4, 3},
      {"Backspace takes z", {keys::kBackspace}, "a\xE6\x97\xA5" "e\xCC\x81" "\xFF", 8, 8},
      {"Backspace takes the stray byte", {keys::kLeft, keys::kBackspace}, "a\xE6\x97\xA5" "e\xCC\x81" "z", 7, 4},
      {"Backspace takes e with its mark", {keys::kLeft, keys::kLeft, keys::kBackspace}, "a\xE6\x97\xA5" "\xFF" "z", 4, 3},
      {"Delete takes the wide one", {keys::kHome, keys::kRight, keys::kDelete}, "ae\xCC\x81" "\xFF" "z", 1, 1},
      {"Home, Delete", {keys::kHome, keys::kDelete}, "\xE6\x97\xA5" "e\xCC\x81" "\xFF" "z", 0, 0},
  };
  for (const Case& c : cases) {
    LineEditor* e = MakeHost(text.c_str(), 20);
    for (uint16_t key : c.keys) EXPECT_EQ(Press(e, key), -1) << c.what;
    EXPECT_EQ(std::string(e->buffer), c.after) << c.what;
    EXPECT_EQ(TextOf(e), c.after) << c.what;
    EXPECT_EQ(e->Length(), int(c.after.size())) << c.what;
    EXPECT_EQ(e->index, c.index) << c.what;
    EXPECT_EQ(e->column, c.column) << c.what;
    EXPECT_EQ(TheScreen().cursorRequestX, 5 + c.column) << c.what;
    DestroyPane(e);
  }
  LineEditor* e = MakeHost(text.c_str(), 20);
  EXPECT_EQ(Shown(20), "a\u65E5e\u0301\\xffz           ");
  DestroyPane(e);
}

TEST_F(HostEditor, ACombiningMarkJoinsTheCharacterBeforeIt) {
  LineEditor* e = MakeHost("", 10);
  TypeUtf8(e, "e\u0301x");
  EXPECT_STREQ(e->buffer, "e\xCC\x81x");
  EXPECT_EQ(e->column, 2);
  EXPECT_EQ(Shown(10), "e\u0301x        ");
  Press(e, keys::kLeft);
  Press(e, keys::kLeft);
  EXPECT_EQ(e->index, 0);
  Press(e, keys::kDelete);
  EXPECT_STREQ(e->buffer, "x");
  // A mark with nothing before it shows escaped, and goes as one character.
  TypeUtf8(e, "\u0301");
  EXPECT_STREQ(e->buffer, "\xCC\x81x");
  EXPECT_EQ(Shown(10), "\\xcc\\x81x ");
  Press(e, keys::kBackspace);
  EXPECT_STREQ(e->buffer, "x");
  DestroyPane(e);
}

// Bytes that are no UTF-8 show escaped, and a field that is not edited (or edited elsewhere)
// gives them back byte for byte.
TEST_F(HostEditor, BytesThatAreNoUtf8AreKept) {
  const std::string name = "\xFFna\xC3me\xE6\x97";  // a stray byte, a cut é, a cut 日
  LineEditor* e = MakeHost(name.c_str(), 30);
  EXPECT_EQ(Shown(30), "\\xffna\\xc3me\\xe6\\x97          ");
  for (uint16_t key : {keys::kHome, keys::kRight, keys::kRight, keys::kEnd, keys::kLeft, keys::kRight}) Press(e, key);
  EXPECT_EQ(std::string(e->buffer), name);
  Press(e, keys::kHome);
  Press(e, keys::kRight);
  TypeUtf8(e, "\u00E9");
  EXPECT_EQ(std::string(e->buffer), "\xFF\xC3\xA9na\xC3me\xE6\x97");
  Press(e, keys::kBackspace);
  EXPECT_EQ(std::string(e->buffer), name);
  DestroyPane(e);
}

// A field narrower than its text of wide characters: the marks stand where text is hidden, and
// a wide character that would straddle a mark or the field's edge is left out whole.
TEST_F(HostEditor, ScrollingKeepsWideCharactersWhole) {
  // Nine wide characters, 18 cells, then ".txt".
  const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4"
                           "\xE3\x83\xAB\xE5\x90\x8D.txt";
  LineEditor* e = MakeHost(text.c_str(), 10);
  EXPECT_EQ(e->column, 9);
  EXPECT_EQ(Shown(10), "...\u540D.txt ");  // ル would straddle the mark: left out
  Press(e, keys::kHome);
  EXPECT_EQ(e->column, 0);
  EXPECT_EQ(Shown(10), "\u65E5\u672C\u8A9E ...");  // の would straddle the mark
  EXPECT_EQ(console.At(5, 3).attr, kCursorAttr);
  EXPECT_EQ(console.At(6, 3).attr, kCursorAttr);  // the cursor's character, both its cells
  EXPECT_EQ(console.At(7, 3).attr, kListAttr);
  // Walking right: the cursor's character always stands whole, clear of the right mark.
  for (int i = 0; i < 13; ++i) {
    Press(e, keys::kRight);
    EXPECT_LE(e->column + (e->index < e->Length() && i < 8 ? 2 : 1), 10 - (e->moreRight ? 3 : 0)) << i;
    if (e->moreLeft) EXPECT_GE(e->column, 3) << i;
    Shown(10);
  }
  EXPECT_EQ(e->index, e->Length());
  EXPECT_EQ(Shown(10), "...\u540D.txt ");
  // A field too narrow for a wide character shows it nowhere half.
  e->MSetRectV(5, 3, 5, 3);
  Press(e, keys::kHome);
  Shown(1);
  DestroyPane(e);
}

TEST_F(HostEditor, BestSizeCountsCells) {
  auto* e = new LineEditor(nullptr, "\xE6\x97\xA5\xE6\x9C\xAC.txt", nullptr);
  e->hostText = 1;
  Ref<XY> best(BestSize(e, Adopt(MakeXY(80, 25))));
  EXPECT_EQ(best->x, 9);  // 8 cells and the cursor's
  e->hostText = 0;
  Ref<XY> bytes(BestSize(e, Adopt(MakeXY(80, 25))));
  EXPECT_EQ(bytes->x, 11);  // a DOS field: a cell a byte
  DestroyPane(e);
}

// The field holds kMaxEditLength bytes: a character that does not fit whole is taken and left out.
TEST_F(HostEditor, AFullFieldTakesNoPartOfACharacter) {
  const std::string almost(LineEditor::kMaxEditLength - 1, 'A');
  LineEditor* e = MakeHost(almost.c_str(), 20);
  EXPECT_EQ(TypeCharacter(e, U'\u00E9'), -1);  // two bytes, one free
  EXPECT_EQ(std::string(e->buffer), almost);
  EXPECT_EQ(TypeCharacter(e, U'b'), -1);
  EXPECT_EQ(e->Length(), LineEditor::kMaxEditLength);
  Press(e, keys::kBackspace);
  Press(e, keys::kBackspace);
  EXPECT_EQ(TypeCharacter(e, U'\u00E9'), -1);
  EXPECT_EQ(std::string(e->buffer), almost.substr(1) + "\xC3\xA9");
  DestroyPane(e);
}

// Random edits against a model: a list of characters and a cursor in it. Whatever happens,
// the buffer is the characters joined, the cursor stands after those before it, and the field
// never shows half a wide character.
TEST_F(HostEditor, EditsFollowAModelOfWholeCharacters) {
  std::mt19937 random(7);
  const std::vector<std::string> typed = {"a", " ", "\xC3\xA9", "\xE6\x97\xA5", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  const uint16_t moves[] = {keys::kLeft, keys::kRight, keys::kBackspace, keys::kHome, keys::kEnd, keys::kDelete};
  for (int w : {1, 2, 3, 4, 5, 7, 9, 12}) {
    std::vector<std::string> model = {"\xFF", "x"};  // a stray byte to begin with
    std::size_t cursor = model.size();
    LineEditor* e = MakeHost("\xFFx", w);
    for (int step = 0; step < 300; ++step) {
      const int pick = int(random() % (std::size(moves) + typed.size()));
      if (pick < int(std::size(moves))) {
        const uint16_t key = moves[pick];
        Press(e, key);
        if (key == keys::kLeft && cursor > 0) --cursor;
        if (key == keys::kRight && cursor < model.size()) ++cursor;
        if (key == keys::kHome) cursor = 0;
        if (key == keys::kEnd) cursor = model.size();
        if (key == keys::kBackspace && cursor > 0) model.erase(model.begin() + std::ptrdiff_t(--cursor));
        if (key == keys::kDelete && cursor < model.size()) model.erase(model.begin() + std::ptrdiff_t(cursor));
      } else {
        const std::string& c = typed[std::size_t(pick) - std::size(moves)];
        std::size_t length = 0;
        TypeCharacter(e, console::DecodeUtf8(c, 0, length));
        model.insert(model.begin() + std::ptrdiff_t(cursor++), c);
      }
      std::string joined, before;
      for (std::size_t i = 0; i < model.size(); ++i) {
        joined += model[i];
        if (i < cursor) before += model[i];
      }
      ASSERT_EQ(std::string(e->buffer), joined) << "w " << w << " step " << step;
      ASSERT_EQ(e->index, int(before.size())) << "w " << w << " step " << step;
      ASSERT_GE(e->column, 0);
      ASSERT_LT(e->column, std::max(w, 1));
      Shown(w);
      if (::testing::Test::HasFailure()) FAIL() << "w " << w << " step " << step << " " << joined;
    }
    DestroyPane(e);
  }
}

}  // namespace
