// The File Lists Viewer's commands as one table, and the file operations its dialogs start.
//
// Every command of the viewer is a row of kViewerCommands (viewer_commands.cpp): its key, its
// menu text, the menu group it is listed in, where it is offered (the Path Picker too, or the
// main window only, or only while a path is shown), whether it applies on the current row,
// what it needs when it does not (said when its key is pressed there), and its handler. One
// run over the table answers every job: on a help request it lists the commands that apply,
// in table order, groups as one "..." entry each at the place of their first row; on a
// keystroke the first row of that key that applies runs, and a row that does not apply but
// says what it needs takes the key and says it. The F10 menu and the "does not apply here"
// messages therefore come from the same rows.
//
// Adding a command is one row plus its handler, which reaches the viewer only through its
// members (what is shown, the current row, installing and refreshing):
//
//   int RunMyCommand(ListsViewer& viewer, NameEntry* row, const char* label);   // 0: stay
//   {.key = keys::kAltQ, .label = "my command", .group = &kDifferencesGroup,
//    .scope = kWhilePathsShown, .applies = CanRunMyCommand, .needs = MyCommandNeeds,
//    .run = RunMyCommand},
//
// The key must be one the file list (its movement, search and Alt-M) does not take first, as
// it gets every key before the table; the frame's keys (Esc, Backspace, F10, F1, Ctrl-Z) come
// after the table, which would hide them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "foundation/result.h"
#include "names/path_name.h"

class ListsViewer;
class NameEntry;
class PathName;
class Pane;
class LineEditor;

// A submenu of the F10 menu: its rows are listed under one "<title>..." entry.
struct CommandGroup {
  const char* title;
};

// Where a command is offered.
enum CommandScope : int16_t {
  kEveryViewer = 0,      // the File Lists Viewer and the Path Picker
  kMainWindow = 1,       // the File Lists Viewer only
  kWhilePathsShown = 2,  // the File Lists Viewer while at least one path is shown
};

struct ViewerCommand {
  uint16_t key = 0;
  // The menu text; null when labelNow gives it.
  const char* label = nullptr;
  // The menu text where it follows the state (a toggle says what it would switch to).
  const char* (*labelNow)(ListsViewer& viewer, NameEntry* row) = nullptr;
  // The submenu, or null for the menu itself.
  const CommandGroup* group = nullptr;
  CommandScope scope = kEveryViewer;
  // Whether the command applies on the current row (may be null); null: wherever offered.
  bool (*applies)(ListsViewer& viewer, NameEntry* row) = nullptr;
  // What the command needs, said when its key is pressed where it does not apply; null: the
  // key is then no command (the frame's "UNKNOWN COMMAND KEY"). The Path Picker says none.
  std::string (*needs)(ListsViewer& viewer, NameEntry* row) = nullptr;
  // Runs the command on the current row (held while it runs; may be null) with the menu text
  // it was chosen by. The viewer's result: 0 it goes on, 1 the picker ends with its pick.
  int (*run)(ListsViewer& viewer, NameEntry* row, const char* label) = nullptr;
};

// The rows of the viewer's table.
std::span<const ViewerCommand> ViewerCommands();
// The rows of a table in the order the menu lists them: each group's rows together, in table
// order, at the place of the group's first row; so a row added anywhere lands in its submenu.
std::vector<const ViewerCommand*> InMenuOrder(std::span<const ViewerCommand> table);

// The viewer's commands for its current job (no dialog open). The viewer's result.
int OfferViewerCommands(ListsViewer& viewer);

// The Path Picker (Alt-P) for a path field of a dialog (both borrowed): a nested picker-mode
// viewer that starts at the field's path; picking "{ Pick-Present-PATH }" puts that path into
// the field.
void PickPath(Pane* dialog, LineEditor* field);

// Deletes what matches the mask in the directory (borrowed), asking first when more than
// one file would go. Done, refused, declined or failed (the user was told; a failure says
// whether the user abandoned its message, which ends the command).
Result DeleteFiles(ListsViewer* viewer, PathName* directory, const char* mask);
// Copies what matches the mask from source to destination (both borrowed), asking first
// when something there would be overwritten; after a copy that was done the destination is
// shown. Done, refused, declined or failed, as DeleteFiles.
Result CopyFiles(ListsViewer* viewer, PathName* source, PathName* destination, const char* mask);

// The same on the tagged rows (borrowed): deletes their entries in the directory, or copies
// those of the source to the destination, after one question for the whole set. Rows the
// directory does not hold are left out (the question says how many). A failure stops the set
// and says how many entries were done; the rest stay as they were, still tagged. 0 when done;
// 1 when refused, declined or failed.
int DeleteTaggedRows(ListsViewer* viewer, PathName* directory, const std::vector<NameEntry*>& rows);
int CopyTaggedRows(ListsViewer* viewer, PathName* source, PathName* destination, const std::vector<NameEntry*>& rows);
// One entry of a set: the directory it is in (one user) and the name that names it alone there
// (a DOS name of the 8.3 view).
struct SetEntry {
  Ref<PathName> directory;
  std::string name;
};
// Deletes the entries of a set in the tree (each in its own directory below it) after one
// question that names the tree and what the set holds; `elsewhere` rows of the set are not in
// the tree (the question says so). As DeleteTaggedRows otherwise.
int DeleteSet(ListsViewer* viewer, PathName* tree, const std::vector<SetEntry>& entries, int elsewhere);

// The text the delete and copy dialogs' mask field opens with while rows are tagged; left as
// it is, the command acts on the tagged rows.
inline constexpr char kTaggedRowsMask[] = "<tagged rows>";

// "... is in an archive." for a directory (borrowed) whose contents cannot be changed, named
// by its DOS path, or by its host path in the host-names view (hostNames 1).
int ShowArchiveMessage(PathName* directory, int hostNames);
// A field counts as blank when it holds nothing but blanks.
bool IsBlankText(const char* text);
