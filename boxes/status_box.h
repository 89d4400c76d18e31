// StatusBox: a progress notice on the screen while some work runs.
//
// The box appears as soon as it is built ("Copying C:\A\X.TXT") and stays until it is
// destroyed, which puts back what was under it. It takes no keys of its own. Its message is
// written by a CentredTextTool, which centres every line of the text in the box.
//
//   {
//     auto* box = new StatusBox(nullptr, "Reading and sorting directory.");
//     ReadEverything();
//     DestroyPane(box);
//   }
#pragma once

#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/frame.h"

// Writes a text item's characters and centres every line of the stream's box.
class CentredTextTool : public Tool {
 public:
  void MOutItemToV(Item* item, DFStream& stream) override;
  using Tool::MOutItemToV;
};

class StatusBox : public Pane {
 public:
  // Lays the box out near the anchor and draws it at once.
  StatusBox(Pane* parent, const char* message);
  ~StatusBox() override;  // hides the box, destroys the title pane

  // Shows a new message (how far the work got): the box is drawn again, and placed anew
  // when the text needs another size.
  void SetText(const char* text);

  void MSetRectV(int left, int top, int right, int bottom) override;
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  int MHandleJobI() override;

  Frame* titlePane;    // owned; no title text
  Ref<TextItem> message;
  Ref<Tool> tool;
};
