// Panes on the in-memory console: taking the screen, painting by region, the event loop,
// sizing and placing, the standard panes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/blank_pane.h"
#include "panes/container_pane.h"
#include "panes/drawing.h"
#include "panes/item_image.h"
#include "panes/text_pane.h"
#include "tests/panes/pane_fixture.h"
#include "text/deferred_errors.h"
#include "panes/key_codes.h"
#include "panes/region.h"

namespace {

using panetest::ScriptPane;

class Panes : public panetest::Screen {
 protected:
  // A blank top-level pane of its own colours at (x, y), w x h, shown.
  BlankPane* Blank(int x, int y, int w, int h, ColourPair colours) {
    auto* pane = new BlankPane;
    pane->colours = colours;
    pane->MSetRectV(x, y, x + w - 1, y + h - 1);
    ShowPane(pane);
    return pane;
  }
  uint8_t Attr(int x, int y) const { return console.At(x, y).attr; }
};

TEST_F(Panes, FirstPaneTakesTheScreenAndTheLastGivesItBack) {
  console.PushText("");
  auto* pane = new BlankPane;
  EXPECT_TRUE(console.TakenOver());
  ASSERT_NE(TheScreen().root, nullptr);
  EXPECT_EQ(TheScreen().paneCount, 2);
  EXPECT_EQ(pane->parent, TheScreen().root);
  EXPECT_EQ(FrontChild(TheScreen().root), pane);
  EXPECT_EQ(pane->active, 1);
  EXPECT_EQ(console.Shape(), console::CursorShape::kHidden);
  EXPECT_EQ(Attr(40, 12), 0x70);  // cleared in NormalColours
  Ref<Rect> root(PaneRect(TheScreen().root));
  EXPECT_EQ(root->right, 79);
  EXPECT_EQ(root->bottom, 24);

  FillParent(pane);
  ShowPane(pane);
  // Standard-error reports wait while the screen is the panes'.
  DeferredErrors() << "held back\n";
  DestroyPane(pane);
  EXPECT_FALSE(console.TakenOver());
  EXPECT_EQ(TheScreen().root, nullptr);
  EXPECT_EQ(TheScreen().paneCount, 0);
  EXPECT_EQ(console.CursorX(), 0);
  EXPECT_EQ(console.CursorY(), 24);
  EXPECT_EQ(console.Shape(), console::CursorShape::kNormal);
  EXPECT_EQ(console.RowBytes(24), std::string(80, ' '));
  EXPECT_EQ(Attr(0, 24), 0x07);
  EXPECT_EQ(Attr(0, 23), 0x70);  // the rest of the screen is left as it was
}

TEST_F(Panes, APaneOfNoWidthOrHeightTakesNoDisplayJob) {
  struct Case {
    int w, h;
    int runs;
  } cases[] = {{0, 5, 0}, {5, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    auto* parent = new ContainerPane;
    parent->MSetRectV(0, 0, 19, 9);
    auto* child = new ScriptPane;
    AddChild(parent, child);
    int runs = 0;
    child->handler = [&](ScriptPane* p) {
      if (IsDisplay(p->job)) ++runs;
      return 0;
    };
    child->MSetRectV(2, 2, 2 + c.w - 1, 2 + c.h - 1);
    ShowPane(parent);
    EXPECT_EQ(runs, c.runs) << c.w << "x" << c.h;
    DestroyPane(child);
    DestroyPane(parent);
  }
}

TEST_F(Panes, ContainerWithoutChildrenLeavesItsAreaUnpainted) {
  auto* container = new ContainerPane;
  container->MSetRectV(10, 5, 29, 14);
  console.ResetPaintMarks();
  ShowPane(container);
  EXPECT_EQ(console.PaintedCount(), 0);
  DestroyPane(container);
}

TEST_F(Panes, HidingTheFrontPaneRepaintsOnlyItsAreaFromBehind) {
  BlankPane* back = Blank(0, 0, 40, 10, ListColours);
  BlankPane* front = Blank(10, 3, 20, 4, CursorColours);
  EXPECT_EQ(Attr(10, 3), CursorColours.Attribute());
  EXPECT_EQ(Attr(9, 3), ListColours.Attribute());
  console.ResetPaintMarks();
  HidePane(front);
  EXPECT_EQ(console.PaintedCount(), 20 * 4);
  for (int y = 3; y < 7; ++y) {
    for (int x = 10; x < 30; ++x) {
      EXPECT_TRUE(console.Painted(x, y));
      EXPECT_EQ(Attr(x, y), ListColours.Attribute());
    }
  }
  // A pane half off the one behind: only the covered part is the back pane's to repaint.
  ShowPane(front);
  front->MSetRectV(30, 8, 49, 11);
  ShowPane(front);
  console.ResetPaintMarks();
  HidePane(front);
  EXPECT_EQ(console.PaintedCount(), 10 * 2);  // columns 30-39 of rows 8-9
  EXPECT_EQ(Attr(45, 10), CursorColours.Attribute());  // nothing behind: left as it was
  DestroyPane(front);
  DestroyPane(back);
}

TEST_F(Panes, APaneRepaintingBehindAnotherLeavesTheFrontOneAlone) {
  BlankPane* back = Blank(0, 0, 40, 10, ListColours);
  BlankPane* front = Blank(10, 3, 20, 4, CursorColours);
  console.ResetPaintMarks();
  back->colours = StripeColours;
  ShowPane(back);
  EXPECT_EQ(console.PaintedCount(), 40 * 10 - 20 * 4);
  EXPECT_EQ(Attr(10, 3), CursorColours.Attribute());
  EXPECT_EQ(Attr(0, 0), StripeColours.Attribute());
  DestroyPane(front);
  DestroyPane(back);
}

TEST_F(Panes, AddingASecondTopLevelPaneTakesTheFocusFromTheFirst) {
  auto* first = new TextPane(nullptr, "First");
  first->MSetRectV(0, 0, 19, 2);
  ShowPane(first);
  EXPECT_EQ(Attr(5, 1), FocusColours.Attribute());
  auto* second = new TextPane(nullptr, "Second");
  EXPECT_EQ(first->active, 0);
  EXPECT_EQ(second->active, 1);
  EXPECT_EQ(Attr(5, 1), NormalColours.Attribute());
  second->MSetRectV(0, 10, 19, 12);
  ShowPane(second);
  // Destroying the front pane gives the focus back to the next one.
  DestroyPane(second);
  EXPECT_EQ(first->active, 1);
  EXPECT_EQ(FrontChild(TheScreen().root), first);
  EXPECT_EQ(Attr(5, 1), FocusColours.Attribute());
  DestroyPane(first);
}

TEST_F(Panes, TextPaneSizesAndDraws) {
  auto* empty = new TextPane(nullptr, static_cast<const char*>(nullptr));
  Ref<XY> none(BestSize(empty, Adopt(MakeXY(80, 25))));
  EXPECT_EQ(none->x, 0);
  EXPECT_EQ(none->y, 0);
  DestroyPane(empty);

  auto* text = new TextPane(nullptr, "Hello world");
  Ref<XY> best(BestSize(text, Adopt(MakeXY(80, 25))));
  EXPECT_EQ(best->x, 13);  // the text and a margin on each side
  EXPECT_EQ(best->y, 1);
  // Measured within the maximum less the margins: a narrow maximum wraps the text.
  Ref<XY> narrow(BestSize(text, Adopt(MakeXY(9, 25))));
  EXPECT_EQ(narrow->x, 7);
  EXPECT_EQ(narrow->y, 2);
  text->MSetRectV(2, 2, 21, 3);
  console.ResetPaintMarks();
  ShowPane(text);
  EXPECT_EQ(console.RowBytes(2).substr(2, 20), "    Hello world     ");
  EXPECT_EQ(console.PaintedCount(), 40);
  EXPECT_EQ(Attr(2, 2), FocusColours.Attribute());
  DestroyPane(text);
}

TEST_F(Panes, DrawItemWritesTheWholeBoundOnce) {
  auto* pane = new ScriptPane;
  pane->MSetRectV(5, 5, 34, 9);
  pane->handler = [](ScriptPane* p) {
    if (!IsDisplay(p->job)) return 0;
    PaneClip clip(p);
    Ref<Tool> tool(PlainTool());
    DrawItem(tool.get(), Adopt<Item>(InternText("SEVEN.7")), p, 1, 1, Adopt(MakeXY(20, 1)), clip.region);
    EXPECT_EQ(RegionArea(clip.region.get()), 30 * 5 - 20);
    return 0;
  };
  console.ResetPaintMarks();
  ShowPane(pane);
  EXPECT_EQ(console.PaintedCount(), 20);
  EXPECT_EQ(console.RowBytes(6).substr(6, 20), std::string("SEVEN.7") + std::string(13, ' '));
  DestroyPane(pane);
}

TEST_F(Panes, FillsTakeWhatTheyPaintOutOfTheClip) {
  auto* pane = new ScriptPane;
  pane->MSetRectV(0, 0, 29, 4);
  pane->handler = [](ScriptPane* p) {
    if (!IsDisplay(p->job)) return 0;
    PaneClip clip(p);
    SetColours(p, ListColours);
    Ref<Rect> left(MakeRect(0, 0, 14, 0));
    FillPattern(p, left.get(), "", clip.region);  // a missing pattern shows itself
    Ref<Rect> row(MakeRect(0, 0, 29, 0));
    FillPattern(p, row.get(), "ab", clip.region);  // runs on from its own part's corner
    DrawText(p, "XYZ", 3, clip.region, 28, 1);    // one cell off the pane's clip
    PutCharAt(p, '*', 0, 1, clip.region);
    EXPECT_EQ(RegionArea(clip.region.get()), 30 * 5 - 30 - 2 - 1);
    return 0;
  };
  ShowPane(pane);
  EXPECT_EQ(console.RowBytes(0).substr(0, 30), "NULL STRING!NULabababababababa");
  EXPECT_EQ(console.RowBytes(1).substr(0, 1), "*");
  EXPECT_EQ(console.RowBytes(1).substr(28, 3), "XY ");
  EXPECT_EQ(Attr(29, 1), ListColours.Attribute());
  DestroyPane(pane);
}

TEST_F(Panes, ScrollMovesWhatIsVisibleBothBeforeAndAfter) {
  auto* pane = new ScriptPane;
  pane->MSetRectV(0, 0, 9, 4);
  ShowPane(pane);
  for (int y = 0; y < 5; ++y) {
    std::string line(10, char('0' + y));
    console::Cell cells[10];
    for (int x = 0; x < 10; ++x) cells[x] = {uint8_t(line[x]), 0x70};
    console.PutText(0, y, 10, 1, cells);
  }
  Ref<Collection> clip(RegionOfRect(PaneRect(pane)));
  Ref<Rect> area(PaneRect(pane));
  ScrollArea(pane, area.get(), 0, -1, clip);  // everything moves up one row
  EXPECT_EQ(console.RowBytes(0).substr(0, 10), "1111111111");
  EXPECT_EQ(console.RowBytes(3).substr(0, 10), "4444444444");
  EXPECT_EQ(console.RowBytes(4).substr(0, 10), "4444444444");  // left for the caller
  EXPECT_EQ(RegionArea(clip.get()), 10);
  DestroyPane(pane);
}

TEST_F(Panes, FitSearchesAWidthBoundKeepingTheParentsProportions) {
  std::vector<uint32_t> examined;
  EXPECT_EQ(FitWidthBound(80, 5, 80, 25, &examined), 36u);
  EXPECT_EQ(examined, (std::vector<uint32_t>{48, 31, 39, 35, 37, 36}));
  EXPECT_EQ(FitWidthBound(80, 40, 80, 25, nullptr), 80u);  // larger than the parent
  EXPECT_EQ(FitWidthBound(80, 5, 0, 25, nullptr), 0u);     // no room at all

  auto* pane = new ScriptPane;
  pane->best = [](int call) { return call == 1 ? MakeXY(80, 5) : MakeXY(36, 12); };
  pane->MFitV();
  ASSERT_EQ(pane->asked.size(), 2u);
  EXPECT_EQ(pane->asked[0], std::make_pair(80, 25));
  EXPECT_EQ(pane->asked[1], std::make_pair(36, 25));
  EXPECT_EQ(pane->Width(), 36);
  EXPECT_EQ(pane->Height(), 12);
  EXPECT_EQ(pane->rect->top, 1);  // the initial anchor: one row down at the left
  EXPECT_EQ(pane->rect->left, 0);
  DestroyPane(pane);
}

TEST_F(Panes, PlacingNearTheAnchor) {
  struct Case {
    ScreenRect anchor;
    int w, h;
    int x, y;
  } cases[] = {
      {{0, 0, 0, 0}, 10, 5, 0, 1},       // fits below
      {{5, 20, 9, 20}, 10, 5, 5, 15},    // not below: just above
      {{75, 3, 79, 3}, 10, 5, 70, 4},    // too wide from the anchor: right-aligned
      {{0, 24, 9, 24}, 10, 30, 0, 0},    // last row, too tall for above: top (clamped)
      {{0, 24, 9, 24}, 10, 25, 0, 0},    // exactly the screen: row 0
      {{0, 10, 9, 10}, 10, 20, 0, 5},    // short of 6 below, 10 above: bottom-aligned
      {{0, 8, 9, 8}, 10, 20, 0, 5},      // short of 4 below, 12 above: bottom-aligned
      {{0, 16, 9, 16}, 10, 20, 0, 0},    // short of 12 below, 4 above: top
      {{90, 3, 95, 3}, 100, 5, 0, 4},    // wider than the screen: clamped to column 0
  };
  for (const Case& c : cases) {
    auto* pane = new ScriptPane;
    pane->anchor = c.anchor;
    PlaceNearAnchor(pane, c.w, c.h);
    EXPECT_EQ(pane->rect->left, c.x) << c.anchor.left << "," << c.anchor.top << " " << c.w << "x" << c.h;
    EXPECT_EQ(pane->rect->top, c.y) << c.anchor.left << "," << c.anchor.top << " " << c.w << "x" << c.h;
    EXPECT_EQ(pane->Width(), c.w);
    DestroyPane(pane);
  }
}

TEST_F(Panes, AnchorFollowsTheFocusedPaneWhileAKeyIsHandled) {
  auto* pane = new ScriptPane;
  pane->MSetRectV(10, 4, 49, 14);
  pane->handler = [](ScriptPane* p) {
    Ref<Rect> row(MakeRect(2, 3, 20, 3));
    if (MatchKey(p, keys::kEnter, "Open")) SetAnchor(p, row.get());
    return 0;
  };
  console.PushKeys({keys::kEnter, keys::kEsc});
  pane->handler = [inner = pane->handler](ScriptPane* p) {
    inner(p);
    return MatchKey(p, keys::kEsc, "Close") ? 2 : 0;
  };
  EXPECT_EQ(RunEventLoop(pane, 1), 2);
  EXPECT_EQ(TheScreen().anchor.left, 12);
  EXPECT_EQ(TheScreen().anchor.top, 7);
  EXPECT_EQ(TheScreen().anchor.bottom, 7);
  // A pane built now remembers it; destroying it gives it back.
  auto* popup = new ScriptPane;
  EXPECT_EQ(popup->anchor.top, 7);
  TheScreen().anchor = ScreenRect{};
  DestroyPane(popup);
  EXPECT_EQ(TheScreen().anchor.top, 7);
  TheScreen().anchor = ScreenRect{};
  DestroyPane(pane);
}

TEST_F(Panes, UnknownKeysLeaveTheLoopRunning) {
  auto* pane = new ScriptPane;
  int handled = 0;
  pane->handler = [&](ScriptPane* p) {
    ++handled;
    if (MatchKey(p, 'q', "Quit")) return 1;
    return 0;
  };
  console.PushKeys({'x', keys::kF2, 'q'});
  EXPECT_EQ(RunEventLoop(pane, 1), 1);
  EXPECT_EQ(handled, 3);
  EXPECT_EQ(console.PendingKeys(), 0u);
  EXPECT_EQ(pane->job.get(), DefaultJob());
  DestroyPane(pane);
}

// Three loops: an outer pane, a menu run from it, a submenu run from the menu. A command
// chosen in the submenu is posted with level 2 and must run in the outer loop.
TEST_F(Panes, ACommandPostedTwoLoopsDeepRunsInTheOutermostLoop) {
  auto* outer = new ScriptPane;
  auto* menu = new ScriptPane;
  auto* submenu = new ScriptPane;
  std::vector<std::string> log;
  int menuResult = -1;
  int submenuResult = -1;
  // Hands a follow-up found in a finished loop's pane on to the handler's own job.
  auto carry = [](ScriptPane* from, ScriptPane* to) {
    if (from->job->next == nullptr) return;
    Ref<Job> carried(WithNext(to->job, from->job->next));
    SetJob(to, carried.get());
    Ref<Job> idle(Obligate(DefaultJob()));
    SetJob(from, idle.get());
  };
  submenu->handler = [&](ScriptPane* p) {
    if (MatchKey(p, keys::kEnter, "Choose")) {
      Ref<Job> posted(WithNext(p->job, WithLevel(KeyJob('c', 'c', Adopt<Item>(MakeText("Copy"))), 2)));
      SetJob(p, posted.get());
    }
    return 0;
  };
  menu->handler = [&](ScriptPane* p) {
    if (MatchKey(p, keys::kRight, "Submenu")) {
      submenuResult = RunEventLoop(submenu, 0);
      carry(submenu, p);
    }
    return 0;
  };
  outer->handler = [&](ScriptPane* p) {
    if (MatchKey(p, keys::kF10, "Menu")) {
      menuResult = RunEventLoop(menu, 0);
      carry(menu, p);
    }
    if (MatchKey(p, 'c', "Copy")) log.push_back("copy in outer");
    if (MatchKey(p, 'q', "Quit")) return 1;
    return 0;
  };
  console.PushKeys({keys::kF10, keys::kRight, keys::kEnter, 'q'});
  EXPECT_EQ(RunEventLoop(outer, 1), 1);
  EXPECT_EQ(submenuResult, 3);
  EXPECT_EQ(menuResult, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"copy in outer"}));
  EXPECT_EQ(console.PendingKeys(), 0u);
  DestroyPane(submenu);
  DestroyPane(menu);
  DestroyPane(outer);
}

