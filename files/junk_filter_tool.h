// JunkFilterTool: how the file browser draws a line, with or without its non-text bytes.
//
// With the filter on, a line shows its printable characters only: carriage returns, other
// control characters and bytes 128-255 are dropped, tabs become blanks up to the next column
// that is a multiple of 8. With the filter off every byte is written (a tab still moves on to
// the next tab stop). Alt-J on the browsed list swaps the list's tool for the other variant.
#pragma once
#include <cstdint>

#include "files/titled_tool.h"

class JunkFilterTool : public TitledTool {
 public:
  JunkFilterTool(const char* title, int showJunk);

  UnequalFunction MGetUnequalPFI() override;  // the titled tool's equality and showJunk
  using TitledTool::MOutItemToV;
  // A LineRow: its bytes through the filter; EmptyItem: the title; else the plain form.
  void MOutItemToV(Item* item, DFStream& stream) override;
  // Alt-J as the list's current key: a new tool with the same title and the filter swapped.
  Tool* MActUTool(Pane* list, Item* current) override;
  // The tool for a key: the swapped variant for Alt-J, else null.
  JunkFilterTool* MToggledUTool(int key);

  int16_t showJunk;  // 0: the filter is on
};

