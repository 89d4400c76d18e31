// panedemo: a backdrop pane over the whole screen and a text pane fitted near the anchor,
// on the real terminal. End-to-end tests resize the terminal and read what is repainted.
//
//   panedemo        q ends the program
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "panes/blank_pane.h"
#include "panes/drawing.h"
#include "panes/text_pane.h"

namespace {

class Backdrop : public BlankPane {
 public:
  Backdrop() { colours = ListColours; }
  int MHandleJobI() override {
    if (MatchKey(this, 'q', "Quit")) return 1;
    if (!IsDisplay(job)) return 0;
    // Dots rather than blanks, so a screen capture shows every cell the backdrop painted.
    SetColours(this, colours);
    PaneClip clip(this);
    Ref<Rect> area(PaneRect(this));
    FillChar(this, area.get(), '.', clip.region);
    return 0;
  }
};

}  // namespace

int main() {
  {
    auto* backdrop = new Backdrop;
    FillParent(backdrop);
    ShowPane(backdrop);
    auto* note = new TextPane(nullptr, "Pane demo");
    note->MFitV();
    ShowPane(note);
    // The note has the focus; keys go to the backdrop's own loop.
    RunEventLoop(backdrop, 1);
    DestroyPane(note);
    DestroyPane(backdrop);
  }
  while (TheLRUHeap().MDropI() != 0) {
  }
  return 0;
}