TEST_F(Panes, AnOutermostLoopDropsAFollowUpMeantFurtherOut) {
  auto* pane = new ScriptPane;
  int runs = 0;
  pane->handler = [&](ScriptPane* p) {
    ++runs;
    if (MatchKey(p, keys::kEnter, "Post")) {
      Ref<Job> posted(WithNext(p->job, WithLevel(KeystrokeJob('z'), 1)));
      SetJob(p, posted.get());
    }
    return 0;
  };
  console.PushKeys({keys::kEnter});
  EXPECT_EQ(RunEventLoop(pane, 1), 3);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pane->job->next, nullptr);
  DestroyPane(pane);
}

TEST_F(Panes, ModalRunFitsShowsRunsAndHides) {
  auto* back = new BlankPane;
  FillParent(back);
  back->colours = ListColours;
  ShowPane(back);
  struct Closing : TextPane {
    using TextPane::TextPane;
    int MHandleJobI() override {
      if (MatchKey(this, keys::kEsc, "Close")) return 2;
      return TextPane::MHandleJobI();
    }
  };
  console.PushKeys({'x'});  // ignored; then the empty queue answers Esc
  auto* closing = new Closing(nullptr, "Are you there?");
  EXPECT_EQ(closing->MRunI(), 2);
  EXPECT_EQ(closing->state, 1);
  EXPECT_EQ(closing->rect->top, 1);
  EXPECT_EQ(closing->Width(), 16);
  // Hidden: the pane behind shows again where the box was.
  EXPECT_EQ(Attr(3, 1), ListColours.Attribute());
  DestroyPane(closing);
  DestroyPane(back);
}

