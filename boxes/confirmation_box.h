// ConfirmationBox: the one modal box for every question and every message.
//
// In question mode it asks for Y or N ("Are you sure you want to do this (Y/N) ?"), in
// message mode for Enter ("Press the <Enter> key to continue."); in choice mode (question 2)
// also for A, "yes to this and all that follow", which gives kAnswerAll. Esc abandons. The
// message pane shows the text followed by the prompt, the title pane (a plain frame) the
// title on the top line. Run modally, the box's result is 1 (accepted) or 2 (abandoned).
//
//   auto* box = new ConfirmationBox(Adopt<Item>(MakeText("Delete failed.")), 0, nullptr, nullptr);
//   int result = box->MRunI();
//   DestroyPane(box);
#pragma once
#include <cstdint>

#include "panes/frame.h"
#include "panes/text_pane.h"

class ConfirmationBox : public Pane {
 public:
  // message: a text item or a collection of them (null: the empty collection).
  // title: null means "Confirmation".
  ConfirmationBox(Ref<Item> message, int question, Pane* parent, const char* title);
  ~ConfirmationBox() override;

  void MSetRectV(int left, int top, int right, int bottom) override;
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  int MHandleJobI() override;

  TextPane* messagePane;  // owned
  Frame* titlePane;       // owned
  int16_t question;
};
