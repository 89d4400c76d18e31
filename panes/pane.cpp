// The Pane base class: construction in the pane tree, geometry, and how jobs travel.
#include "panes/pane.h"

#include "foundation/cursor.h"
#include "foundation/fatal_error.h"
#include "panes/container_pane.h"
#include "panes/drawing.h"
#include "panes/region.h"

Pane::Pane(Pane* parentPane) {
  ScreenPackage& screen = TheScreen();
  CheckReady(screen);
  bool first = screen.paneCount == 0;
  ++screen.paneCount;
  // The first pane takes the screen over, which builds the root pane (the second pane).
  if (first) screen.TakeOver();
  rect = MakeRect(0, 0, -1, -1);
  size.Reset(MakeXY(0, 0));
  job = Obligated(screen.DefaultJob());
  colours = NormalColours;
  screen.attribute = NormalColours.Attribute();
  anchor = screen.anchor;
  if (parentPane != nullptr || screen.root == nullptr) {
    parent = parentPane;
  } else {
    AddChild(screen.root, this);
  }
}

Pane::~Pane() {
  ScreenPackage& screen = TheScreen();
  // What the pane covered is repainted by what lies behind it.
  HidePane(this);  // a shown pane leaves the screen first
  screen.anchor = anchor;
  if (parent != nullptr) {
    auto* container = dynamic_cast<ContainerPane*>(parent);
    if (container != nullptr && HoldsChild(container, this)) {
      // The list's user goes without disposing of a pane that is already being destroyed.
      ++users;
      RemoveChild(container, this);
      if (users > 0) --users;
    }
    parent = nullptr;
  }
  rect = nullptr;
  size = nullptr;
  job = nullptr;
  --screen.paneCount;
  if (screen.paneCount == 1 && screen.root != nullptr && this != static_cast<Pane*>(screen.root)) {
    screen.GiveBack();
  }
}

void Pane::MSetActiveV(int flag) {
  if (flag == active) return;
  active = int16_t(flag);
  if (state == kPaneShown) MShowV();
}

void Pane::MShowV() { ShowPane(this); }

void Pane::MSetRectV(int left, int top, int right, int bottom) {
  rect = MakeRect(left, top, right, bottom);
  size.Reset(MakeXY(right - left + 1, bottom - top + 1));
}

void Pane::MFitV() {
  Ref<Rect> area(ParentRect(this));
  const int maxWidth = area->Width();
  const int maxHeight = area->Height();
  Ref<XY> best(BestSize(this, Adopt(MakeXY(maxWidth, maxHeight))));
  // Content that wants the whole width gets a narrower bound keeping the parent's
  // proportions, so a long text becomes a box rather than one wide band.
  if (best->x >= maxWidth && maxWidth > 0 && maxHeight > 0) {
    uint32_t bound = FitWidthBound(best->x, best->y, maxWidth, maxHeight, nullptr);
    best = BestSize(this, Adopt(MakeXY(int(bound), maxHeight)));
  }
  PlaceNearAnchor(this, best->x, best->y);
}

XY* Pane::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  if (maximum == nullptr) {
    minimum = nullptr;
    FatalError("Pane::MBestInRangeSizeUXY(*,0)");
  }
  return MakeXY(0, 0);
}

int Pane::MHandleJobI() { return 0; }

int Pane::MRunI() {
  MFitV();
  ShowPane(this);
  int result = RunEventLoop(this, 1);
  HidePane(this);
  return result;
}

void DestroyPane(Pane* pane) {
  if (pane == nullptr) return;
  if (pane->state == kPaneShown && pane->parent != nullptr) HidePane(pane);
  if (auto* container = dynamic_cast<ContainerPane*>(pane->parent)) {
    if (HoldsChild(container, pane)) RemoveChild(container, pane);
  }
  // The builder's user: a pane comes from new with one user and goes here (panes/pane.h).
  Release(pane);
}

void SetParent(Pane* pane, Pane* parent) { pane->parent = parent; }

bool IsFocused(const Pane* pane) {
  for (const Pane* p = pane; p != nullptr; p = p->parent) {
    if (p->active != 1) return false;
  }
  return true;
}

Ref<Rect> PaneRect(const Pane* pane) { return MakeRect(0, 0, pane->Width() - 1, pane->Height() - 1); }

