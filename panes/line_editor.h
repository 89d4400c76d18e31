// The line editor: the one text-entry gadget, a one-line field for a path, a mask or a name.
//
// It is a text pane whose text is the edit buffer, with an optional prompt on the line above
// the field. Only the characters that occur in DOS paths and masks can be typed ("!" to "~");
// a blank is left to other handlers. Left and Right move the cursor, Backspace deletes the
// character before it; Home and End go to the ends of the field, Delete removes the character
// under the cursor and Ctrl-U clears the field. A field narrower than its text shows the part
// around the cursor, with "..." marking hidden text at either end (Reposition keeps the cursor
// in view). The field holds at most kMaxEditLength characters; further typed characters are
// taken and ignored.
//
//   auto* editor = new LineEditor(dialog, "C:\\WORK", "Include path");
//   AddGadget(dialog, editor);
//   if (dialog->MRunI() == 1) Use(editor->buffer);
#pragma once
#include <cstdint>

#include "panes/text_pane.h"

class LineEditor : public TextPane {
 public:
  static constexpr int kMaxEditLength = 4095;

  // Both texts are copied; null gives an empty field and no prompt.
  LineEditor(Pane* parent, const char* initial, const char* prompt);
  ~LineEditor() override;

  // Stores the rectangle and recomputes the cursor column from scratch.
  void MSetRectV(int left, int top, int right, int bottom) override;
  // (length + 1, 1); with a prompt (max(length + 1, prompt length), 2); cut to the maximum.
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  // The editing keys, and the field's drawing. Always 0: the editor never ends a loop.
  int MHandleJobI() override;

  int Length() const { return length; }

  int16_t column = 0;     // the pane column showing the character at the cursor
  int16_t index = 0;      // cursor position in buffer, 0 .. length
  int16_t moreLeft = 0;   // text hidden before the shown part
  int16_t moreRight = 0;  // text hidden after the shown part
  int16_t length = 0;     // characters in buffer (set with it: declared first)
  char* buffer;           // heap text, owned, zero-terminated
  char* prompt;           // heap text or null, owned
  // The lowest character a key may insert: 33 for names and masks; 32 for fields that take
  // paths or new names, which may hold blanks on this host.
  int16_t firstCharacter = 33;
};

// Replaces the field's text with a copy of the text (null: empty), puts the cursor after the
// last character and recomputes the column from scratch.
void SetEditText(LineEditor* editor, const char* text);
// Moves the cursor by delta and keeps it visible in the field's width; reset starts from
// column 0 with nothing hidden.
void Reposition(LineEditor* editor, int delta, int reset);
