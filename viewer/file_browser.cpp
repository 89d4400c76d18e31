#include "viewer/file_browser.h"

#include <algorithm>
#include <string>

#include "names/path_name.h"
#include "files/generated_file.h"
#include "viewer/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/open_file.h"
#include "files/run_program.h"
#include "foundation/ref.h"
#include "panes/boxed_list.h"
#include "panes/frame.h"
#include "panes/job.h"
#include "panes/list_pane.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "panes/key_codes.h"
#include "panes/pane.h"
#include "panes/rect.h"
#include "platform/console/console.h"
#include "viewer/browser_search.h"
#include "viewer/hex_view.h"
#include "viewer/outside_programs.h"

namespace {

// Where the list stood before a key: enough to show it again exactly so.
class ListPlace {
 public:
  explicit ListPlace(ListPane* list)
      : cursor_(list->cursor->Clone()),
        tool_(Obligated(list->cursor->Tool())),
        top_(list->cursorTop),
        height_(list->cursorHeight),
        bottom_(list->cursorBottom),
        lastMove_(list->lastMove) {}
  ~ListPlace() {
    delete cursor_;
  }
  ListPlace(const ListPlace&) = delete;
  ListPlace& operator=(const ListPlace&) = delete;

  // Puts the list back and repaints it.
  void Restore(ListPane* list) {
    const bool toolChanged = list->cursor->Tool() != tool_.get();
    delete list->cursor;
    list->cursor = cursor_;
    cursor_ = nullptr;
    list->cursor->SetTool(tool_.Share());
    // A changed tool may have changed the box: fitted again for the old one.
    if (toolChanged) RefitPane(list);
    list->cursorTop = top_;
    list->cursorHeight = height_;
    list->cursorBottom = bottom_;
    list->lastMove = lastMove_;
    ShowPane(list);
  }

 private:
  Cursor* cursor_;  // owned
  Ref<Tool> tool_;
  int top_, height_, bottom_;
  int16_t lastMove_;
};

}  // namespace

FileBrowser::FileBrowser(LineCursor* cursor, const char* title)
    : BoxedList(nullptr, cursor, title, kStandardFrame) {}

int FileBrowser::MHandleJobI() {
  if (IsDisplay(job)) {
    const int shown = BoxedList::MHandleJobI();
    MarkMatchInRow(this);
    return shown;
  }
  ListPlace before(this);
  const int32_t reloads = Lines()->Reloads();
  LongWorkSession work;
  // A key never acts on lines of a file that changed since it was read (one look at the
  // file per key; the movements look again when they reach the end of what was read).
  if (WantsKeys(this)) Lines()->ReadAnewIfChanged();
  // The list's keys, then the browser's own commands, then the frame's (menu, help, and
  // the unknown key): so F10 lists the browser's commands after the list's.
  ListPane::MHandleJobI();
  if (ToggleCharacterForm() == 0 && ToggleHexView(this) == 0 && HandleSearchKeys(this) == 0 &&
      HandleOutsideProgramKeys(this) == 0) {
    MHandleMoreKeysI();
  }
  const int result = PassToChild(frame);
  if (work.Abandoned()) {
    // Nothing the key began is kept: the list is shown where it stood (while the status
    // box still covers the screen, so nothing half done shows), and the key's result (a
    // command for an outer loop, say) is dropped with it.
    LongWorkSession repaint;
    before.Restore(this);
    Lines()->WatchFile();
    return 0;
  }
  if (Lines()->Reloads() != reloads) {
    // The file changed and was read anew: every row on the screen may be old, and the
    // cursor row stands where the file now has it.
    matchStart = -1;  // the match was in the bytes the file had
    PlaceCursorRow(this);
    ShowPane(this);
  }
  MarkMatchInRow(this);  // the key may have brought the cursor back to the match's line
  return result;
}

int64_t PieceLengthFor(int width, int height) {
  // Half the cells: room for the wrapping of words and for tabs, in the usual text.
  return std::max<int64_t>(64, int64_t(std::max(width, 1)) * std::max(height, 1) / 2);
}

int64_t FileBrowser::PieceLength() const {
  // The rows of the largest box the screen holds: the box is fitted to the rows it shows,
  // so a piece that fits those rows fits the box that is fitted round it.
  console::Console& screen = console::Active();
  return PieceLengthFor(screen.Width() - 4, screen.Height() - 6);
}

void FileBrowser::MFitV() {
  if (!Lines()->HasFixedRows()) {
    BoxedList::MFitV();
    return;
  }
  Ref<Rect> area(ParentRect(this));
  Ref<XY> best(BestSize(this, Adopt(MakeXY(area->Width(), area->Height()))));
  PlaceNearAnchor(this, best->x, best->y);
}

