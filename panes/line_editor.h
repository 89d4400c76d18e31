// The line editor: the one text-entry gadget, a one-line field for a path, a mask or a name.
//
// It is a text pane whose text is the edit buffer, with an optional prompt on the line above
// the field. Only the characters that occur in DOS paths and masks can be typed ("!" to "~");
// a blank is left to other handlers. Left and Right move the cursor, Backspace deletes the
// character before it; Home and End go to the ends of the field, Delete removes the character
// under the cursor and Ctrl-U clears the field. A field narrower than its text shows the part
// around the cursor, with "..." marking hidden text at either end (Reposition keeps the cursor
// in view). The field holds at most kMaxEditLength bytes; further typed characters are taken
// and ignored.
//
// A field for a host name or a host path (hostText set) holds UTF-8 text: a character typed
// beyond ASCII goes in as its bytes, the cursor moves and deletes by whole characters (a
// character with its combining marks; a byte that is no UTF-8 on its own), and the field is
// laid out in screen cells, as the file list shows host names (text/screen_cells.h): a wide
// character takes two cells and is never cut in half by the field's edge or a "...", a byte
// that is no UTF-8 shows escaped. Bytes nobody edits come back as they were. Otherwise the
// field is one CP437 byte per cell, as DOS names are.
//
//   auto* editor = new LineEditor(dialog, "C:\\WORK", "Include path");
//   AddGadget(dialog, editor);
//   if (dialog->MRunI() == 1) Use(editor->buffer);
#pragma once
#include <cstdint>

#include "panes/text_pane.h"

class LineEditor : public TextPane {
 public:
  // One less than a host path may take (PATH_MAX 4096 with its terminating zero).
  static constexpr int kMaxEditLength = 4095;

  // Both texts are copied; null gives an empty field and no prompt.
  LineEditor(Pane* parent, const char* initial, const char* prompt);
  ~LineEditor() override;

  // Stores the rectangle and recomputes the cursor column from scratch.
  void MSetRectV(int left, int top, int right, int bottom) override;
  // (cells of the text + 1, 1); with a prompt (max(that, prompt length), 2); cut to the maximum.
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  // The editing keys, and the field's drawing. Always 0: the editor never ends a loop.
  int MHandleJobI() override;

  int Length() const { return length; }

  int16_t column = 0;     // the pane column showing the character at the cursor
  int16_t index = 0;      // cursor position in buffer, in bytes, 0 .. length
  int16_t moreLeft = 0;   // text hidden before the shown part
  int16_t moreRight = 0;  // text hidden after the shown part
  int16_t length = 0;     // bytes in buffer (set with it: declared first)
  char* buffer;           // heap text, owned, zero-terminated
  char* prompt;           // heap text or null, owned
  // The lowest character a key may insert: 33 for names and masks; 32 for fields that take
  // paths or new names, which may hold blanks on this host.
  int16_t firstCharacter = 33;
  // 1: the buffer is host text (UTF-8): typed characters beyond ASCII go in, and the field
  // moves, deletes and measures by characters and screen cells. 0: one CP437 byte a cell.
  int16_t hostText = 0;
};

// Replaces the field's text with a copy of the text (null: empty), puts the cursor after the
// last character and recomputes the column from scratch.
void SetEditText(LineEditor* editor, const char* text);
// Moves the cursor by delta characters and keeps it visible in the field's width; reset
// starts from column 0 with nothing hidden.
void Reposition(LineEditor* editor, int delta, int reset);
