#include "viewer/lists_viewer.h"

#include <algorithm>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/key_list.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/path_name.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/frame.h"
#include "panes/job.h"
#include "panes/list_pane.h"
#include "interaction/message_box.h"
#include "viewer/differences.h"
#include "viewer/row_marks.h"
#include "viewer/command_dialog.h"
#include "viewer/viewer_commands.h"

namespace {

// Cursors over the FileDir's lists, standing on their first rows; the file list holds only
// the entries that differ when the viewer asks for that, and shows the rows' marks.
Cursor* NamesCursor(FileDir* d, int differencesOnly, const std::shared_ptr<const RowMarks>& marks,
                    const RowTags* tags = nullptr) {
  Collection* names = differencesOnly ? DifferingEntries(d, marks.get()).Take() : d->names.Share();
  Cursor* cursor =
      new CollectionCursor(names, RowToolWithMarks(d, marks, tags != nullptr ? tags->Snapshot() : nullptr).Take());
  cursor->Forward(1);
  return cursor;
}

Cursor* KeyListCursor(FileDir* d) {
  Cursor* cursor = new CollectionCursor(d->keyList.Share(), d->keyRowTool.Share());
  cursor->Forward(1);
  return cursor;
}

// The list's cursor on the item equal to `item` in the list's order, or on the row after the
// place where it would stand; nothing is painted.
void PutCursorOn(ListPane* list, Item* item) {
  if (FindItem(list, item, 1) == nullptr) {
    // No equal row: the lookup stopped just before where it would be; the next row follows.
    MoveCursor(list, 1);
    if (CurrentItem(list) == nullptr) MoveCursor(list, -1);
  }
  PlaceCursorRow(list);
}

}  // namespace

ListsViewer::ListsViewer(Pane* parentPane, int picker)
    : BlankPane(parentPane),
      pickerMode(int16_t(picker)),
      fileDir(FileDirFor(nullptr, picker, nullptr)),
      filePane(new ListPane(this, NamesCursor(fileDir.get(), 0, nullptr))),
      pathPane(new ListPane(this, KeyListCursor(fileDir.get()))),
      pathTable(filePane, pathPane) {
  SetSearchText(filePane, "");
  filePane->MSetActiveV(1);
  pathPane->showCursor = 0;
  frame = new Frame(this, picker ? "Path Picker" : "File Lists Viewer", this, kStandardFrame);
}

ListsViewer::~ListsViewer() {
  CloseCommandDialog(0);
  DestroyPane(filePane);
  DestroyPane(pathPane);
  DestroyPane(frame);
  fileDir = nullptr;
}

void ListsViewer::MShowV() {
  filePane->MShowV();
  ShowPane(frame);
  if (dialog != nullptr) dialog->DialogPane()->MShowV();
}

void ListsViewer::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  // The frame is a child, so its rectangle is relative to the viewer: left 5 and right 84 become 0
  // and 79.
  frame->MSetRectV(0, 0, right - left, bottom - top);
  Layout();
}

// The path list on top, one empty row, the file list below, inside the frame's borders.
void ListsViewer::Layout() {
  layoutDirty = 0;
  const int w = Width();
  const int innerWidth = std::max(w - 4, 0);
  const int h = Height() - 4;
  if (h <= 0) return;
  Ref<XY> pathSize(pathPane->MBestInRangeSizeUXY(Adopt(MakeXY(innerWidth, 0)), Adopt(MakeXY(innerWidth, h))));
  const int c = pathTable.Height(innerWidth, h, pathSize->y);
  // A table that shows every path again needs no turn at the keys.
  if (!pathTable.IsCut()) pathTable.GiveKeysToFileList();
  Ref<XY> fileSize(
      filePane->MBestInRangeSizeUXY(Adopt(MakeXY(innerWidth, 0)), Adopt(MakeXY(innerWidth, h - c - 1))));
  const int g = std::max<int>(fileSize->y, 0);
  pathPane->MSetRectV(2, 2, w - 3, c + 1);
  filePane->MSetRectV(2, c + 3, w - 3, c + g + 2);
}

XY* ListsViewer::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> most(std::move(maximum));
  Ref<XY> inner(MakeXY(std::max(most->x - 4, 0), std::max(most->y - 4, 0)));
  Ref<XY> files(BestSize(filePane, inner));
  Ref<XY> paths(BestSize(pathPane, inner));
  int width = std::max(files->x, paths->x) + 4;
  // Four rows for the borders and one for the gap between the lists, matching Layout: lists of 10
  // and 2 rows ask for 17, cut to the maximum if that is less.
  int height = files->y + paths->y + 4 + 1;
  return MakeXY(std::min<int>(width, most->x), std::min<int>(height, most->y));
}

int ListsViewer::MHandleJobI() {
  if (layoutDirty) Layout();
  int result = 0;
  if (dialog != nullptr && !IsDisplay(job)) {
    // While a dialog is open, keys and help go to its commands and to the dialog alone.
    if (WantsKeys(this)) {
      const DialogOutcome outcome = dialog->HandleKeys(*this);
      if (outcome != kDialogStays) CloseCommandDialog(1);
      if (outcome == kDialogLeaves) result = 2;
    }
    if (result == 0 && dialog != nullptr && PassToChild(dialog->DialogPane()) != 0) CloseCommandDialog(0);
  } else {
    if (dialog != nullptr) PassToChild(dialog->DialogPane());
    if (pathTable.IsCurrent() && !IsDisplay(job)) {
      // The path table scrolls; the file list's commands wait until it has the keys again.
      result = pathTable.Keys(this);
    } else {
      result = PassToChild(filePane);
      if (result == 0) result = OfferViewerCommands(*this);
      if (result == 0) result = pathTable.Offer(this);
      if (result == 0) result = PassToChild(pathPane);
    }
    if (result == 0) {
      result = PassToChild(frame);
      if (result == 2 && !pickerMode) {
        // Quitting asks first; abandoning the message keeps the viewer open.
        if (ShowMessage("Quitting program.") != 0) result = 0;
      }
    }
  }
  if (IsDisplay(job)) BlankPane::MHandleJobI();
  if (result != 0) MSetActiveV(0);
  return result;
}

