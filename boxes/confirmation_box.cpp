// ConfirmationBox: layout, size and the answer keys.
#include "boxes/confirmation_box.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "interaction/message_box.h"
#include "panes/key_codes.h"

namespace {

// Builds a framed box that shows a message with a prompt beneath it and turns key presses into an
// answer code. The question value picks both the prompt and the keys accepted, so the two must
// change together. The constructor joins message and prompt into one text for the inner pane;
// sizing and placement then keep room around that pane for the frame.
constexpr const char* kQuestionPrompt = "\n\nAre you sure you want to do this (Y/N) ?";
constexpr const char* kChoicePrompt = "\n\nPress Y, A or N (Esc is N).";
constexpr const char* kMessagePrompt = "\n\nPress the <Enter> key to continue.";

// The message as the text pane would write it, followed by the prompt, as one text.
Item* MessageWithPrompt(Item* message, int question) {
  // The text is composed once, at construction; a null message leaves just the prompt.
  std::ostringstream text;
  if (message != nullptr) {
    Ref<Tool> format(DefaultTextFormat());
    WriteItem(format.get(), message, text);
  }
  text << (question == 2 ? kChoicePrompt : question != 0 ? kQuestionPrompt : kMessagePrompt);
  return MakeText(text.str());
}

}  // namespace

ConfirmationBox::ConfirmationBox(Ref<Item> message, int ask, Pane* parentPane, const char* title)
    : Pane(parentPane), question(int16_t(ask)) {
  messagePane = new TextPane(this, Adopt(MessageWithPrompt(message.get(), ask)), nullptr);
  titlePane = new Frame(this, title != nullptr ? title : "Confirmation", this, kPlainFrame);
}

ConfirmationBox::~ConfirmationBox() {
  HidePane(this);  // a shown pane leaves the screen first
  DestroyChild(messagePane);
  DestroyChild(titlePane);
}

void ConfirmationBox::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  titlePane->MSetRectV(0, 0, Width() - 1, Height() - 1);
  // The two-cell inset on every side takes four columns and four rows, matching the + 4 in
  // MBestInRangeSizeUXY.
  messagePane->MSetRectV(2, 2, Width() - 3, Height() - 3);
}

XY* ConfirmationBox::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> most(MaximumOrScreen(std::move(maximum)));
  Ref<XY> inner(InnerSize(titlePane, most->x, most->y));
  Ref<XY> text(BestSize(messagePane, inner));
  Ref<XY> least(MinInnerWidth(titlePane, most));
  // With text 30 wide, a least width of 12 and an inner width of 76, this gives 30 + 4 = 34.
  const int w = std::min<int>(std::max<int>(text->x, least->x), inner->x) + 4;
  const int h = std::min<int>(text->y, inner->y) + 4;
  return MakeXY(std::min<int>(w, std::max<int>(0, most->x)), std::min<int>(h, std::max<int>(0, most->y)));
}

int ConfirmationBox::MHandleJobI() {
  int result = 0;
  if (WantsKeys(this) != 0) {
    if (question != 0) {
      const int n = MatchKey(this, 'N', "Disable or abandon operation");
      const int nn = MatchKey(this, 'n', "Disable or abandon operation");
      const int y = MatchKey(this, 'Y', "Enable or perform operation");
      const int yy = MatchKey(this, 'y', "Enable or perform operation");
      // Yes gives 1 and no gives 2; 0 means no answer yet. All four matches are made beforehand,
      // so none is skipped once another succeeds.
      result = yy ? 1 : nn ? 2 : y ? 1 : n ? 2 : 0;
      if (question == 2) {
        // The third answer of a choice: yes to this and to all that follow.
        const int a = MatchKey(this, 'A', "Perform operation, and every one that follows");
        const int aa = MatchKey(this, 'a', "Perform operation, and every one that follows");
        if (result == 0 && (a != 0 || aa != 0)) result = kAnswerAll;
      }
    } else if (MatchKey(this, keys::kEnter, "Continue")) {
      result = 1;
    }
  }
  // Both children get their turn even after an answer; the message pane's result is dropped.
  PassToChild(messagePane);
  const int framed = PassToChild(titlePane);
  // The frame's result counts only when no answer key matched.
  if (result == 0) result = framed;
  return result;
}
