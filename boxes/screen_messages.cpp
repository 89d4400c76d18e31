// The screen backend of messages: confirmation boxes and status boxes.
#include "boxes/screen_messages.h"

#include "boxes/confirmation_box.h"
#include "boxes/status_box.h"

int ScreenMessages::RunConfirmation(Ref<Item> message, int question, const char* title) {
  auto* box = new ConfirmationBox(std::move(message), question, nullptr, title);
  const int result = box->MRunI();
  // MRunI leaves the box alive, so it is destroyed here, after the result is taken.
  DestroyPane(box);
  return result;
}

// The token is the StatusBox pointer itself; the caller owns the box until it passes the token to
// CloseStatus.
void* ScreenMessages::OpenStatus(const char* text) { return new StatusBox(nullptr, text); }

void ScreenMessages::CloseStatus(void* token) { DestroyPane(static_cast<StatusBox*>(token)); }

void ScreenMessages::UpdateStatus(void* token, const char* text) {
  // The cast is unchecked, so the token must come from OpenStatus and not be closed yet.
  static_cast<StatusBox*>(token)->SetText(text);
}

ScreenMessages& TheScreenMessages() {
  static ScreenMessages messages;
  return messages;
}
