#include "viewer/lists_viewer.h"

#include <algorithm>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/host_names.h"
#include "dirmodel/key_list.h"
#include "dirmodel/name_entry.h"
#include "dirmodel/name_tool.h"
#include "dirmodel/path_name.h"
#include "dirmodel/version.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/frame.h"
#include "panes/job.h"
#include "panes/list_pane.h"
#include "panes/message_box.h"
#include "text/key_codes.h"
#include "viewer/bring_up_to_date.h"
#include "viewer/compare_copies.h"
#include "viewer/content_identity.h"
#include "viewer/differences.h"
#include "viewer/path_table.h"
#include "viewer/row_marks.h"
#include "viewer/subtree_status.h"
#include "viewer/view_entry.h"
#include "viewer/viewer_commands.h"

namespace {

const char kAboutTitle[] = "About this program";

// Cursors over the FileDir's lists, standing on their first rows; the file list holds only
// the entries that differ when the viewer asks for that, and shows the rows' marks.
Cursor* NamesCursor(FileDir* d, int differencesOnly, const std::shared_ptr<const RowMarks>& marks) {
  Collection* names = differencesOnly ? DifferingEntries(d, marks.get()) : d->names.Share();
  Cursor* cursor = new CollectionCursor(names, RowToolWithMarks(d, marks).Take());
  cursor->Forward(1);
  return cursor;
}

Cursor* KeyListCursor(FileDir* d) {
  Cursor* cursor = new CollectionCursor(d->keyList.Share(), d->keyRowTool.Share());
  cursor->Forward(1);
  return cursor;
}

NameEntry* CurrentEntry(ListsViewer* viewer) {
  return static_cast<NameEntry*>(CurrentItem(viewer->filePane));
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

// --- what the row commands say on a row where they do not apply ---

// The row's name as the view shows it.
std::string RowName(ListsViewer* viewer, NameEntry* entry) {
  if (entry->kind == kParentEntry) return "{ Parent }";
  if (entry->kind == kPresentPathEntry) return "{ Pick-Present-PATH }";
  return viewer->fileDir->key->hostNames != 0 ? ScreenText(EntryHost(entry)) : std::string(entry->name);
}

// How many shown paths hold the entry as a file.
int FileCopies(NameEntry* entry) {
  int copies = 0;
  ForEachItem(entry->versions, [&](Item* item) {
    auto* v = static_cast<Version*>(item);
    if (v->size >= 0 && !IsDirectoryVersion(v)) copies += v->locations->count;
  });
  return copies;
}

// Why a command that needs a file row held by two or more paths does not apply on the row.
std::string WhyNot(ListsViewer* viewer, NameEntry* entry) {
  if (entry == nullptr) return "There is no row here.";
  if (entry->kind == kParentEntry) return "{ Parent } is the way up, not a file.";
  if (entry->kind != kFileEntry) return RowName(viewer, entry) + " is not a file.";
  if (!HasFileVersion(entry)) return RowName(viewer, entry) + " is a directory.";
  return RowName(viewer, entry) + (FileCopies(entry) == 1 ? " is held by one path only." : " is held by no path.");
}

std::string ContentIdentityNeeds(ListsViewer* viewer, NameEntry* entry) {
  if (viewer->fileDir->key->paths->count < 2) return "Content identity needs two or more shown paths.";
  return "Content identity needs a file row held by two or more paths,\nor { Parent } for every file of the level.\n" +
         WhyNot(viewer, entry);
}

std::string BringUpToDateNeeds(ListsViewer* viewer, NameEntry* entry) {
  const std::string needs = "Bring up to date needs a file that a shown path\nlacks or holds in an older version.\n";
  if (entry == nullptr || entry->kind != kFileEntry || !HasFileVersion(entry)) return needs + WhyNot(viewer, entry);
  return needs + "Every shown path on disk holds the newest version of " + RowName(viewer, entry) + ".";
}

}  // namespace

ListsViewer::ListsViewer(Pane* parentPane, int picker) : BlankPane(parentPane), pickerMode(int16_t(picker)) {
  fileDir = FileDirFor(nullptr, picker, nullptr);
  filePane = new ListPane(this, NamesCursor(fileDir.get(), 0, nullptr));
  SetSearchText(filePane, "");
  filePane->MSetActiveV(1);
  pathPane = new ListPane(this, KeyListCursor(fileDir.get()));
  pathPane->showCursor = 0;
  frame = new Frame(this, picker ? "Path Picker" : "File Lists Viewer", this, kStandardFrame);
}

ListsViewer::~ListsViewer() {
  CloseCommandDialog(this, 0);
  DestroyPane(filePane);
  DestroyPane(pathPane);
  DestroyPane(frame);
  fileDir = nullptr;
}

void ListsViewer::MShowV() {
  filePane->MShowV();
  ShowPane(frame);
  if (dialog != nullptr) dialog->MShowV();
}

void ListsViewer::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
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
  const int c = PathTableHeight(this, innerWidth, h, pathSize->y);
  // A table that shows every path again needs no turn at the keys.
  if (pathTableCut == 0) GiveKeysToFileList(this);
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
  int height = files->y + paths->y + 4 + 1;
  return MakeXY(std::min<int>(width, most->x), std::min<int>(height, most->y));
}