int ListsViewer::HostNames() const { return fileDir->key->hostNames; }

int ListsViewer::ShownPathCount() const { return fileDir->key->paths->count; }

NameEntry* ListsViewer::CurrentEntry() const { return static_cast<NameEntry*>(CurrentItem(filePane)); }

Result ListsViewer::AddPath(std::string_view text) {
  Ref<PathName> path(ParsePath(text));
  Ref<FileDir> next(ChangePaths(fileDir.get(), nullptr, path.get()));
  if (next == nullptr) return Result::Failed("adding the path", 0, DosPath(path.get()));
  InstallFileDir(std::move(next));
  return Result::Done();
}

Result ListsViewer::AddPaths(const std::vector<std::string>& texts) {
  Ref<DirKey> key = Ref<DirKey>::Obligated(fileDir->key.get());
  std::vector<Ref<PathName>> named;
  Result complete = Result::Done();
  for (const std::string& text : texts) {
    Ref<PathName> path(ParsePath(text));
    Ref<DirKey> next(ChangeDirKey(key.get(), nullptr, path.get()));
    if (!next) {
      // The duplicate's message was abandoned: the paths so far are shown.
      complete = Result::Failed("adding the path", 0, DosPath(path.get())).Abandoned();
      break;
    }
    // A duplicate that was dropped leaves the same key: it is read once.
    if (next.get() != key.get()) named.push_back(std::move(path));
    key = std::move(next);
  }
  std::vector<PathName*> order;
  for (Ref<PathName>& path : named) order.push_back(path.get());
  Ref<FileDir> all(FileDirReadInOrder(std::move(key), order));
  if (all == nullptr) return Result::Failed("reading the paths");
  InstallFileDir(std::move(all));
  return complete;
}

void ListsViewer::InstallFileDir(Ref<FileDir> next) {
  if (next == nullptr) {
    next = Adopt(FileDir::MTryUFileDir(fileDir->key, nullptr, 0));
    if (next == nullptr) return;  // the re-read failed: keep what is shown
  }
  Ref<Item> remembered = Ref<Item>::Obligated(CurrentItem(filePane));
  fileDir = std::move(next);
  RefreshListsAt(remembered.get());
}

int ListsViewer::InstallFileDirAtTop(Ref<FileDir> next) {
  if (next == nullptr) return 0;
  fileDir = std::move(next);
  RefreshLists();
  return 1;
}

void ListsViewer::ShowHostNames(int hostNames) {
  if (HostNames() == hostNames) return;
  Ref<FileDir> next(WithHostNames(fileDir.get(), hostNames));
  if (next == nullptr) return;  // a path could not be read again: the view stays
  InstallFileDir(std::move(next));
}

void ListsViewer::ShowDifferencesOnly(int only) {
  differencesOnly = int16_t(only ? 1 : 0);
  // The title says which list is shown.
  DestroyPane(frame);
  frame = new Frame(this, differencesOnly ? "File Lists Viewer: differences only" : "File Lists Viewer", this,
                    kStandardFrame);
  frame->MSetRectV(0, 0, Width() - 1, Height() - 1);
  filePane->MSetActiveV(1);  // the new frame took the focus; the list keeps it
  RefreshListsKeepingCursor();
}

void MoveCursorToItem(ListPane* list, Item* item) {
  PutCursorOn(list, item);
  // The highlight goes where the cursor now stands: the next command acts on that row.
  if (list->state == kPaneShown) ShowPane(list);
}

void ListsViewer::MoveCursorTo(Item* item) { MoveCursorToItem(filePane, item); }

void ListsViewer::StartNewSearch() { SetSearchText(filePane, ""); }

void ListsViewer::RefreshListsKeepingCursor() {
  Ref<Item> remembered = Ref<Item>::Obligated(CurrentItem(filePane));
  RefreshListsAt(remembered.get());
}

void ListsViewer::RefreshLists() { RefreshListsAt(nullptr); }

void ListsViewer::RefreshListsAt(Item* keep) {
  // The cursor is placed before anything is painted: the highlight never shows on a row the
  // cursor is about to leave.
  marks = MarksOfView(fileDir.get());
  tags.KeepOnly(fileDir.get());  // a tag goes with its row, and with the level
  SetCursor(filePane, NamesCursor(fileDir.get(), differencesOnly, marks, &tags));
  SetCursor(pathPane, KeyListCursor(fileDir.get()));
  if (keep != nullptr) PutCursorOn(filePane, keep);
  layoutDirty = 1;
  ShowPane(this);
}

void ListsViewer::OpenCommandDialog(int kind, const char* title) {
  if (dialog != nullptr) return;  // one dialog at a time: the open one has every key
  dialog = std::make_unique<CommandDialog>(*this, kind, title);
  filePane->MSetActiveV(0);
  dialog->Show();
}

void ListsViewer::CloseCommandDialog(int succeeded) {
  if (dialog == nullptr) return;
  dialog.reset();
  if (succeeded) ShowPane(this);
  filePane->MSetActiveV(1);
}