Ref<Rect> ParentRect(const Pane* pane) {
  if (pane->parent != nullptr) return PaneRect(pane->parent);
  console::Console& console = console::Active();
  return MakeRect(0, 0, console.Width() - 1, console.Height() - 1);
}

void FillParent(Pane* pane) {
  Ref<Rect> area(ParentRect(pane));
  pane->MSetRectV(area->left, area->top, area->right, area->bottom);
}

ScreenPoint PaneOrigin(const Pane* pane) {
  ScreenPoint origin{0, 0};
  for (const Pane* p = pane; p->parent != nullptr; p = p->parent) {
    origin.x += p->rect->left;
    origin.y += p->rect->top;
  }
  return origin;
}

Ref<XY> BestSize(Pane* pane, Ref<XY> maximum) {
  return Ref<XY>(pane->MBestInRangeSizeUXY(Adopt(MakeXY(0, 0)), std::move(maximum)));
}

Ref<XY> MaximumOrScreen(Ref<XY> maximum) {
  if (maximum != nullptr) return Ref<XY>(maximum.Take());
  console::Console& screen = console::Active();
  return Ref<XY>(MakeXY(screen.Width(), screen.Height()));
}

uint32_t FitWidthBound(int bw, int bh, int mw, int mh, std::vector<uint32_t>* examined) {
  if (bw < 0 || bh < 0 || mw <= 0 || mh <= 0) return uint32_t(mw > 0 ? mw : 0);
  const uint64_t area = uint64_t(bw) * uint64_t(bh);
  const uint64_t target = area * uint64_t(mw) / uint64_t(mh);
  uint64_t lo = area / uint64_t(mh);
  uint64_t hi = uint64_t(mw);
  // Content larger than the whole parent: no search, the parent's width.
  if (lo > hi) return uint32_t(mw);
  uint64_t mid = hi;
  while (hi >= lo) {
    mid = lo + (hi - lo) / 2;
    if (examined != nullptr) examined->push_back(uint32_t(mid));
    if (mid * mid > target) {
      if (mid == 0) break;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return uint32_t(mid);
}

void PlaceNearAnchor(Pane* pane, int w, int h) {
  const ScreenRect& a = pane->anchor;
  Ref<Rect> area(ParentRect(pane));
  const int lastRow = area->Height() - 1;
  const int lastColumn = area->Width() - 1;
  int y;
  if (lastRow - a.bottom >= h) {
    y = a.bottom + 1;  // just below the anchor
  } else if (a.top >= h) {
    y = a.top - h;  // just above
  } else if (h - (lastRow - a.bottom) > h - a.top) {
    y = 0;  // more room above than below
  } else {
    y = lastRow - h + 1;
  }
  int x = lastColumn - a.left + 1 >= w ? a.left : lastColumn - w + 1;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  pane->MSetRectV(x, y, x + w - 1, y + h - 1);
}

void SetJob(Pane* pane, Job* job) {
  if (job == nullptr || job == pane->job.get()) return;
  pane->job = Obligated(job);
}

int RunJob(Pane* pane) {
  Job* job = pane->job.get();
  if (job->level != 0) return 0;
  switch (job->kind) {
    case kDisplayJob:
      return pane->state == kPaneShown ? pane->MHandleJobI() : 0;
    case kKeyJob:
    case kHelpJob:
      return pane->MHandleJobI();
    default:
      return 0;
  }
}

int DispatchJob(Pane* pane, Ref<Job>& job) {
  std::swap(pane->job, job);
  int result = RunJob(pane);
  std::swap(pane->job, job);
  return result;
}

int PassToChild(Pane* child) {
  Pane* parent = child->parent;
  Ref<Job> saved = std::move(child->job);
  child->job = parent->job;
  Job* outer = child->job.get();
  int result = 0;
  if (outer->level == 0) {
    if (!IsDisplay(outer)) {
      // Keys and help requests reach only the focused child.
      if (child->active != 0) result = RunJob(child);
    } else if (child->state == kPaneShown && child->Width() > 0 && child->Height() > 0) {
      const int dx = child->rect->left;
      const int dy = child->rect->top;
      // The part inside the child leaves the parent's region (changed in place).
      Ref<Collection> inside(ClipRegion(outer->region, child->rect));
      if (inside->count != 0) {
        // The display job of the child takes over the child's user of outer.
        child->job = DisplayJob(OffsetRegion(std::move(inside), -dx, -dy),
                                      std::move(child->job));
        result = RunJob(child);
        Ref<Job> done = std::move(child->job);
        // What the child left unpainted goes back to the parent's region.
        Ref<Collection> left = IsDisplay(done.get()) ? RegionOf(done.get()) : Adopt(EmptyCollection());
        Collection* rest = OffsetRegion(std::move(left), dx, dy).Take();
        SetRegion(outer, Adopt(Concat(RegionOf(outer).Take(), rest)));
        child->job = done->level != outer->level ? WithLevel(Obligated(outer), done->level)
                                                 : Obligated(outer);
      }
    }
  }
  SetJob(parent, child->job.get());
  child->job = std::move(saved);
  return result;
}

namespace {

// Takes rect out of the region.
void CutOut(Ref<Collection>& region, Ref<Rect> rect) { ClipRegion(region, std::move(rect)); }

// Keeps only the part of the region inside rect.
void KeepInside(Ref<Collection>& region, Ref<Rect> rect) {
  region = ClipRegion(region, std::move(rect));
}

}  // namespace

// Inside every ancestor, and not under a shown sibling in front of the pane or of an ancestor.
Ref<Collection> VisiblePart(const Pane* pane, Ref<Collection> region) {
  int ox = 0;  // pane coordinates + (ox, oy) = coordinates of the level reached
  int oy = 0;
  for (const Pane* p = pane; p->parent != nullptr; p = p->parent) {
    if (p->state != kPaneShown) return Ref<Collection>(EmptyCollection());
    ox += p->rect->left;
    oy += p->rect->top;
    const Pane* up = p->parent;
    KeepInside(region, MakeRect(-ox, -oy, up->Width() - 1 - ox, up->Height() - 1 - oy));
    auto* container = dynamic_cast<const ContainerPane*>(up);
    if (container == nullptr) continue;
    bool inFront = true;
    ForEachItem(container->children, [&](Item* item) {
      auto* sibling = static_cast<Pane*>(item);
      if (sibling == p) inFront = false;
      if (!inFront || sibling->state != kPaneShown || sibling->Width() <= 0 || sibling->Height() <= 0) return;
      CutOut(region, OffsetRect(sibling->rect, -ox, -oy));
    });
  }
  return Ref<Collection>(region.Take());
}

void RepaintRegion(Pane* pane, Ref<Collection> region) {
  Ref<Job> boxed(BoxedJob(VisiblePart(pane, std::move(region))));
  DispatchJob(pane, boxed);
}

void ShowPane(Pane* pane) {
  if (pane->rect->right < 0) return;  // never placed
  pane->state = kPaneShown;
  RepaintRegion(pane, RegionOfRect(PaneRect(pane)));
}

void HidePane(Pane* pane) {
  if (pane->state != kPaneShown || pane->parent == nullptr) return;
  pane->state = kPaneHidden;
  RepaintRegion(pane->parent, RegionOfRect(pane->rect));
}

void RefitPane(Pane* pane) {
  if (pane->parent == nullptr) return;
  Ref<Rect> old = pane->rect;
  pane->MFitV();
  Rect* now = pane->rect.get();
  Ref<Collection> area(RectsOverlap(old.get(), now) != 0
                           ? SubtractRect(old.get(), now, Adopt(EmptyCollection()))
                           : RegionOfRect(old));
  area.Reset(InsertAt(Obligate(now), area.Take(), 0));  // the new rectangle first
  RepaintRegion(pane->parent, std::move(area));
}

void SetAnchor(Pane* pane, const Rect* rect) {
  if (pane->job->kind != kKeyJob || !IsFocused(pane)) return;
  ScreenPoint origin = PaneOrigin(pane);
  Ref<Rect> area(rect != nullptr ? MakeRect(rect->left, rect->top, rect->right, rect->bottom)
                                 : PaneRect(pane));
  TheScreen().anchor = ScreenRect{area->left + origin.x, area->top + origin.y,
                                  area->right + origin.x, area->bottom + origin.y};
}