// The viewer's own commands, in the order they are offered.
int ListsViewer::HandleCommands() {
  if (!WantsKeys(this)) return 0;
  if (MatchKey(this, keys::kAltA, kAboutTitle)) {
    ShowTitledMessage(kAboutTitle, kProgramVersion);
    return 0;
  }
  NameEntry* entry = CurrentEntry(this);
  if (entry != nullptr && entry->kind == kPresentPathEntry) {
    if (MatchKey(this, keys::kEnter, "Pick present path")) return 1;
  }
  if (entry != nullptr && entry->kind != kPresentPathEntry) {
    if (MatchKey(this, keys::kEnter, "View this")) {
      Ref<NameEntry> held = Ref<NameEntry>::Obligated(entry);
      ViewEntry(this, held.get(), 0);
      return 0;
    }
  }
  // Offered wherever the name is a file in at least one shown tree.
  if (entry != nullptr && entry->kind == kFileEntry && HasFileVersion(entry)) {
    if (MatchKey(this, keys::kAltV, "View with selectable method")) {
      Ref<NameEntry> held = Ref<NameEntry>::Obligated(entry);
      ViewEntry(this, held.get(), 1);
      return 0;
    }
  }
  // Changing the shown lists and the file operations belong to the main window only.
  if (pickerMode) return 0;
  if (entry == nullptr || entry->kind != kFileEntry || !HasFileVersion(entry)) {
    if (ExplainUnavailableKey(this, keys::kAltV, "View with selectable method needs a file row.\n" + WhyNot(this, entry)))
      return 0;
  }
  const bool anyPath = fileDir->key->paths->count > 0;
  while (KeyGroup(this, "Lists Displayed")) {
    OpenCommandDialog(this, kMaskDialog, keys::kAltF, "Change File Mask");
    OpenCommandDialog(this, kIncludeDialog, keys::kAltI, "Include Path");
    if (anyPath) {
      OpenCommandDialog(this, kSubstituteDialog, keys::kAltS, "Substitute Path");
      OpenCommandDialog(this, kExcludeDialog, keys::kAltE, "Exclude Path");
    }
    const int hostNames = fileDir->key->hostNames;
    if (MatchKey(this, keys::kAltH, hostNames ? "8.3 names" : "Host names")) {
      ShowHostNames(this, !hostNames);
      return 0;
    }
  }
  if (!anyPath) return 0;
  while (KeyGroup(this, "File Operations")) {
    OpenCommandDialog(this, kDeleteDialog, keys::kAltD, "Delete regular or directory files");
    OpenCommandDialog(this, kCopyDialog, keys::kAltC, "Copy regular or directory files");
    OpenCommandDialog(this, kRenameDialog, keys::kAltN, "reName a file");
  }
  OpenCommandDialog(this, kExitDialog, keys::kAltX, "Exit to directory");
  while (KeyGroup(this, "Differences")) {
    if (MatchKey(this, keys::kAltO, differencesOnly ? "Show every entry" : "Only differences")) {
      ToggleDifferencesOnly(this);
      return 0;
    }
    if (MatchKey(this, keys::kCtrlN, "Next difference")) {
      MoveToDifference(this, 1);
      return 0;
    }
    if (MatchKey(this, keys::kCtrlP, "Previous difference")) {
      MoveToDifference(this, -1);
      return 0;
    }
    if (CanReadSubtreeStatus(this)) {
      if (MatchKey(this, keys::kAltT, "subTree status: identical or different below")) {
        ReadSubtreeStatus(this);
        return 0;
      }
    } else if (ExplainUnavailableKey(this, keys::kAltT, "Subtree status needs two or more shown paths.")) {
      return 0;
    }
    NameEntry* current = CurrentEntry(this);
    if (CanCompareContents(this, current)) {
      if (MatchKey(this, keys::kAltB, current->kind == kParentEntry ? "content identity: compare the Bytes of every file"
                                                                   : "content identity: compare the Bytes of the copies")) {
        Ref<NameEntry> held = Ref<NameEntry>::Obligated(current);
        CompareContents(this, held.get());
        return 0;
      }
    } else if (ExplainUnavailableKey(this, keys::kAltB, ContentIdentityNeeds(this, current))) {
      return 0;
    }
    if (CanCompareCopies(this, current)) {
      if (MatchKey(this, keys::kAltW, "compare two copies: What differs")) {
        Ref<NameEntry> held = Ref<NameEntry>::Obligated(current);
        CompareCopies(this, held.get());
        return 0;
      }
    } else if (ExplainUnavailableKey(this, keys::kAltW,
                                     "Compare two copies needs a row held by two or more paths.\n" + WhyNot(this, current))) {
      return 0;
    }
    if (CanBringUpToDate(this, current)) {
      if (MatchKey(this, keys::kAltU, "bring Up to date")) {
        Ref<NameEntry> held = Ref<NameEntry>::Obligated(current);
        BringUpToDate(this, held.get());
        return 0;
      }
    } else if (ExplainUnavailableKey(this, keys::kAltU, BringUpToDateNeeds(this, current))) {
      return 0;
    }
  }
  return 0;
}

