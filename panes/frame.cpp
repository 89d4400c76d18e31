// Frames: drawing the box, the commands every window has, the menu and the manual.
#include "panes/frame.h"

#include <algorithm>
#include <string>

#include "foundation/cursor.h"
#include "foundation/list_format.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/boxed_list.h"
#include "panes/container_pane.h"
#include "panes/drawing.h"
#include "interaction/message_box.h"
#include "panes/submenu_tool.h"
#include "panes/text_pane.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_program.h"
#include "panes/key_codes.h"
#include "panes/region.h"

namespace {

// Raised while the unknown-key message is up, so a key in it cannot open another.
int unknownKeyMessages = 0;
ManualBrowser manualBrowser = nullptr;

constexpr const char* kUnknownKey =
    "UNKNOWN COMMAND KEY\n\nNormally you can display a menu of valid commands by pressing the "
    "<F10> key.  Pressing <Enter> will display that menu now.";

// The legend: (Esc, Quit) and, where the menu is offered, (F10, Menu), as "Esc-Quit F10-Menu".
Collection* Legend(int style) {
  Ref<Collection> legend(EmptyCollection());
  auto pair = [](KeyCode key, const char* what) {
    return Concat(KeyName(key).Take(), InternText(what));
  };
  legend.Reset(InsertAt(pair(keys::kEsc, "Quit"), legend.Take(), 0));
  if (style != kPlainFrame) legend.Reset(InsertAt(pair(keys::kF10, "Menu"), legend.Take(), 1));
  return legend.Take();
}

Tool* LegendFormat() { return MakeListFormat(MakeListFormat(nullptr, "-", 0), " ", 0); }

Pane* ContentOf(Pane* frame, Pane* parent, Pane* content) {
  if (content != nullptr) return content;
  if (parent != nullptr) return parent;
  return frame;
}

}  // namespace

Frame::Frame(Pane* parentPane, Ref<Item> titleItem, Pane* contentPane, int frameStyle)
    : Pane(parentPane),
      content(ContentOf(this, parentPane, contentPane)),
      style(int16_t(frameStyle)) {
  title.Reset(AsCollection(titleItem != nullptr ? titleItem.Take() : MakeText("")));
  menuTitle = style == kMenuFrame ? Adopt(Concat(title.Share(), InternText("Menu"))) : title;
  titlePane = new TextPane(this, menuTitle, nullptr);
  legendPane = new TextPane(this, Adopt(Legend(style)), Adopt(LegendFormat()));
  legendPane->MSetActiveV(1);
  MSetActiveV(1);
}

Frame::Frame(Pane* parentPane, const char* titleText, Pane* contentPane, int frameStyle)
    : Frame(parentPane, Adopt<Item>(MakeText(titleText != nullptr ? titleText : "")), contentPane,
            frameStyle) {}

Frame::~Frame() {
  HidePane(this);  // a shown pane leaves the screen first
  DestroyChild(titlePane);
  DestroyChild(legendPane);
  title = nullptr;
  menuTitle = nullptr;
}

void Frame::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  lastColumn = int16_t(Width() - 1);
  lastRow = int16_t(Height() - 1);
  // Title and legend sit on the box lines between the corners, one line each.
  const int room = std::max(0, Width() - 2);
  auto place = [&](TextPane* pane, int y) {
    Ref<XY> best(BestSize(pane, Adopt(MakeXY(room, std::max(0, Height())))));
    const int w = std::min<int>(best->x, room);
    const int h = std::min<int>(best->y, 1);
    pane->MSetRectV(1, y, w, y + h - 1);
  };
  place(titlePane, 0);
  place(legendPane, lastRow);
}

int ExplainUnavailableKey(Pane* pane, uint16_t key, const std::string& needs) {
  Job* job = pane->job.get();
  if (job->kind != kKeyJob || job->level != 0 || job->lowKey != key || job->highKey != key) return 0;
  Ref<Job> consumed(WithLevel(Obligated(job), -1));
  SetJob(pane, consumed.get());
  ShowMessage(needs.c_str());
  return 1;
}

Ref<XY> InnerSize(Frame*, int outerWidth, int outerHeight) {
  return Ref<XY>(MakeXY(std::max(0, outerWidth - 4), std::max(0, outerHeight - 4)));
}

Ref<XY> MinInnerWidth(Frame* frame, Ref<XY> maximum) {
  Ref<XY> a(BestSize(frame->titlePane, maximum));
  Ref<XY> b(BestSize(frame->legendPane, maximum));
  return Ref<XY>(MakeXY(std::max(0, std::max<int>(a->x, b->x) - 2), 0));
}

