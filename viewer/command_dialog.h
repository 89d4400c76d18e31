// CommandDialog: the open command dialog of the File Lists Viewer and its controls.
//
// Most commands of the viewer open a small dialog inside it (a path to include, a mask, a
// source and a destination); the dialog's Enter then performs the command. Each kind of
// dialog is a row of the table in command_dialogs.cpp: the controls it holds, which gets the
// keyboard first, and its own commands (key, menu text, the control that must have the
// keyboard, handler). The dialog is not modal: the viewer owns it while it is open and hands
// it every key first, so the viewer's own commands are not offered meanwhile. A command that
// succeeds closes the dialog, and so does the dialog's own end (Esc).
//
//   viewer->OpenCommandDialog(kIncludeDialog, "Include Path");
//   ...
//   int result = dialog->HandleKeys(*viewer);   // in the viewer's handler while it is open
#pragma once

#include <cstdint>

#include "foundation/ref.h"

class BoxedList;
class Dialog;
class LineEditor;
class ListsViewer;
class NameEntry;
class Pane;

enum CommandDialogKind : int16_t {
  kIncludeDialog = 0,
  kExcludeDialog = 1,
  kSubstituteDialog = 2,
  kMaskDialog = 3,
  kDeleteDialog = 4,
  kCopyDialog = 5,
  kRenameDialog = 6,
  kExitDialog = 7,
};

// What a dialog command did.
enum DialogOutcome : int16_t {
  kDialogStays = 0,    // nothing, or a step inside the dialog: it stays open
  kDialogDone = 1,     // the command succeeded: the dialog closes
  kDialogLeaves = 2,   // as done, and the viewer is left ("Exit to default path")
};

class CommandDialog {
 public:
  // Builds the dialog of the kind inside the viewer, titled `title`, with its controls filled
  // in from what the viewer shows and the first one's focus set; not shown yet.
  CommandDialog(ListsViewer& viewer, int kind, const char* title);
  // Fits the dialog into the viewer, shows it and gives it the keyboard.
  void Show();
  // Hides the dialog and destroys it with its controls.
  ~CommandDialog();
  CommandDialog(const CommandDialog&) = delete;
  CommandDialog& operator=(const CommandDialog&) = delete;

  // The dialog pane (borrowed), for the viewer's repaints and its job.
  Pane* DialogPane() const;
  // The open dialog's commands for the viewer's current job (a key or a help request).
  DialogOutcome HandleKeys(ListsViewer& viewer);

 private:
  friend struct DialogCommands;  // the table of dialog kinds and their handlers

  int kind;
  Dialog* dialog = nullptr;
  // The controls; null where the kind has none of that sort.
  BoxedList* pathList = nullptr;
  BoxedList* templateList = nullptr;
  LineEditor* pathField = nullptr;
  LineEditor* maskField = nullptr;
  LineEditor* newNameField = nullptr;
  // The file-list row under the cursor when a delete, copy or rename dialog opened (or null):
  // a mask left as it came filled in names that row's file, by host name.
  Ref<NameEntry> row;
};
