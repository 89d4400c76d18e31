// Boxed lists: a list pane inside a frame that carries its title and key legend, and the
// select list, a boxed list whose loop ends when the user presses Enter on an item.
//
// The frame is a child of the list and its content pane is the list, so the frame hears
// only the keys the list left, and the menu it opens lists the list's commands first.
//
//   auto* picker = new SelectList(nullptr, new CollectionCursor(paths.Take()), "Path Picker",
//                                 kStandardFrame);
//   picker->MRunI();
//   if (picker->selected) Use(CurrentItem(picker));
//   DestroyPane(picker);
#pragma once

#include "panes/frame.h"
#include "panes/list_pane.h"

class BoxedList : public ListPane {
 public:
  // title: a text item or a collection of them, or a plain string.
  BoxedList(Pane* parent, Cursor* cursor, Ref<Item> title, int style);
  BoxedList(Pane* parent, Cursor* cursor, const char* title, int style);
  ~BoxedList() override;  // destroys the frame

  void MShowV() override;
  void MSetRectV(int left, int top, int right, int bottom) override;
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  int MHandleJobI() override;

  Frame* frame;  // owned
};

class SelectList : public BoxedList {
 public:
  // The cursor is put on the first item.
  SelectList(Pane* parent, Cursor* cursor, Ref<Item> title, int style);
  SelectList(Pane* parent, Cursor* cursor, const char* title, int style);

  int MHandleJobI() override;

  int16_t selected = 0;  // 1 once an item was chosen with Enter
};
