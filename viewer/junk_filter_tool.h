// JunkFilterTool: how the file browser draws a line, with or without its non-text bytes.
//
// With the filter on, a line shows its printable characters only: carriage returns, other
// control characters and bytes 128-255 are dropped, tabs become blanks up to the next column
// that is a multiple of 8. With the filter off every byte is written (a tab still moves on to
// the next tab stop). Alt-J on the browsed list swaps the list's tool for the other variant.
//
// A line is read in one of two character forms. The CP437 form shows each byte as the PC's
// glyph, as DOS files were written. The UTF-8 form shows UTF-8 text as its characters (wide
// ones in two cells, combining marks with their letter), each byte that is no UTF-8 escaped as
// "\xNN", and control characters as the CP437 form does. Unless chosen, the form follows the
// file: UTF-8 when its first kilobytes hold more UTF-8 characters beyond ASCII than bytes that
// are no UTF-8, else CP437 (so an ASCII file reads as it always did). Alt-K switches to the
// other form. A row that is a piece of a long line (files/line_cursor.h) shows a character
// the cut falls inside whole, in the piece that holds its first byte.
#pragma once
#include <cstdint>

#include "files/open_file.h"
#include "viewer/titled_tool.h"

// The character forms of a browsed line: by what the file holds, or chosen.
enum CharacterForm : int16_t { kFormOfTheFile = 0, kFormCp437 = 1, kFormUtf8 = 2 };

class JunkFilterTool : public TitledTool {
 public:
  JunkFilterTool(const char* title, int showJunk, int characters = kFormOfTheFile);

  UnequalFunction MGetUnequalPFI() override;  // the titled tool's equality and showJunk
  using TitledTool::MOutItemToV;
  // A LineRow: its bytes through the filter; EmptyItem: the title; else the plain form.
  void MOutItemToV(Item* item, DFStream& stream) override;
  // Alt-J as the list's current key: a new tool with the same title and the filter swapped.
  Tool* MActUTool(Pane* list, Item* current) override;
  // The tool for a key: the swapped variant for Alt-J, else null.
  JunkFilterTool* MToggledUTool(int key);
  // A new tool that writes the rows of the current row's file in the other character form
  // (the browser's Alt-K, stated among its own commands after the list's).
  Ref<JunkFilterTool> OtherCharacterForm(Item* current) const;
  // The form the rows of the file are written in (kFormCp437 or kFormUtf8).
  int FormFor(OpenFile* file) const;

  int16_t showJunk;    // 0: the filter is on
  int16_t characters;  // a CharacterForm
};

// Whether the file's first kilobytes read as UTF-8: more characters beyond ASCII than bytes
// that are no UTF-8.
bool StartsAsUtf8(OpenFile* file);

