// Pane: a rectangular window on the text screen, driven by jobs.
//
// Panes form a tree: each has a parent (or none) and lies in its parent's coordinates; the
// root pane covers the screen and holds the top-level panes front to back (panes/screen.h,
// panes/container_pane.h). A pane holds one current job and its handler (MHandleJobI) paints
// for a display job, reacts to a key job, or lists its commands for a help job
// (panes/job.h). Containers hand each job on with PassToChild: keys only to the focused
// child, display jobs to every shown child front first, each child taking its part of the
// region out, so no pane paints over one in front of it and nothing is painted twice.
//
// Ownership: a pane is destroyed by whoever built it (DestroyPane, or the end of its scope);
// a container's child list holds a user of each child.
//
//   auto* box = new TextPane(nullptr, "Hello");   // a top-level pane, now in front
//   box->MFitV();                                 // sized near the anchor
//   ShowPane(box);
//   int result = RunEventLoop(box, 1);
//   DestroyPane(box);                             // what was under it is repainted
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/collection.h"
#include "foundation/ref.h"
#include "foundation/hash_package.h"
#include "foundation/xy.h"
#include "panes/colours.h"
#include "panes/job.h"
#include "panes/screen.h"
#include "panes/rect.h"

// The states of a pane: shown on the screen (it draws and takes jobs) or hidden.
enum PaneState : int16_t { kPaneHidden = 1, kPaneShown = 2 };

class Pane : public HashItem {
 public:
  // With a parent, or while no root pane exists, the pane lies in that parent (or none);
  // without one it becomes the root pane's front child and takes the focus. The first pane
  // takes the screen over.
  explicit Pane(Pane* parent = nullptr);
  // Hides a shown pane that has a parent, leaves its container, gives the anchor back; the
  // last pane but the root gives the screen back.
  ~Pane() override;

  // Stores the focus flag; a shown pane repaints in its new colours.
  virtual void MSetActiveV(int flag);
  // Paints the pane completely (ShowPane).
  virtual void MShowV();
  // Stores the rectangle (parent coordinates, inclusive) and the size.
  virtual void MSetRectV(int left, int top, int right, int bottom);
  // Sizes the pane inside its parent and places it near its anchor.
  virtual void MFitV();
  // The size the pane would like between the two bounds. Without a maximum:
  // "Pane::MBestInRangeSizeUXY(*,0)" (fatal). Default (0, 0).
  virtual XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum);
  // Handles the current job; non-zero ends the pane's event loop with that result.
  virtual int MHandleJobI();
  // Runs the pane modally: fit, show, event loop, hide.
  virtual int MRunI();

  int Width() const { return size->x; }
  int Height() const { return size->y; }

  Ref<Rect> rect;      // parent coordinates; (0, 0, -1, -1) before the first placement
  Ref<XY> size;        // (width, height)
  int16_t active = 0;  // has the focus among its siblings
  Ref<Job> job;        // the current job
  ColourPair colours = NormalColours;
  int16_t state = kPaneShown;  // kPaneShown or kPaneHidden
  Pane* parent = nullptr;  // no user held
  ScreenRect anchor;       // the shared anchor when the pane was built
};

// Destroys a pane built with new: hides it, takes it out of its container, releases it.
void DestroyPane(Pane* pane);
// Destroys a child pane a field holds and clears the field (a destructor's usual step).
template <class P>
void DestroyChild(P*& child) {
  DestroyPane(child);
  child = nullptr;
}

void SetParent(Pane* pane, Pane* parent);
// Active, and every ancestor active too.
bool IsFocused(const Pane* pane);

// Geometry. PaneRect and ParentRect are new rectangles with one user; a pane without a
// parent has the screen as its parent area.
Ref<Rect> PaneRect(const Pane* pane);
Ref<Rect> ParentRect(const Pane* pane);
void FillParent(Pane* pane);
struct ScreenPoint {
  int x;
  int y;
};
ScreenPoint PaneOrigin(const Pane* pane);
// MBestInRangeSizeUXY with minimum (0, 0).
Ref<XY> BestSize(Pane* pane, Ref<XY> maximum);
// The maximum given, or the screen's size for a pane asked without one (boxes sized
// before they have a parent).
Ref<XY> MaximumOrScreen(Ref<XY> maximum);
// Places a pane of w x h near its anchor inside its parent (x and y never below 0).
void PlaceNearAnchor(Pane* pane, int w, int h);
// MFitV's width bound for a content of best size bw x bh that wants the whole width of a
// parent mw x mh: the integer square root (or one more) of bw * bh * mw / mh, by bisection.
// Records every width examined when `examined` is given.
uint32_t FitWidthBound(int bw, int bh, int mw, int mh, std::vector<uint32_t>* examined);

// Jobs and panes.
// Replaces the pane's job (borrows the new one and adds a user); null or the same job
// changes nothing.
void SetJob(Pane* pane, Job* job);
// MHandleJobI if the job is pending and the pane fits it (display jobs only while shown).
int RunJob(Pane* pane);
// Runs the given job on the pane in place of its own; hands the job that results back
// through the caller's Ref.
int DispatchJob(Pane* pane, Ref<Job>& job);
// Gives the parent's current job to the child (see panes/pane.cpp).
int PassToChild(Pane* child);

void ShowPane(Pane* pane);
void HidePane(Pane* pane);
void RefitPane(Pane* pane);
// While a key is handled by the focused pane: the shared anchor becomes rect (borrowed;
// null: the whole pane) in screen coordinates.
void SetAnchor(Pane* pane, const Rect* rect);
// Paints a region of the pane (pane coordinates) as a boxed job, leaving out what panes in
// front of it or outside its ancestors cover.
void RepaintRegion(Pane* pane, Ref<Collection> region);
// The part of a region of the pane (pane coordinates) that is on view, with one user: inside
// every ancestor and not under a shown pane in front.
Ref<Collection> VisiblePart(const Pane* pane, Ref<Collection> region);

// The event loop (panes/event_loop.cpp): keys become keystroke jobs dispatched to the pane,
// follow-up jobs run where their level says. Returns the first non-zero result.
int RunEventLoop(Pane* pane, int outermost);

// A display handler's clip: the job's region, given back to the job when done.
class PaneClip {
 public:
  explicit PaneClip(Pane* pane) : pane_(pane), region(RegionOf(pane->job.get())) {}
  ~PaneClip() { SetRegion(pane_->job.get(), std::move(region)); }
  PaneClip(const PaneClip&) = delete;
  PaneClip& operator=(const PaneClip&) = delete;

 private:
  Pane* pane_;

 public:
  Ref<Collection> region;
};
