// Taking the screen over for the panes and giving it back, and following resizes.
#include "panes/screen.h"

#include "foundation/collection.h"
#include "foundation/ref.h"
#include "panes/container_pane.h"
#include "panes/job.h"
#include "interaction/message_box.h"
#include "panes/paint_later.h"
#include "text/deferred_errors.h"
#include "panes/rect.h"
#include "panes/region.h"

// Switches the console between the panes and its earlier use. TakeOver resets the shared state,
// installs the resize and idle handlers and builds the root pane; GiveBack undoes this and puts
// the earlier handlers back, so the two calls must come in pairs. In between, RefitScreen lays the
// panes out again after a resize and ShowWhatWaits finishes postponed painting; both return at
// once while there is no root pane.
ScreenPackage::ScreenPackage() {
  CheckReady(TheCollectionPackage());
  // Messages and long work below the panes ask whether they may use the screen.
  SetScreenProbe([] { return TheScreen().TakenOver(); });
}

ScreenPackage::~ScreenPackage() {
  SetScreenProbe(nullptr);
  defaultJob = nullptr;
}

Job* ScreenPackage::DefaultJob() {
  // Built on first use and again after GiveBack has dropped it.
  if (defaultJob == nullptr) defaultJob = WithLevel(KeystrokeJob(0), -1);
  return defaultJob.get();
}

console::Cell* ScreenPackage::Shadow(std::size_t n) {
  // The buffer grows here but never shrinks. Growing may move it, so a pointer from an earlier
  // call must not be kept across a larger request.
  if (shadow_.size() < n) shadow_.resize(n);
  return shadow_.data();
}

void ScreenPackage::TakeOver() {
  console::Console& console = console::Active();
  console.TakeOver();
  attribute = 0x70;  // NormalColours
  console.Clear(attribute);
  console.SetCursorShape(console::CursorShape::kHidden);
  DefaultJob();
  emptyRect = MakeRect(0, 0, 0, 0);
  Shadow(std::size_t(console.Width()) * std::size_t(console.Height()));
  anchor = ScreenRect{};
  cursorRequestX = -1;
  cursorRequestY = -1;
  HoldErrors(true);
  previousResize_ = console::SetResizeHandler(RefitScreen);
  previousIdle_ = console::SetIdleHandler(ShowWhatWaits);
  paintMayWait = false;
  paintWaits = false;
  auto* rootPane = new ContainerPane(nullptr);
  rootPane->MSetRectV(0, 0, console.Width() - 1, console.Height() - 1);
  // Set only after construction: with root still null, the container is built without a parent.
  root = rootPane;
  rootPane->MSetActiveV(1);
}

void ScreenPackage::GiveBack() {
  ContainerPane* rootPane = root;
  // Cleared first, so TakenOver already answers false while the root pane is being destroyed.
  root = nullptr;
  DestroyPane(rootPane);
  shadow_.clear();
  shadow_.shrink_to_fit();
  emptyRect = nullptr;
  defaultJob = nullptr;
  console::SetResizeHandler(previousResize_);
  previousResize_ = nullptr;
  console::SetIdleHandler(previousIdle_);
  previousIdle_ = nullptr;
  paintMayWait = false;
  paintWaits = false;
  console::Console& console = console::Active();
  console.SetCursorShape(console::CursorShape::kNormal);
  // The shell goes on below the program: the cursor at the start of a cleared last row.
  const int width = console.Width();
  const int last = console.Height() - 1;
  if (width > 0 && last >= 0) {
    std::vector<console::Cell> blanks(std::size_t(width), console::Cell{' ', 0x07});
    console.PutText(0, last, width, 1, blanks.data());
    console.SetCursor(0, last);
  }
  console.Flush();
  console.GiveBack();
  // Held reports are released last, once the console has been given back.
  HoldErrors(false);
}

void RefitScreen() {
  ScreenPackage& screen = TheScreen();
  ContainerPane* root = screen.root;
  if (root == nullptr) return;
  console::Console& console = console::Active();
  // Fetched before the root is resized, because the children are compared with the old area. From
  // 80 x 25 to 100 x 30, a child at (0, 0, 79, 24) is recognised as full-screen and grows to the
  // new size.
  Ref<Rect> oldArea = root->rect;
  root->MSetRectV(0, 0, console.Width() - 1, console.Height() - 1);
  Ref<Collection> children = root->children;
  ForEachItem(children.get(), [&](Item* item) {
    auto* pane = static_cast<Pane*>(item);
    const Rect* r = pane->rect.get();
    // A pane that covered the whole screen keeps covering it; the others are fitted again
    // near their own anchors.
    if (r->left == oldArea->left && r->top == oldArea->top && r->right == oldArea->right &&
        r->bottom == oldArea->bottom) {
      FillParent(pane);
    } else if (r->right >= 0) {
      // A pane not placed yet has a right edge of -1 and is left alone.
      pane->MFitV();
    }
  });
  console.Clear(0x70);
  Ref<Job> boxed(BoxedJob(RegionOfRect(PaneRect(root))));
  DispatchJob(root, boxed);
  console.Flush();
}

void ShowWhatWaits() {
  ScreenPackage& screen = TheScreen();
  if (screen.root == nullptr || !screen.paintWaits) return;
  PaintWhatWaits();
  // Tested after the painting, which may itself ask for the cursor; -1 leaves it as it is.
  if (screen.cursorRequestX >= 0) {
    console::Console& console = console::Active();
    console.SetCursor(screen.cursorRequestX, screen.cursorRequestY);
    console.SetCursorShape(console::CursorShape::kNormal);
  }
}