int ListsViewer::MHandleJobI() {
  if (layoutDirty) Layout();
  int result = 0;
  if (dialog != nullptr && !IsDisplay(job)) {
    // While a dialog is open, keys and help go to its commands and to the dialog alone.
    result = DialogKey(this);
    if (result == 0 && dialog != nullptr && PassToChild(dialog) != 0) CloseCommandDialog(this, 0);
  } else {
    if (dialog != nullptr) PassToChild(dialog);
    if (PathTableIsCurrent(this) && !IsDisplay(job)) {
      // The path table scrolls; the file list's commands wait until it has the keys again.
      result = PathTableKeys(this);
    } else {
      result = PassToChild(filePane);
      if (result == 0) result = HandleCommands();
      if (result == 0) result = OfferPathTable(this);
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

Result AddPath(ListsViewer* viewer, std::string_view text) {
  Ref<PathName> path(ParsePath(text));
  Ref<FileDir> next(ChangePaths(viewer->fileDir.get(), nullptr, path.get()));
  if (next == nullptr) return Result::Failed("adding the path", 0, DosPath(path.get()));
  InstallFileDir(viewer, std::move(next));
  return Result::Done();
}

Result AddPaths(ListsViewer* viewer, const std::vector<std::string>& texts) {
  Ref<DirKey> key = Ref<DirKey>::Obligated(viewer->fileDir->key.get());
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
  InstallFileDir(viewer, std::move(all));
  return complete;
}

void InstallFileDir(ListsViewer* viewer, Ref<FileDir> next) {
  if (next == nullptr) {
    next = Adopt(FileDir::MTryUFileDir(viewer->fileDir->key, nullptr, 0));
    if (next == nullptr) return;  // the re-read failed: keep what is shown
  }
  Ref<Item> remembered = Ref<Item>::Obligated(CurrentItem(viewer->filePane));
  viewer->fileDir = std::move(next);
  RefreshListsAt(viewer, remembered.get());
}

void ShowHostNames(ListsViewer* viewer, int hostNames) {
  if (viewer->fileDir->key->hostNames == hostNames) return;
  Ref<FileDir> next(WithHostNames(viewer->fileDir.get(), hostNames));
  if (next == nullptr) return;  // a path could not be read again: the view stays
  InstallFileDir(viewer, std::move(next));
}

void MoveCursorToItem(ListPane* list, Item* item) {
  PutCursorOn(list, item);
  // The highlight goes where the cursor now stands: the next command acts on that row.
  if (list->state == kPaneShown) ShowPane(list);
}

void RefreshListsKeepingCursor(ListsViewer* viewer) {
  Ref<Item> remembered = Ref<Item>::Obligated(CurrentItem(viewer->filePane));
  RefreshListsAt(viewer, remembered.get());
}

void RefreshLists(ListsViewer* viewer) { RefreshListsAt(viewer, nullptr); }

void RefreshListsAt(ListsViewer* viewer, Item* keep) {
  // The cursor is placed before anything is painted: the highlight never shows on a row the
  // cursor is about to leave.
  viewer->marks = MarksOfView(viewer->fileDir.get());
  SetCursor(viewer->filePane, NamesCursor(viewer->fileDir.get(), viewer->differencesOnly, viewer->marks));
  SetCursor(viewer->pathPane, KeyListCursor(viewer->fileDir.get()));
  if (keep != nullptr) PutCursorOn(viewer->filePane, keep);
  viewer->layoutDirty = 1;
  ShowPane(viewer);
}
