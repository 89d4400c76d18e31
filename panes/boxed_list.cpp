// Boxed lists and select lists.
#include "panes/boxed_list.h"

#include <algorithm>

#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/key_codes.h"

namespace {

Ref<Item> TitleItem(const char* title) { return Adopt<Item>(MakeText(title != nullptr ? title : "")); }

}  // namespace

BoxedList::BoxedList(Pane* parent, Cursor* listCursor, Ref<Item> title, int style)
    : ListPane(parent, listCursor), frame(new Frame(this, std::move(title), this, style)) {}

BoxedList::BoxedList(Pane* parent, Cursor* listCursor, const char* title, int style)
    : BoxedList(parent, listCursor, TitleItem(title), style) {}

BoxedList::~BoxedList() {
  // Hidden first, so the screen behind is repainted once, without the frame going alone.
  HidePane(this);  // a shown pane leaves the screen first
  DestroyChild(frame);
}

void BoxedList::MShowV() {
  ShowPane(frame);
  ListPane::MShowV();
}

void BoxedList::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  frame->MSetRectV(0, 0, Width() - 1, Height() - 1);
  SetArea(2, 2, Width() - 3, Height() - 3);
}

XY* BoxedList::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> most(std::move(maximum));
  if (!most) {
    console::Console& screen = console::Active();
    most = Adopt(MakeXY(screen.Width(), screen.Height()));
  }
  Ref<XY> inner(InnerSize(frame, most->x, most->y));
  // The frame's title and legend need this much width inside the box.
  Ref<XY> least(MinInnerWidth(frame, most));
  Ref<XY> list(ListPane::MBestInRangeSizeUXY(least, inner));
  const int w = std::max<int>(list->x, least->x) + 4;
  return MakeXY(std::min<int>(w, std::max<int>(most->x, 0)), std::min<int>(list->y + 4, std::max<int>(most->y, 0)));
}

int BoxedList::MHandleJobI() {
  if (IsDisplay(job)) {
    // The frame takes its lines first; the list paints the inner area and blanks what the
    // frame left of the pane (nothing, when the frame covers it all).
    PassToChild(frame);
    return ListPane::MHandleJobI();
  }
  ListPane::MHandleJobI();
  return PassToChild(frame);
}

SelectList::SelectList(Pane* parent, Cursor* listCursor, Ref<Item> title, int style)
    : BoxedList(parent, listCursor, std::move(title), style) {
  cursor->Back(1);
  cursor->Forward(1);
}

SelectList::SelectList(Pane* parent, Cursor* listCursor, const char* title, int style)
    : SelectList(parent, listCursor, TitleItem(title), style) {}

int SelectList::MHandleJobI() {
  int result = 0;
  if (CurrentItem(this) != nullptr && MatchKey(this, keys::kEnter, "Select")) {
    Ref<Rect> row(MakeRect(rows.left, cursorTop, rows.left, cursorBottom - 1));
    SetAnchor(this, row.get());
    selected = 1;
    result = 1;
  }
  return result | BoxedList::MHandleJobI();
}