// A console that keeps what the screen showed at every key read.
class WatchedConsole : public console::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  uint16_t ReadKey() override {
    screens.push_back(ScreenText());
    return MemoryConsole::ReadKey();
  }
  std::vector<std::string> screens;
};

TEST(PaneLoops, DeepNestingWarnsUntilEscInsteadOfOverflowing) {
  WatchedConsole screen(80, 25);
  console::Console* previous = console::Install(&screen);
  {
    auto* backdrop = new BlankPane;
    FillParent(backdrop);
    ShowPane(backdrop);
    auto* pane = new ScriptPane(TheScreen().root);
    TheScreen().loopLimit = 2;
    std::vector<uint16_t> handled;
    pane->handler = [&](ScriptPane* p) {
      handled.push_back(p->job->lowKey);
      if (MatchKey(p, keys::kEnter, "Nest")) {
        RunEventLoop(p, 0);
        return 0;
      }
      return MatchKey(p, keys::kEsc, "Close") ? 2 : 0;
    };
    // Two loops run as usual; the third warns at its first key, swallows keys until Esc,
    // and that Esc then closes it; two more close the others.
    screen.PushKeys({keys::kEnter, keys::kEnter, 'x', 'y', keys::kEsc, keys::kEsc, keys::kEsc});
    EXPECT_EQ(RunEventLoop(pane, 1), 2);
    EXPECT_EQ(handled, (std::vector<uint16_t>{keys::kEnter, keys::kEnter, keys::kEsc, keys::kEsc,
                                              keys::kEsc}));
    ASSERT_GE(screen.screens.size(), 5u);
    EXPECT_EQ(screen.screens[2].find("Low on stack."), std::string::npos);
    EXPECT_NE(screen.screens[3].find("Low on stack."), std::string::npos);
    EXPECT_NE(screen.screens[3].find("Press [Esc] key several times to quit some dialogs."),
              std::string::npos);
    EXPECT_EQ(screen.ScreenText().find("Low on stack."), std::string::npos);  // removed
    EXPECT_EQ(screen.EmptyReads(), 0);
    TheScreen().loopLimit = ScreenPackage::kDefaultLoopLimit;
    DestroyPane(pane);
    DestroyPane(backdrop);
  }
  console::Install(previous);
}

