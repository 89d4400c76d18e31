// ListsViewer: the program's main window, the File Lists Viewer, and the Path Picker.
//
// It shows one FileDir as two lists inside one framed pane: on top the path list (a row per
// shown directory with its key, totals, path and mask), below it the merged file list (a row
// per name with all its versions). The viewer never edits a FileDir: every change of the
// shown paths asks the directory model for the FileDir of the new key and installs it
// (InstallFileDir), keeping the cursor on the same name. In picker mode the listing holds
// directories only, and "{ Pick-Present-PATH }" ends the picker with result 1.
//
//   auto* viewer = new ListsViewer(nullptr, 0);
//   FillParent(viewer);
//   if (AddPath(viewer, "C:\\WORK")) { ShowPane(viewer); RunEventLoop(viewer, 1); }
//   DestroyPane(viewer);
#pragma once
#include <string>
#include <vector>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/result.h"
#include "panes/blank_pane.h"

// The program's name and version, as "About this program" and `tev --version` show them.
inline constexpr char kProgramVersion[] = "TEV (Varno Utility Program) Version 1.02";

class BoxedList;
class FileDir;
class Frame;
class LineEditor;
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

  int16_t pickerMode;
  Ref<FileDir> fileDir;
  ListPane* filePane = nullptr;
  ListPane* pathPane = nullptr;
  int16_t layoutDirty = 1;
  int16_t pathTableCut = 0;  // the path table shows fewer rows than it has (viewer/path_table.h)
  int16_t differencesOnly = 0;  // the file list shows only the entries that differ
  // What subtree status and content identity found for the rows shown; null: nothing.
  std::shared_ptr<const RowMarks> marks;
  Frame* frame = nullptr;
  Pane* dialog = nullptr;  // the open command dialog (a Dialog), or null
  int16_t dialogKind = -1;  // -1 without a dialog, else its kind (viewer/viewer_commands.h)
  // The controls of the open dialog; null when it has none of that kind, or no dialog is open.
  BoxedList* pathList = nullptr;
  BoxedList* templateList = nullptr;
  LineEditor* pathField = nullptr;
  LineEditor* maskField = nullptr;
  LineEditor* newNameField = nullptr;
  // The file-list row under the cursor when a delete, copy or rename dialog opened (or null):
  // a mask left as it came filled in names that row's file, by host name.
  Ref<NameEntry> dialogRow;
  // Set when the viewer is left for a directory that is to become the current one; the entry
  // function then tells the shell (standard output, when it is not a terminal).
  std::string exitDirectory;

 private:
  void Layout();
  int HandleCommands();
};

// Adds the path of the text to the shown ones: done when a FileDir came out, else failed
// (the user was told why).
Result AddPath(ListsViewer* viewer, std::string_view text);
// Adds the paths (the command line's) as AddPath does one by one, reading them all into one
// FileDir; failed when one cannot be added (the paths before it are shown then, unless one
// was unreadable).
Result AddPaths(ListsViewer* viewer, const std::vector<std::string>& texts);
// Shows the given FileDir, or with null the current key read again; the file list's cursor
// stays on the same name where it still exists.
void InstallFileDir(ListsViewer* viewer, Ref<FileDir> fileDir);
// Switches between the 8.3 view (0) and the host-names view (1): the FileDir of the same
// paths and mask in that view, the cursor on the same entry.
void ShowHostNames(ListsViewer* viewer, int hostNames);
// New cursors over the FileDir's names and key list (the file list's on its first row), a new
// layout, a repaint. Every refresh places the cursor before it paints, so the highlighted row
// is the one the next command acts on.
void RefreshLists(ListsViewer* viewer);
// RefreshLists with the file list's cursor kept on the same entry (or the next one shown),
// after the rows' marks changed.
void RefreshListsKeepingCursor(ListsViewer* viewer);
// RefreshLists with the file list's cursor on the row equal to `keep` (borrowed; null: the
// first row) in the list's order, or on the row after where it would stand; painted once.
void RefreshListsAt(ListsViewer* viewer, Item* keep);
// Puts the list's cursor on the item equal to `item` (borrowed) in the list's order, or on
// the row after the place where it would stand, and repaints the list when it is shown, so
// the highlight follows the cursor.
void MoveCursorToItem(ListPane* list, Item* item);
