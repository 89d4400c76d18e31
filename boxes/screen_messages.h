// The screen as the place where messages, questions and progress notices appear.
//
// ShowMessage, AskYesNo, ShowTitledMessage, ShowErrorBox and StatusNotice (message_box.h)
// talk to a MessageBackend. This one shows them as real boxes: a modal ConfirmationBox for
// each message or question and a StatusBox for each notice. It is used whenever no other
// backend is installed and the screen is taken over (message_box.cpp asks for it), so the
// program needs no set-up of its own; tests install a MessageLog instead, which wins.
#pragma once

#include "interaction/message_box.h"

class ScreenMessages : public MessageBackend {
 public:
  int RunConfirmation(Ref<Item> message, int question, const char* title) override;
  void* OpenStatus(const char* text) override;
  void CloseStatus(void* token) override;
  void UpdateStatus(void* token, const char* text) override;
};

// The one screen backend (a static object).
ScreenMessages& TheScreenMessages();