TEST_F(Panes, ResizeReplacesTheTopLevelPanesAndRepaints) {
  auto* viewer = new BlankPane;
  viewer->colours = ListColours;
  FillParent(viewer);
  ShowPane(viewer);
  auto* popup = new TextPane(nullptr, "Popup");
  popup->MFitV();
  ShowPane(popup);
  console.Resize(100, 30);
  console.PushKeys({'x'});
  struct Quit : ScriptPane {};
  auto* loop = new ScriptPane(TheScreen().root);  // a loop pane outside the root's list
  loop->handler = [](ScriptPane* p) { return MatchKey(p, 'x', "Stop") ? 1 : 0; };
  EXPECT_EQ(RunEventLoop(loop, 1), 1);  // the resize is noticed when the key is read
  EXPECT_EQ(TheScreen().root->Width(), 100);
  EXPECT_EQ(viewer->Width(), 100);
  EXPECT_EQ(viewer->Height(), 30);
  EXPECT_EQ(Attr(99, 29), ListColours.Attribute());
  EXPECT_EQ(popup->rect->top, 1);
  EXPECT_NE(console.RowText(1).find("Popup"), std::string::npos);
  DestroyPane(loop);
  DestroyPane(popup);
  DestroyPane(viewer);
}

TEST_F(Panes, DestroyingAShownChildRepaintsWhatWasUnderIt) {
  auto* dialog = new ContainerPane;
  dialog->MSetRectV(5, 5, 24, 9);
  auto* backdrop = new BlankPane(dialog);
  backdrop->colours = ListColours;
  backdrop->MSetRectV(0, 0, 19, 4);
  auto* field = new BlankPane(dialog);
  field->colours = CursorColours;
  field->MSetRectV(2, 1, 11, 1);
  AddChild(dialog, backdrop);
  AddChild(dialog, field);
  ShowPane(dialog);
  EXPECT_EQ(Attr(7, 6), CursorColours.Attribute());
  EXPECT_EQ(field->active, 1);
  DestroyPane(field);
  EXPECT_EQ(Attr(7, 6), ListColours.Attribute());
  EXPECT_EQ(backdrop->active, 1);
  DestroyPane(backdrop);
  DestroyPane(dialog);
}

}  // namespace
