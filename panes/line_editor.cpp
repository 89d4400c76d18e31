// The line editor: editing keys, the visible part of the field, and its drawing.
//
// The edit buffer is a heap text that every edit replaces with a new one (insertion and
// deletion copy around the cursor), and the text pane's text is always a text item of it.
// The field is a row of characters, each some bytes of the buffer shown in some cells: one
// byte in one cell for a DOS field, a UTF-8 character in one or two cells (or escaped) for a
// host field. What part of the text shows is kept by `column` (the cell where the cursor's
// character stands) and the two "..." flags; Reposition derives them anew after every move,
// counting cells, so both kinds of field keep one layout rule.
#include "panes/line_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/block_heap.h"
#include "foundation/glyph_text.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/drawing.h"
#include "panes/key_codes.h"
#include "platform/console/cp437.h"
#include "platform/console/glyphs.h"
#include "platform/console/keys.h"
#include "text/screen_cells.h"

namespace {

constexpr int kMarkWidth = 3;  // "..."
constexpr KeyCode kCtrlU = 21;

// A heap copy of at most max bytes of text (null: empty); the length through *length.
char* CopyField(const char* text, int max, int16_t* length) {
  std::size_t n = text == nullptr ? 0 : strnlen(text, std::size_t(max));
  auto* copy = static_cast<char*>(AllocText(n + 1));
  if (n > 0) std::memcpy(copy, text, n);
  copy[n] = '\0';
  if (length != nullptr) *length = int16_t(n);
  return copy;
}

// One character of the field: where its bytes are, where its cells start, and what they show.
struct FieldCharacter {
  int at;     // first byte in the buffer
  int bytes;  // bytes it takes
  int cell;   // cells of the text before it
  int width;  // cells it takes
  std::string cells;  // what they show: CP437 bytes, or a glyph form
};

// The buffer as the field shows it, character by character.
struct FieldText {
  std::vector<FieldCharacter> characters;
  int cells = 0;  // of the whole text

  int Count() const { return int(characters.size()); }
  // The first character that starts at or after the byte: the cursor's character for a
  // cursor at `at`, a count of Count() at the end. A byte inside a character (a deletion
  // joined a combining mark to the character before it) counts as that character's end.
  int CharacterAt(int at) const {
    auto it = std::lower_bound(characters.begin(), characters.end(), at,
                               [](const FieldCharacter& c, int byte) { return c.at < byte; });
    return int(it - characters.begin());
  }
  int ByteOf(int k) const { return k < Count() ? characters[std::size_t(k)].at : End(); }
  int CellOf(int k) const { return k < Count() ? characters[std::size_t(k)].cell : cells; }
  // The cells of the cursor's character; a cursor after the end stands on one blank.
  int WidthOf(int k) const { return k < Count() ? characters[std::size_t(k)].width : 1; }
  int End() const {
    return characters.empty() ? 0 : characters.back().at + characters.back().bytes;
  }
};

FieldText Measure(const LineEditor* e) {
  FieldText text;
  if (e->hostText == 0) {
    text.characters.reserve(std::size_t(e->length));
    for (int i = 0; i < e->length; ++i) text.characters.push_back({i, 1, i, 1, std::string(1, e->buffer[i])});
    text.cells = e->length;
    return text;
  }
  int at = 0;
  for (ScreenUnit& unit : ScreenUnits(std::string_view(e->buffer, std::size_t(e->length)))) {
    text.characters.push_back({at, int(unit.bytes), text.cells, unit.width, std::move(unit.cells)});
    at += int(unit.bytes);
    text.cells += unit.width;
  }
  return text;
}

// One pass of the repositioning steps with the cursor on character k, its cell moved by
// shift; the flags of the previous state bound the column.
void RepositionPass(LineEditor* e, const FieldText& text, int k, int shift) {
  const int w = e->Width();
  const int before = text.CellOf(k);
  const int after = text.cells - before;
  int column = e->column + shift;
  column = std::max(column, e->moreLeft != 0 ? kMarkWidth : 0);
  // The cursor's character stands whole in the field, clear of a "..." at the right.
  const int upper = std::max(0, w - (e->moreRight != 0 ? kMarkWidth : 0) - text.WidthOf(k));
  column = std::min(column, upper);
  // The shown part never starts before the text: a column right of the cursor's cell would
  // draw from before the buffer.
  column = std::max(0, std::min(column, before));
  const int hidden = before - column;
  if (hidden > 0) {
    // Text hidden at the left while the right end of the field is empty: slide right.
    const int free = w - 1 - (column + after);
    if (free > 0) column += std::min(hidden, free);
  }
  e->index = int16_t(text.ByteOf(k));
  e->column = int16_t(column);
  e->moreLeft = before > column ? 1 : 0;
  // Compared unsigned, as the field's width less the column can be negative for a field of
  // no width, which hides nothing.
  e->moreRight = uint32_t(after) > uint32_t(w - column - 1) ? 1 : 0;
}

// Puts the cursor on character k with its cell moved by shift, and settles the view.
void Settle(LineEditor* e, const FieldText& text, int k, int shift) {
  const int16_t left = e->moreLeft;
  const int16_t right = e->moreRight;
  RepositionPass(e, text, k, shift);
  // A pass that has just hidden text at one end bounded the column by the old flags, so the
  // cursor may stand under the new "..." mark: one more pass under the new flags settles it.
  const int w = e->Width();
  const bool underLeft = e->moreLeft != 0 && left == 0 && e->column < kMarkWidth;
  const bool underRight =
      e->moreRight != 0 && right == 0 && e->column > w - kMarkWidth - text.WidthOf(k);
  if (underLeft || underRight) RepositionPass(e, text, k, 0);
}

}  // namespace

