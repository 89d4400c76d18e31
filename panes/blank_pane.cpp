// Blank panes.
#include "panes/blank_pane.h"

#include "panes/drawing.h"

// Jobs other than display return untouched; the fill is limited to the clip's region.
int BlankPane::MHandleJobI() {
  if (!IsDisplay(job)) return 0;
  SetColours(this, colours);
  PaneClip clip(this);
  Ref<Rect> area(PaneRect(this));
  FillChar(this, area.get(), ' ', clip.region);
  return 0;
}
