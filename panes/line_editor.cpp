// The line editor: editing keys, the visible part of the field, and its drawing.
//
// The edit buffer is a heap text that every edit replaces with a new one (insertion and
// deletion copy around the cursor), and the text pane's text is always a text item of it.
// What part of the text shows is kept by `column` (where the cursor's character stands)
// and the two "..." flags; Reposition derives them anew after every move.
#include "panes/line_editor.h"

#include <algorithm>
#include <cstring>

#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/drawing.h"
#include "panes/key_codes.h"

namespace {

constexpr int kMarkWidth = 3;  // "..."
constexpr KeyCode kCtrlU = 21;

// A heap copy of at most max characters of text (null: empty); the length through *length.
char* CopyField(const char* text, int max, int16_t* length) {
  std::size_t n = text == nullptr ? 0 : strnlen(text, std::size_t(max));
  auto* copy = static_cast<char*>(AllocText(n + 1));
  if (n > 0) std::memcpy(copy, text, n);
  copy[n] = '\0';
  if (length != nullptr) *length = int16_t(n);
  return copy;
}

// One pass of the repositioning steps; the flags of the previous state bound the column.
void RepositionPass(LineEditor* e, int delta) {
  const int w = e->Width();
  int index = std::clamp(e->index + delta, 0, int(e->length));
  int column = e->column + delta;
  column = std::max(column, e->moreLeft != 0 ? kMarkWidth : 0);
  const int upper = std::max(0, w - (e->moreRight != 0 ? kMarkWidth : 0) - 1);
  column = std::min(column, upper);
  // The shown part never starts before the text: a column right of the cursor's index
  // would draw from before the buffer.
  column = std::max(0, std::min(column, index));
  const int after = e->length - index;
  const int hidden = index - column;
  if (hidden > 0) {
    // Text hidden at the left while the right end of the field is empty: slide right.
    const int free = w - 1 - (column + after);
    if (free > 0) column += std::min(hidden, free);
  }
  e->index = int16_t(index);
  e->column = int16_t(column);
  e->moreLeft = index > column ? 1 : 0;
  // Compared unsigned, as the field's width less the column can be negative for a field of
  // no width, which hides nothing.
  e->moreRight = uint32_t(after) > uint32_t(w - column - 1) ? 1 : 0;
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
  const int16_t left = editor->moreLeft;
  const int16_t right = editor->moreRight;
  RepositionPass(editor, delta);
  // A pass that has just hidden text at one end bounded the column by the old flags, so the
  // cursor may stand under the new "..." mark: one more pass under the new flags settles it.
  const int w = editor->Width();
  const bool underLeft = editor->moreLeft != 0 && left == 0 && editor->column < kMarkWidth;
  const bool underRight =
      editor->moreRight != 0 && right == 0 && editor->column > w - kMarkWidth - 1;
  if (underLeft || underRight) RepositionPass(editor, 0);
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
  int w = length + 1;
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

// Replaces the buffer with one that has the character inserted at the cursor.
void InsertCharacter(LineEditor* e, char character) {
  // The field is full: the key is taken and nothing changes.
  if (e->length >= LineEditor::kMaxEditLength) return;
  auto* fresh = static_cast<char*>(AllocText(std::size_t(e->length) + 2));
  std::memcpy(fresh, e->buffer, std::size_t(e->index));
  fresh[e->index] = character;
  std::memcpy(fresh + e->index + 1, e->buffer + e->index, std::size_t(e->length - e->index) + 1);
  FreeBlock(e->buffer);
  e->buffer = fresh;
  ++e->length;
  Reposition(e, +1, 0);
  e->text.Reset(MakeText(e->buffer));
}

// Replaces the buffer with one that lacks the character at position (0 .. length - 1).
void RemoveCharacter(LineEditor* e, int position) {
  auto* fresh = static_cast<char*>(AllocText(std::size_t(e->length)));
  std::memcpy(fresh, e->buffer, std::size_t(position));
  std::memcpy(fresh + position, e->buffer + position + 1, std::size_t(e->length - position));
  FreeBlock(e->buffer);
  e->buffer = fresh;
  --e->length;
  e->text.Reset(MakeText(e->buffer));
}

// Puts the cursor at position and lays the field out afresh, as a new text would be: at the
// start the text shows from its first character, at the end its last characters fill the field.
void JumpTo(LineEditor* e, int position) {
  e->index = int16_t(position);
  Reposition(e, 0, 1);
}

void DrawField(LineEditor* e) {
  PaneClip clip(e);
  const int w = e->Width();
  const int row = e->prompt != nullptr ? 1 : 0;
  const bool focused = IsFocused(e);
  // The cursor's character first, so the marks and the text leave it standing.
  const char under = e->index < e->length ? e->buffer[e->index] : ' ';
  SetColours(e, focused ? CursorColours : ListColours);
  PutCharAt(e, under, e->column, row, clip.region);
  GotoPaneXY(e, e->column, row, 1);

  SetColours(e, focused ? ListColours : DimCursorColours);
  if (e->moreLeft != 0) DrawText(e, "...", kMarkWidth, clip.region, 0, row);
  if (e->moreRight != 0 && w >= kMarkWidth) DrawText(e, "...", kMarkWidth, clip.region, w - kMarkWidth, row);
  const int start = e->index - e->column;
  const int count = std::min(e->length - start, w);
  if (start >= 0 && count > 0) DrawText(e, e->buffer + start, count, clip.region, 0, row);
  Ref<Rect> field(MakeRect(0, row, w - 1, row));
  FillChar(e, field.get(), ' ', clip.region);

  SetColours(e, NormalColours);
  if (e->prompt != nullptr) {
    const int n = std::min(int(std::strlen(e->prompt)), w);
    DrawText(e, e->prompt, n, clip.region, 0, 0);
  }
  Ref<Rect> area(PaneRect(e));
  FillChar(e, area.get(), ' ', clip.region);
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
        RemoveCharacter(this, index - 1);
        Reposition(this, -1, 0);
      }
    }
    if (int key = MatchKeyRange(this, firstCharacter, 126, "Path Character"); key != 0) {
      taken = true;
      // Chosen from a menu, the command stands for the whole range: an "X" goes in.
      InsertCharacter(this, key == -1 ? 'X' : char(key));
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
        RemoveCharacter(this, index);
        Reposition(this, 0, 0);  // text may now fit at the right: the view slides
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