int Frame::MHandleJobI() {
  const int a = MatchKey(this, keys::kEsc, "Abandon present function");
  const int b = MatchKey(this, keys::kBackspace, "Abandon present function");
  PassToChild(titlePane);
  PassToChild(legendPane);
  if (style != kPlainFrame) {
    if (MatchKeyRange(this, keys::kF10, keys::kF10, Adopt<Item>(Concat(menuTitle.Share(), InternText("Menu"))))) {
      ShowMenu(this);
    }
    if (MatchKey(this, keys::kF1, "Help")) ShowManual();
    if (MatchKey(this, keys::kCtrlZ, "Suspend to the shell")) SuspendProgram();
    if (job->kind == kKeyJob && job->level == 0) {
      // Nobody in the window took the key.
      Ref<Job> consumed(WithLevel(job, -1));
      SetJob(this, consumed.get());
      if (unknownKeyMessages == 0) {
        ++unknownKeyMessages;
        const int abandoned = ShowMessage(kUnknownKey);
        --unknownKeyMessages;
        if (abandoned == 0) ShowMenu(this);
      }
    }
  }
  if (IsDisplay(job)) {
    PaneClip clip(this);
    const bool focused = IsFocused(parent != nullptr ? parent : this);
    SetColours(this, focused ? FocusColours : NormalColours);
    const int r = lastColumn;
    const int d = lastRow;
    PutCharAt(this, char(218), 0, 0, clip.region);
    PutCharAt(this, char(192), 0, d, clip.region);
    PutCharAt(this, char(191), r, 0, clip.region);
    PutCharAt(this, char(217), r, d, clip.region);
    auto line = [&](int l, int t, int rr, int bb, int c) {
      Ref<Rect> span(MakeRect(l, t, rr, bb));
      FillChar(this, span.get(), char(c), clip.region);
    };
    line(0, 0, r, 0, 196);
    line(0, d, r, d, 196);
    line(0, 0, 0, d, 179);
    line(r, 0, r, d, 179);
    // The content's area stays in the region for the content to paint.
    Collection* inside = r - 2 >= 2 && d - 2 >= 2 ? ClipRegion(clip.region, MakeRect(2, 2, r - 2, d - 2)).Take()
                                                  : EmptyCollection();
    Ref<Rect> whole(PaneRect(this));
    FillChar(this, whole.get(), ' ', clip.region);
    clip.region.Reset(Concat(clip.region.Take(), inside));
  }
  return a != 0 || b != 0 ? 2 : 0;
}

int ShowMenu(Frame* frame) {
  SetAnchor(frame->legendPane, nullptr);
  Ref<Job> help(HelpJob(0));
  DispatchJob(frame->content, help);
  auto* cursor = new CollectionCursor(help->entries.Share(),
                                      new SubmenuTool(frame->content, frame->menuTitle, 0, nullptr));
  help = nullptr;
  // The menu opens on its first entry.
  cursor->Forward(1);
  auto* menu = new BoxedList(nullptr, cursor, frame->menuTitle, kMenuFrame);
  menu->MFitV();
  ShowPane(menu);
  const int result = RunEventLoop(menu, 0);
  HidePane(menu);
  // A command chosen in the menu travels on in the frame's job.
  SetJob(frame, menu->job.get());
  DestroyChild(menu);
  return result;
}

void SetManualBrowser(ManualBrowser browser) { manualBrowser = browser; }

void SuspendProgram() {
  console::Active().Suspend();
  // Back from the shell: the screen is the program's again, cleared; all of it is painted.
  if (TheScreen().root != nullptr) ShowPane(TheScreen().root);
}

void ShowManual() {
  const char* title = "Help (View User Manual)";
  // The first TEV.DOC found in the manual's places (beside the program, then where an
  // installation keeps it); when there is none, the message names every place looked in.
  std::string lookedIn;
  for (const std::string& dir : dos::ManualDirectories()) {
    const std::string host = dir + (dir == "/" ? "" : "/") + "TEV.DOC";
    if (dos::IsHostFile(host)) {
      const std::string path = dos::FromHostPath(host);
      if (manualBrowser != nullptr && manualBrowser(path.c_str(), title) == 0) return;
      if (manualBrowser != nullptr) return;  // the browser has told the user itself
      ShowMessage(title, path.c_str(), "\n\nCan not open file for browsing.\n");
      return;
    }
    lookedIn += "\n" + host;
  }
  if (lookedIn.empty()) lookedIn = "\n(the program's own directory cannot be found)";
  ShowTitledMessage(title, "The user manual TEV.DOC is in none of the places looked in:\n",
                    lookedIn.c_str());
}
