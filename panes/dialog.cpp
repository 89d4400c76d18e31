// Dialogs: focus among the gadgets, the dialog's own keys, layout and size.
//
// The focus is the `active` flag of one gadget; it need not be the front child, as Tab moves
// it through the children in order. Layout and best size walk the children in the same
// order, so the focus moves down the screen.
#include "panes/dialog.h"

#include <algorithm>
#include <vector>

#include "foundation/ref.h"
#include "panes/drawing.h"
#include "panes/frame.h"
#include "panes/key_codes.h"

namespace {

std::vector<Pane*> Gadgets(Dialog* dialog) {
  std::vector<Pane*> gadgets;
  ForEachItem(dialog->children, [&](Item* item) { gadgets.push_back(static_cast<Pane*>(item)); });
  return gadgets;
}

}  // namespace

Dialog::Dialog(Pane* parent, Ref<Item> title, Pane* content)
    : ContainerPane(parent), frame(new Frame(this, std::move(title), content, kStandardFrame)) {}

Dialog::Dialog(Pane* parent, const char* title, Pane* content)
    : ContainerPane(parent), frame(new Frame(this, title, content, kStandardFrame)) {}

Dialog::~Dialog() {
  // The frame goes without asking the dialog, itself on its way out, to paint over it.
  Frame* owned = frame;
  frame = nullptr;
  owned->state = kPaneHidden;
  DestroyPane(owned);
}

void AddGadget(Dialog* dialog, Pane* gadget) {
  AddChild(dialog, gadget);
  for (Pane* child : Gadgets(dialog)) {
    if (child != gadget) child->MSetActiveV(0);
  }
  gadget->MSetActiveV(1);
}

Pane* FocusedGadget(Dialog* dialog) {
  for (Pane* child : Gadgets(dialog)) {
    if (child->active == 1) return child;
  }
  return nullptr;
}

void MoveFocus(Dialog* dialog, int delta) {
  TheScreen().cursorRequestX = -1;
  TheScreen().cursorRequestY = -1;
  std::vector<Pane*> gadgets = Gadgets(dialog);
  if (gadgets.empty()) return;
  const int n = int(gadgets.size());
  int from = 0;
  for (int i = 0; i < n; ++i) {
    if (gadgets[i]->active == 1) {
      from = i;
      gadgets[i]->MSetActiveV(0);
      break;
    }
  }
  const int to = ((from + delta) % n + n) % n;
  gadgets[to]->MSetActiveV(1);
}

void Dialog::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  const int w = Width();
  const int h = Height();
  if (frame != nullptr) frame->MSetRectV(0, 0, w - 1, h - 1);
  Ref<XY> inner(InnerSize(frame, w, h));
  int y = 2;
  bool first = true;
  for (Pane* gadget : Gadgets(this)) {
    if (!first) y += 1;  // a blank row between two gadgets
    first = false;
    Ref<XY> best(BestSize(gadget, inner));
    gadget->MSetRectV(2, y, 2 + inner->x - 1, y + best->y - 1);
    y += best->y;
  }
}

XY* Dialog::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> bound(std::move(maximum));
  if (!bound) {
    console::Console& screen = console::Active();
    bound = Adopt(MakeXY(screen.Width(), screen.Height()));
  }
  Ref<XY> inner(InnerSize(frame, bound->x, bound->y));
  Ref<XY> least(MinInnerWidth(frame, bound));
  int w = 0;
  int h = 0;
  bool first = true;
  for (Pane* gadget : Gadgets(this)) {
    Ref<XY> best(BestSize(gadget, inner));
    w = std::max(w, int(best->x));
    h += best->y + (first ? 0 : 1);
    first = false;
  }
  return MakeXY(std::max(int(least->x), w) + 4, std::max(0, h) + 4);
}

int Dialog::MHandleJobI() {
  // Every gadget first: keys and help reach only the focused one.
  int a = ContainerPane::MHandleJobI();
  if (MatchKey(this, keys::kEnter, "Okay/Proceed")) {
    confirmed = 1;
    a = 1;
  }
  if (WantsKeys(this) && children->count > 1) {
    while (KeyGroup(this, "Dialog gadjet cursor movement")) {
      if (MatchKey(this, keys::kTab, "Dialog cursor forward")) MoveFocus(this, +1);
      if (MatchKey(this, keys::kShiftTab, "Dialog cursor backward")) MoveFocus(this, -1);
    }
  }
  int b = frame != nullptr ? PassToChild(frame) : 0;
  if (IsDisplay(job)) {
    SetColours(this, colours);
    PaneClip clip(this);
    Ref<Rect> area(PaneRect(this));
    FillChar(this, area.get(), ' ', clip.region);
  }
  return a | b;
}