void FileBrowser::MSetRectV(int left, int top, int right, int bottom) {
  BoxedList::MSetRectV(left, top, right, bottom);
  // The screen may have changed its size (a cursor of whole lines or of hex rows keeps its
  // rows).
  LineCursor* lines = Lines();
  if (lines->HasFixedRows() || lines->PieceLength() == 0 || lines->PieceLength() == PieceLength()) return;
  lines->CutLongLines(PieceLength());
  PlaceCursorRow(this);
}

int FileBrowser::ToggleCharacterForm() {
  if (!WantsKeys(this)) return 0;
  if (Lines()->HasFixedRows()) {
    return ExplainUnavailableKey(this, keys::kAltJ, "The junk filter works in the text view: F2 goes back to it.") ||
           ExplainUnavailableKey(this, keys::kAltK, "The character forms are of the text view: F2 goes back to it.");
  }
  if (!MatchKey(this, keys::kAltK, "toggle UTF-8 or CP437 characters")) return 0;
  auto* tool = dynamic_cast<JunkFilterTool*>(cursor->Tool());
  Item* current = cursor->Current();
  if (tool != nullptr && current != nullptr) {
    cursor->SetTool(tool->OtherCharacterForm(current).Take());
    RefitPane(this);
  }
  return 1;
}

LineCursor* FileBrowser::Lines() const { return static_cast<LineCursor*>(cursor); }

FileBrowser* OpenFileBrowser(Ref<OpenFile> file, const char* heading, const char* title, int characters,
                             FileBrowserBuilder build) {
  LongWorkSession work;
  console::Console& screen = console::Active();
  const int64_t piece = PieceLengthFor(screen.Width() - 4, screen.Height() - 6);  // as PieceLength()
  std::unique_ptr<LineCursor> lines =
      MakeLineCursor(std::move(file), Adopt<Tool>(new JunkFilterTool(heading, 0, characters)), piece);
  // The first line was not found: nothing was built yet.
  if (work.Abandoned()) return nullptr;
  LineCursor* cursor = lines.release();  // the browser built below takes it over
  // The list's own cursor watches the file: a file that grows or shrinks meanwhile is read
  // anew when a movement reaches its end.
  cursor->WatchFile();
  FileBrowser* browser = build != nullptr ? build(cursor, title) : new FileBrowser(cursor, title);
  browser->MFitV();
  if (!work.Abandoned()) ShowPane(browser);
  if (work.Abandoned()) {
    DestroyPane(browser);
    return nullptr;
  }
  return browser;
}

int BrowseFile(PathName* path, const char* title, const char* text) {
  std::string display;
  if (title == nullptr) title = "File Viewer";
  if (text == nullptr) {
    display = DisplayPath(path);
    text = display.c_str();
  }
  Ref<OpenFile> file;
  bool cut = false;
  {
    // Extracting an archive member, or reading a file of /proc to its end, can take long:
    // Esc stops it, and nothing opens.
    LongWorkSession work;
    file = OpenPathFile(path);
    if (file != nullptr && IsGeneratedFile(file.get())) {
      // Its size says 0 but it reads more: shown as read now, whole.
      file = SnapshotOfGeneratedFile(file.get(), kGeneratedLimit, &cut);
    }
    if (work.Abandoned()) return 1;
  }
  if (file != nullptr && cut) {
    const std::string note = std::string("\n\nThis file goes on past ") + std::to_string(kGeneratedLimit >> 20) +
                             " MB; its first " + std::to_string(kGeneratedLimit >> 20) + " MB are shown.";
    if (ShowTitledMessage(title, text, note.c_str()) != 0) return 1;
  }
  if (file == nullptr) {
    // The title and the path are two words of one line: "File Viewer D:\A\X.TXT".
    const std::string named = std::string(title) + " " + text;
    ShowMessage(named.c_str(), "\n\nCan not open file for browsing.\n");
    return 1;
  }
  FileBrowser* browser = OpenFileBrowser(std::move(file), text, title);
  if (browser == nullptr) return 1;
  RunEventLoop(browser, 1);
  DestroyPane(browser);
  return 0;
}

namespace {

int BrowseAtDosPath(const char* dosPath, const char* title, const char* heading) {
  Ref<PathName> path(ParsePath(dosPath));
  return BrowseFile(path.get(), title, heading);
}

int BrowseManual(const char* dosPath, const char* title) {
  return BrowseAtDosPath(dosPath, title, nullptr);
}

}  // namespace

void InstallFileBrowser() {
  SetCapturedOutputBrowser(BrowseAtDosPath);
  SetManualBrowser(BrowseManual);
}