LineEditor::LineEditor(Pane* parent, const char* initial, const char* promptText)
    : TextPane(parent, nullptr, nullptr),
      buffer(CopyField(initial, kMaxEditLength, &length)),
      prompt(promptText != nullptr ? CopyField(promptText, HeapPackage::kMaxBlock - 3, nullptr)
                                   : nullptr) {
  index = length;
  colours = ListColours;
  text.Reset(MakeText(buffer));
}

LineEditor::~LineEditor() {
  FreeBlockAndClear(&buffer);
  FreeBlockAndClear(&prompt);
}

void Reposition(LineEditor* editor, int delta, int reset) {
  if (reset != 0) {
    editor->moreLeft = 0;
    editor->moreRight = 0;
    editor->column = 0;
  }
  const FieldText text = Measure(editor);
  const int from = text.CharacterAt(editor->index);
  const int to = std::clamp(from + delta, 0, text.Count());
  Settle(editor, text, to, text.CellOf(to) - text.CellOf(from));
}

void SetEditText(LineEditor* editor, const char* characters) {
  char* old = editor->buffer;
  editor->buffer = CopyField(characters, LineEditor::kMaxEditLength, &editor->length);
  FreeBlock(old);
  editor->text.Reset(MakeText(editor->buffer));
  editor->index = editor->length;
  Reposition(editor, 0, 1);
}

void LineEditor::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  textArea = ScreenRect{0, 0, Width() - 1, Height() - 1};
  Reposition(this, 0, 1);
}

XY* LineEditor::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> bound(std::move(maximum));
  int w = (hostText != 0 ? Measure(this).cells : length) + 1;
  int h = 1;
  if (prompt != nullptr) {
    w = std::max(w, int(std::strlen(prompt)));
    h = 2;
  }
  if (bound) {
    w = std::min(w, int(bound->x));
    h = std::min(h, int(bound->y));
  }
  return MakeXY(std::max(w, 0), std::max(h, 0));
}

