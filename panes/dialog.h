// Dialogs: a framed window of gadgets stacked one under the other.
//
// The gadgets (line editors, lists, text panes) are the dialog's children, front first, and
// are laid out in that order from the top, one blank row between two. The gadget added last
// is at the top and has the focus; Tab moves the focus down, Shift-Tab up, both wrapping
// round, and exist only with more than one gadget. Keys go to the focused gadget first; what
// it leaves, the dialog takes (Enter, "Okay/Proceed": `confirmed` and the loop ends with 1),
// and what the dialog leaves, the frame takes (Esc abandons with 2, F10 the menu, F1 help).
//
// Gadgets belong to whoever built them, who destroys them after reading their contents;
// the dialog holds a user of each while they are its children.
//
//   auto* dialog = new Dialog(nullptr, "Include path", nullptr);
//   auto* path = new LineEditor(dialog, "C:\\", "Path");
//   AddGadget(dialog, path);
//   if (dialog->MRunI() == 1 && dialog->confirmed) Include(path->buffer);
//   DestroyPane(path);
//   DestroyPane(dialog);
#pragma once
#include <cstdint>

#include "panes/container_pane.h"

class Frame;

class Dialog : public ContainerPane {
 public:
  // title: a text item or a collection of texts (null: the empty text).
  // content: the pane whose commands the menu lists (null: the dialog).
  Dialog(Pane* parent, Ref<Item> title, Pane* content);
  Dialog(Pane* parent, const char* title, Pane* content);
  ~Dialog() override;  // destroys the frame; the gadgets are their builders' to destroy

  // The frame over the whole rectangle, the gadgets stacked inside it.
  void MSetRectV(int left, int top, int right, int bottom) override;
  // The widest gadget and the sum of their heights (a blank row between two), at least as
  // wide as the frame's title and legend, plus the frame; not cut to the maximum.
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  int MHandleJobI() override;

  int16_t confirmed = 0;  // 1 once Enter confirmed the dialog
  Frame* frame;           // owned
};

// Adds the gadget (in front, so at the top) and gives it the focus.
void AddGadget(Dialog* dialog, Pane* gadget);
// Moves the focus delta gadgets on in children order (down the dialog), wrapping round.
void MoveFocus(Dialog* dialog, int delta);
// The gadget that has the focus, or null.
Pane* FocusedGadget(Dialog* dialog);
