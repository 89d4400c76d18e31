// Painting left for later: the area is kept as one screen rectangle (painting a little more
// than was asked only paints the panes' state once more) and painted through the root pane,
// which gives every part of it to the pane in front there.
#include "panes/paint_later.h"

#include <algorithm>

#include "panes/container_pane.h"
#include "panes/pane.h"
#include "panes/screen.h"
#include "panes/region.h"

namespace {

bool OnScreenTree(const Pane* pane) {
  const Pane* top = pane;
  while (top->parent != nullptr) top = top->parent;
  return top == static_cast<const Pane*>(TheScreen().root);
}

// The region (pane coordinates) joins the screen area that waits to be painted.
void AddToWaitingPaint(Pane* pane, Ref<Collection> region) {
  ScreenPackage& screen = TheScreen();
  const ScreenPoint origin = PaneOrigin(pane);
  ForEachItem(region.get(), [&](Item* item) {
    auto* part = static_cast<Rect*>(item);
    const ScreenRect r{part->left + origin.x, part->top + origin.y, part->right + origin.x,
                       part->bottom + origin.y};
    if (r.right < r.left || r.bottom < r.top) return;
    ScreenRect& w = screen.waitingPaint;
    if (!screen.paintWaits) {
      w = r;
      screen.paintWaits = true;
    } else {
      w = ScreenRect{std::min(w.left, r.left), std::min(w.top, r.top), std::max(w.right, r.right),
                     std::max(w.bottom, r.bottom)};
    }
  });
}

}  // namespace

void DecidePaintWaits(bool keysWaiting) {
  ScreenPackage& screen = TheScreen();
  screen.paintMayWait = keysWaiting && screen.root != nullptr;
  if (!screen.paintMayWait) PaintWhatWaits();
}

bool PaintCanWait(const Pane* pane) { return TheScreen().paintMayWait && OnScreenTree(pane); }

void PaintLater(Pane* pane, Ref<Collection> region) {
  if (!PaintCanWait(pane)) {
    RepaintRegion(pane, std::move(region));
    return;
  }
  AddToWaitingPaint(pane, std::move(region));
}

void PaintBeforeShowing(Pane* pane, Ref<Collection> region) {
  if (TheScreen().root == nullptr || !OnScreenTree(pane)) return;
  AddToWaitingPaint(pane, std::move(region));
}

void PaintWhatWaits() {
  ScreenPackage& screen = TheScreen();
  if (!screen.paintWaits) return;
  screen.paintWaits = false;
  if (screen.root == nullptr) return;
  const ScreenRect w = screen.waitingPaint;
  // Painting now is painting at once (a repaint inside it must not wait again).
  const bool mayWait = screen.paintMayWait;
  screen.paintMayWait = false;
  RepaintRegion(screen.root, RegionOfRect(MakeRect(w.left, w.top, w.right, w.bottom)));
  screen.paintMayWait = mayWait;
}