namespace {

// Makes `fresh` (length bytes, from the heap) the buffer, with the cursor at byte `cursor`:
// the cursor's cell moves with the text before it, as the field then shows it.
void ReplaceBuffer(LineEditor* e, char* fresh, int length, int cursor) {
  const FieldText old = Measure(e);
  const int before = old.CellOf(old.CharacterAt(e->index));
  FreeBlock(e->buffer);
  e->buffer = fresh;
  e->length = int16_t(length);
  e->text.Reset(MakeText(e->buffer));
  const FieldText now = Measure(e);
  const int k = now.CharacterAt(cursor);
  Settle(e, now, k, now.CellOf(k) - before);
}

// Inserts the bytes at the cursor, which moves after them.
void InsertBytes(LineEditor* e, std::string_view bytes) {
  // The field is full: the key is taken and nothing changes. A character goes in whole or not.
  if (bytes.empty() || e->length + int(bytes.size()) > LineEditor::kMaxEditLength) return;
  const std::size_t n = bytes.size();
  auto* fresh = static_cast<char*>(AllocText(std::size_t(e->length) + n + 1));
  std::memcpy(fresh, e->buffer, std::size_t(e->index));
  std::memcpy(fresh + e->index, bytes.data(), n);
  std::memcpy(fresh + e->index + n, e->buffer + e->index, std::size_t(e->length - e->index) + 1);
  ReplaceBuffer(e, fresh, e->length + int(n), e->index + int(n));
}

// Removes character k (0 .. count - 1); the cursor stands where it began.
void RemoveCharacter(LineEditor* e, const FieldText& text, int k) {
  const FieldCharacter& c = text.characters[std::size_t(k)];
  auto* fresh = static_cast<char*>(AllocText(std::size_t(e->length - c.bytes) + 1));
  std::memcpy(fresh, e->buffer, std::size_t(c.at));
  std::memcpy(fresh + c.at, e->buffer + c.at + c.bytes, std::size_t(e->length - c.at - c.bytes) + 1);
  ReplaceBuffer(e, fresh, e->length - c.bytes, c.at);
}

// Puts the cursor at position and lays the field out afresh, as a new text would be: at the
// start the text shows from its first character, at the end its last characters fill the field.
void JumpTo(LineEditor* e, int position) {
  e->index = int16_t(position);
  Reposition(e, 0, 1);
}

// A row of cells to draw: CP437 bytes, and the glyphs of the cells that show one.
struct CellRow {
  explicit CellRow(int width) : bytes(std::size_t(std::max(width, 0)), ' '), glyphs(bytes.size(), 0) {}
  void Put(const FieldCharacter& c, int x) {
    std::size_t length = 0;
    if (const uint32_t glyph = GlyphFormAt(c.cells, 0, length); glyph != 0) {
      for (int i = 0; i < c.width; ++i) {
        bytes[std::size_t(x + i)] = kGlyphStandIn;
        glyphs[std::size_t(x + i)] = i == 0 ? glyph : console::kGlyphTail;
      }
      hasGlyphs = true;
    } else {
      std::copy_n(c.cells.begin(), std::min<std::size_t>(c.cells.size(), std::size_t(c.width)), bytes.begin() + x);
    }
  }
  void Draw(Pane* pane, Ref<Collection>& clip, int x, int y) const {
    DrawText(pane, bytes.data(), int(bytes.size()), clip, x, y, hasGlyphs ? glyphs.data() : nullptr);
  }
  std::string bytes;
  std::vector<uint32_t> glyphs;
  bool hasGlyphs = false;
};

void DrawField(LineEditor* e) {
  PaneClip clip(e);
  const int w = e->Width();
  const int row = e->prompt != nullptr ? 1 : 0;
  const bool focused = IsFocused(e);
  const FieldText text = Measure(e);
  const int k = text.CharacterAt(e->index);
  // The cursor's character first, so the marks and the text leave it standing; a blank at
  // the end of the text, or where the field is too narrow for the character.
  const int cursorWidth = text.WidthOf(k);
  CellRow cursor(k < text.Count() && cursorWidth <= w - e->column ? cursorWidth : 1);
  if (k < text.Count() && cursorWidth <= w - e->column) cursor.Put(text.characters[std::size_t(k)], 0);
  SetColours(e, focused ? CursorColours : ListColours);
  cursor.Draw(e, clip.region, e->column, row);
  GotoPaneXY(e, e->column, row, 1);

  SetColours(e, focused ? ListColours : DimCursorColours);
  const bool rightMark = e->moreRight != 0 && w >= kMarkWidth;
  if (e->moreLeft != 0) DrawText(e, "...", kMarkWidth, clip.region, 0, row);
  if (rightMark) DrawText(e, "...", kMarkWidth, clip.region, w - kMarkWidth, row);
  // The text from the cell shown in column 0; a character only part of which would show
  // beside a mark or the field's edge is left out whole.
  const int start = text.CellOf(k) - e->column;
  const int left = e->moreLeft != 0 ? kMarkWidth : 0;
  const int right = rightMark ? w - kMarkWidth : w;
  CellRow shown(w);
  if (start >= 0) {
    for (const FieldCharacter& c : text.characters) {
      const int x = c.cell - start;
      if (x >= right) break;
      if (x >= left && x + c.width <= right) shown.Put(c, x);
    }
  }
  shown.Draw(e, clip.region, 0, row);

  SetColours(e, NormalColours);
  if (e->prompt != nullptr) {
    const int n = std::min(int(std::strlen(e->prompt)), w);
    DrawText(e, e->prompt, n, clip.region, 0, 0);
  }
  Ref<Rect> area(PaneRect(e));
  FillChar(e, area.get(), ' ', clip.region);
}

// The UTF-8 bytes of the character typed last.
std::string TypedCharacter() {
  std::string bytes;
  if (const char32_t c = console::LastTypedCharacter(); c != 0) console::AppendUtf8(bytes, c);
  return bytes;
}

}  // namespace

