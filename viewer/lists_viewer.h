// ListsViewer: the program's main window, the File Lists Viewer, and the Path Picker.
//
// It shows one FileDir as two lists inside one framed pane: on top the path list (a row per
// shown directory with its key, totals, path and mask), below it the merged file list (a row
// per name with all its versions). The viewer never edits a FileDir: every change of the
// shown paths asks the directory model for the FileDir of the new key and installs it
// (InstallFileDir), keeping the cursor on the same name. In picker mode the listing holds
// directories only, and "{ Pick-Present-PATH }" ends the picker with result 1.
//
// The viewer owns what its commands share, and they reach it only through the members below:
// the readers say what is shown, the changes install, refresh and move the cursor, and each
// change repaints. The commands themselves are rows of a table (viewer/viewer_commands.h);
// the open command dialog is a CommandDialog (viewer/command_dialog.h).
//
//   auto* viewer = new ListsViewer(nullptr, 0);
//   FillParent(viewer);
//   if (viewer->AddPath("C:\\WORK").ok()) { ShowPane(viewer); RunEventLoop(viewer, 1); }
//   DestroyPane(viewer);
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "panes/blank_pane.h"
#include "viewer/path_table.h"
#include "viewer/row_tags.h"

// The program's name and version, as "About this program" and `tev --version` show them.
inline constexpr char kProgramVersion[] = "TEV (Varno Utility Program) Version 1.02";

class CommandDialog;
class FileDir;
class Frame;
class Item;
class ListPane;
class NameEntry;
struct RowMarks;

class ListsViewer : public BlankPane {
 public:
  ListsViewer(Pane* parent, int pickerMode);
  ~ListsViewer() override;

  void MShowV() override;
  void MSetRectV(int left, int top, int right, int bottom) override;
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override;
  int MHandleJobI() override;

  // --- what is shown (all borrowed) ---
  // 1 in the Path Picker, 0 in the File Lists Viewer.
  int PickerMode() const { return pickerMode; }
  // The FileDir shown; never null.
  FileDir* Shown() const { return fileDir.get(); }
  // 1 in the host-names view, 0 in the 8.3 view.
  int HostNames() const;
  int ShownPathCount() const;
  // The file-list row under the cursor, or null.
  NameEntry* CurrentEntry() const;
  // What subtree status and content identity found for the rows shown; null: nothing.
  const RowMarks* Marks() const { return marks.get(); }
  bool DifferencesOnly() const { return differencesOnly != 0; }
  // The rows tagged for the copy and delete commands (viewer/row_tags.h).
  RowTags& Tags() { return tags; }
  // The directory the viewer was left for ("Exit to directory"), as a DOS path; empty when
  // it was not left that way. The entry function then tells the shell.
  const std::string& ExitDirectory() const { return exitDirectory; }

  // --- changes (each repaints what it changed) ---
  // Adds the path of the text to the shown ones: done when a FileDir came out, else failed
  // (the user was told why).
  Result AddPath(std::string_view text);
  // Adds the paths (the command line's) as AddPath does one by one, reading them all into one
  // FileDir; failed when one cannot be added (the paths before it are shown then, unless one
  // was unreadable).
  Result AddPaths(const std::vector<std::string>& texts);
  // Shows the given FileDir, or with null the current key read again; the file list's cursor
  // stays on the same name where it still exists.
  void InstallFileDir(Ref<FileDir> fileDir);
  // Switches between the 8.3 view (0) and the host-names view (1): the FileDir of the same
  // paths and mask in that view, the cursor on the same entry.
  void ShowHostNames(int hostNames);
  // Lists only the entries that differ (1) or every entry (0); the frame's title says which,
  // and the cursor stays on the same entry, or the next one shown.
  void ShowDifferencesOnly(int only);
  // New cursors over the FileDir's names and key list (the file list's on its first row), a new
  // layout, a repaint. Every refresh places the cursor before it paints, so the highlighted row
  // is the one the next command acts on.
  void RefreshLists();
  // RefreshLists with the file list's cursor kept on the same entry (or the next one shown),
  // after the rows' marks changed.
  void RefreshListsKeepingCursor();
  // RefreshLists with the file list's cursor on the row equal to `keep` (borrowed; null: the
  // first row) in the list's order, or on the row after where it would stand; painted once.
  void RefreshListsAt(Item* keep);
  // Puts the file list's cursor on the row equal to `item` (borrowed), or on the row after the
  // place where it would stand, and repaints the list, so the highlight follows the cursor.
  void MoveCursorTo(Item* item);
  // Starts a fresh incremental search on the file list (after the view changed).
  void StartNewSearch();
  // Makes the FileDir (may be null) the one shown when there is one, with the file list's
  // cursor on its first row; 1 when there was one.
  int InstallFileDirAtTop(Ref<FileDir> fileDir);
  // Remembers the DOS path of the directory the viewer is left for.
  void LeaveTo(std::string dosPath) { exitDirectory = std::move(dosPath); }

  // --- the command dialog ---
  // Opens the dialog of the kind (viewer/command_dialog.h), titled `title`; the file list
  // gives up the keyboard until it closes.
  void OpenCommandDialog(int kind, const char* title);
  // Destroys the open dialog and its controls and gives the file list the keyboard again;
  // after a command that succeeded the whole viewer is repainted.
  void CloseCommandDialog(int succeeded);

 private:
  void Layout();

  int16_t pickerMode;
  Ref<FileDir> fileDir;
  ListPane* filePane = nullptr;
  ListPane* pathPane = nullptr;
  int16_t layoutDirty = 1;
  int16_t differencesOnly = 0;  // the file list shows only the entries that differ
  std::shared_ptr<const RowMarks> marks;
  RowTags tags;
  Frame* frame = nullptr;
  PathTable pathTable;
  std::unique_ptr<CommandDialog> dialog;  // the open command dialog, or null
  std::string exitDirectory;
};

// Puts the list's cursor on the item equal to `item` (borrowed) in the list's order, or on
// the row after the place where it would stand, and repaints the list when it is shown, so
// the highlight follows the cursor.
void MoveCursorToItem(ListPane* list, Item* item);
