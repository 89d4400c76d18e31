// Text panes: one item written by a tool, between margins (titles, key legends, messages).
//
// The text is drawn as the full-width image of the item under the pane's format (by default
// a list format with blanks between items, which centres its lines), and the rest of the
// pane is blanked. Its best size is the item's fitted image plus the margins; an empty text
// asks for (0, 0). The line editor builds on it.
#pragma once

#include "panes/pane.h"

#include "foundation/tool.h"

class TextPane : public Pane {
 public:
  // The text of the string (null: the empty collection), the default format.
  TextPane(Pane* parent, const char* text);
  // Both given; null gives the defaults.
  TextPane(Pane* parent, Ref<Item> item, Ref<Tool> format);
  ~TextPane() override;

  void MSetRectV(int left, int top, int right, int bottom) override;
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  int MHandleJobI() override;

  int16_t marginX = 1;
  int16_t marginY = 0;
  Ref<Item> text;
  Ref<Tool> format;
  ScreenRect textArea{0, 0, -1, -1};  // pane coordinates
};

// The text pane's default format: items written as themselves with blanks between.
Ref<Tool> DefaultTextFormat();
// Replaces the text (null: the empty collection) and resets the format to the default.
void SetText(TextPane* pane, const char* text);
