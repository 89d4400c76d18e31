// Text panes.
#include "panes/text_pane.h"

#include <algorithm>

#include "foundation/list_format.h"
#include "foundation/text_item.h"
#include "panes/drawing.h"
#include "panes/item_image.h"

namespace {

// Keeps one item and the tool that formats it, and turns them into a size request and a painted
// pane. The constructors and SetText replace null text with the empty collection, so measuring and
// drawing need no null checks. MSetRectV derives textArea from the margins, and MHandleJobI later
// paints inside it.
Item* TextOf(const char* text) {
  if (text == nullptr) return EmptyCollection();
  return MakeText(text);
}

}  // namespace

Ref<Tool> DefaultTextFormat() { return Ref<Tool>(MakeListFormat(nullptr, " ", 1)); }

TextPane::TextPane(Pane* parent, const char* characters)
    : Pane(parent), text(TextOf(characters)), format(DefaultTextFormat()) {}

TextPane::TextPane(Pane* parent, Ref<Item> item, Ref<Tool> tool)
    : Pane(parent),
      text(item != nullptr ? std::move(item) : Adopt<Item>(EmptyCollection())),
      format(tool != nullptr ? std::move(tool) : DefaultTextFormat()) {}

TextPane::~TextPane() {
  text = nullptr;
  format = nullptr;
}

void SetText(TextPane* pane, const char* characters) {
  pane->text.Reset(TextOf(characters));
  pane->format = DefaultTextFormat();
}

void TextPane::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  // Both ends are inclusive: a width of 20 with marginX 1 gives columns 1 to 18. Margins too big
  // for the pane leave right below left, which MHandleJobI takes as no room.
  textArea = ScreenRect{marginX, marginY, Width() - marginX - 1, Height() - marginY - 1};
}

XY* TextPane::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> bound(std::move(maximum));
  if (!bound) {
    console::Console& screen = console::Active();
    bound = Adopt(MakeXY(screen.Width(), screen.Height()));
  }
  // The text is measured in what the maximum leaves inside the margins.
  int w = std::max(0, bound->x - 2 * marginX);
  int h = std::max(0, bound->y - 2 * marginY);
  Ref<XY> fitted(ItemImageSize(format.get(), text, Adopt(MakeXY(w, h))));
  // Margins are added only to a non-zero extent: with marginX 1, a fitted width of 10 asks for 12.
  int width = fitted->x == 0 ? 0 : fitted->x + 2 * marginX;
  int height = fitted->y == 0 ? 0 : fitted->y + 2 * marginY;
  return MakeXY(width, height);
}

int TextPane::MHandleJobI() {
  if (!IsDisplay(job)) return 0;
  colours = IsFocused(this) ? FocusColours : NormalColours;
  SetColours(this, colours);
  PaneClip clip(this);
  const int w = textArea.right - textArea.left + 1;
  const int h = textArea.bottom - textArea.top + 1;
  if (w > 0 && h > 0) {
    DrawItem(format.get(), text, this, textArea.left, textArea.top, Adopt(MakeXY(w, h)), clip.region);
  }
  // The fill is given the whole pane, margins included, and runs even when no text fits.
  Ref<Rect> area(PaneRect(this));
  FillChar(this, area.get(), ' ', clip.region);
  return 0;
}
