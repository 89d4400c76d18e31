// StatusBox and its CentredTextTool.
#include "boxes/status_box.h"

#include <algorithm>

#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/drawing.h"
#include "panes/item_image.h"
#include "interaction/long_work.h"
#include "panes/region.h"

namespace {

// A box shown during long work is written out with the work's next look at the keyboard
// (within this many milliseconds while it reports) when the screen was written out just now.
constexpr int kShortBoxMs = 40;

// Writes the box out to the terminal, unless long work is under way and the screen was
// written out a moment ago: then a box that lives a few milliseconds (one small directory
// copied or deleted) costs no terminal write of its own, and a longer one shows soon.
void ShowSoon() {
  if (LongWorkUnderWay() && console::Active().FlushedWithin(kShortBoxMs)) return;
  console::Active().Flush();
}

}  // namespace

void CentredTextTool::MOutItemToV(Item* item, DFStream& stream) {
  if (auto* text = dynamic_cast<TextItem*>(item)) {
    stream.write(text->text, text->length);
  } else if (item != nullptr) {
    Tool::MOutItemToV(item, stream);
  }
  stream.CenterLines();
}

StatusBox::StatusBox(Pane* parentPane, const char* text)
    : Pane(parentPane),
      titlePane(new Frame(this, Ref<Item>(), this, kPlainFrame)),
      message(MakeText(text != nullptr ? text : "")),
      tool(new CentredTextTool) {
  MFitV();
  ShowPane(this);
  ShowSoon();
}

StatusBox::~StatusBox() {
  // Off the screen first: what was under the box is painted again.
  HidePane(this);  // a shown pane leaves the screen first
  ShowSoon();
  DestroyChild(titlePane);
  message = nullptr;
  tool = nullptr;
}

void StatusBox::SetText(const char* text) {
  message.Reset(MakeText(text != nullptr ? text : ""));
  // Placed anew for the new text; what the old box covered and the new one does not is
  // painted again from below.
  RefitPane(this);
  ShowSoon();
}

void StatusBox::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  titlePane->MSetRectV(0, 0, Width() - 1, Height() - 1);
}

XY* StatusBox::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> most(MaximumOrScreen(std::move(maximum)));
  Ref<XY> inner(InnerSize(titlePane, most->x, most->y));
  if (inner->x <= 0 || inner->y <= 0) return MakeXY(std::max<int>(0, most->x), std::max<int>(0, most->y));
  Ref<XY> text(ItemImageSize(tool.get(), message, inner));
  Ref<XY> least(MinInnerWidth(titlePane, most));
  const int w = std::min<int>(std::max<int>(text->x, least->x), inner->x) + 4;
  return MakeXY(w, text->y + 4);
}

int StatusBox::MHandleJobI() {
  if (IsDisplay(job)) {
    {
      PaneClip clip(this);
      const int w = Width() - 4;
      const int h = Height() - 4;
      if (w > 0 && h > 0) {
        SetColours(this, NormalColours);
        DrawItem(tool.get(), message, this, 2, 2, Adopt(MakeXY(w, h)), clip.region);
      }
    }
    PassToChild(titlePane);
    PaneClip rest(this);
    SetColours(this, NormalColours);
    Ref<Rect> whole(PaneRect(this));
    FillChar(this, whole.get(), ' ', rest.region);
    return 0;
  }
  return PassToChild(titlePane);
}