int LineEditor::MHandleJobI() {
  if (WantsKeys(this)) {
    SetAnchor(this, nullptr);
    bool taken = false;
    if (MatchKey(this, keys::kLeft, "Left")) {
      taken = true;
      if (index > 0) Reposition(this, -1, 0);
    }
    if (MatchKey(this, keys::kRight, "Right")) {
      taken = true;
      if (index < length) Reposition(this, +1, 0);
    }
    if (MatchKey(this, keys::kBackspace, "Backspace")) {
      taken = true;
      if (index > 0) {
        const FieldText text = Measure(this);
        RemoveCharacter(this, text, text.CharacterAt(index) - 1);
      }
    }
    if (int key = MatchKeyRange(this, firstCharacter, 126, "Path Character"); key != 0) {
      taken = true;
      // Chosen from a menu, the command stands for the whole range: an "X" goes in.
      const char character = key == -1 ? 'X' : char(key);
      InsertBytes(this, std::string_view(&character, 1));
    }
    // A character beyond ASCII, typed into a host field. Not offered in the menu: "Path
    // Character" stands for typing, and a menu could not say which character.
    if (hostText != 0 && job->kind == kKeyJob && MatchKey(this, console::kKeyCharacter, nullptr)) {
      taken = true;
      InsertBytes(this, TypedCharacter());
    }
    // The usual editing keys of a text field, stated after the four above so that the menu
    // lists those first.
    if (MatchKey(this, keys::kHome, "Start of field")) {
      taken = true;
      JumpTo(this, 0);
    }
    if (MatchKey(this, keys::kEnd, "End of field")) {
      taken = true;
      JumpTo(this, length);
    }
    if (MatchKey(this, keys::kDelete, "Delete")) {
      taken = true;
      if (index < length) {
        // The text may now fit at the right: the view slides.
        const FieldText text = Measure(this);
        RemoveCharacter(this, text, text.CharacterAt(index));
      }
    }
    if (MatchKey(this, kCtrlU, "Clear field")) {
      taken = true;
      SetEditText(this, "");
    }
    if (taken) ShowPane(this);
    return 0;
  }
  if (IsDisplay(job)) DrawField(this);
  return 0;
}
