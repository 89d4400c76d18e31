// The screen package: the state all panes share, and the take-over and give-back of the
// screen.
//
// The first pane built takes the screen over (raw keyboard, cleared screen in NormalColours,
// hidden cursor) and builds the root pane, the container covering the whole screen that
// holds the top-level panes front to back. When the last pane but the root goes, the screen
// is given back: the root is destroyed, the normal cursor comes back, standing at the start
// of a cleared last row. While the screen is taken over the program's own standard-error
// reports are held back (text/deferred_errors.h), and a terminal resize re-places the root
// pane and the top-level panes and repaints everything.
//
// All output goes through the active console (platform/console/console.h): tests install
// an in-memory console before building the first pane.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/global_slot.h"
#include "foundation/package.h"
#include "foundation/ref.h"
#include "platform/console/console.h"

class ContainerPane;
class Job;
class Rect;

// A rectangle in screen coordinates (inclusive), kept by value.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class ScreenPackage : public Package {
 public:
  // Modal loops nested deeper than this show the low-stack warning (the design's stack
  // reserve check; here the nesting itself is what is bounded).
  static constexpr int kDefaultLoopLimit = 48;

  ScreenPackage();  // needs the collection package
  ~ScreenPackage();

  // The job of every idle pane: key 0, consumed. Borrowed.
  Job* DefaultJob();
  // Called by the pane constructor and destructor.
  void TakeOver();
  void GiveBack();
  bool TakenOver() const { return root != nullptr; }

  // A buffer of at least n cells in which rows are assembled before they are put.
  console::Cell* Shadow(std::size_t n);

  int32_t paneCount = 0;  // live panes, the root included
  ContainerPane* root = nullptr;
  Ref<Job> defaultJob;
  Ref<Rect> emptyRect;  // (0, 0, 0, 0)
  uint8_t attribute = 0x70;   // the drawing primitives' current attribute
  int cursorX = 0;            // the console cursor as last placed (screen coordinates)
  int cursorY = 0;
  int cursorRequestX = -1;  // where the cursor shows while a key is awaited; -1: hidden
  int cursorRequestY = -1;
  ScreenRect anchor;  // near which the next pop-up is placed
  int loopDepth = 0;  // event loops running, one inside the other
  int loopLimit = kDefaultLoopLimit;
  // Painting left for later while keys wait (panes/paint_later.h): whether the key being
  // handled may leave it, and the screen area it covers (while paintWaits).
  bool paintMayWait = false;
  bool paintWaits = false;
  ScreenRect waitingPaint;

 private:
  std::vector<console::Cell> shadow_;
  console::ResizeHandler previousResize_ = nullptr;
  console::IdleHandler previousIdle_ = nullptr;
};

inline ScreenPackage& TheScreen() { return GlobalSlot<ScreenPackage>::Get(); }

// Re-places the root pane and the top-level panes in the console's current size and
// repaints the whole screen (the console's resize handler while the screen is taken over).
void RefitScreen();
// Paints what was left for later and shows the cursor where that painting asks for it (the
// console's idle handler while the screen is taken over).
void ShowWhatWaits();
