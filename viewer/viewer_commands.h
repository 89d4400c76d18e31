// The viewer's command dialogs and the file operations they start.
//
// Most commands of the File Lists Viewer open a small dialog inside the viewer (a path to
// include, a mask, a source and a destination); the dialog's Enter then performs the
// command. The dialog is not modal: it lives in the viewer's `dialog` field, its controls in
// the five control fields, and the viewer hands it every key first, so the viewer's own
// commands are not offered while it is open. A command that succeeds closes the dialog, and
// so does the dialog's own end (Esc).
//
//   if (OpenCommandDialog(viewer, kIncludeDialog, keys::kAltI, "Include Path")) return 0;
//   ...
//   int result = DialogKey(viewer);   // in the viewer's handler while a dialog is open
#pragma once

#include <cstdint>

#include "foundation/result.h"

class LineEditor;
class ListsViewer;
class PathName;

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

// When the viewer's job is the key with that label (MatchKey): opens the dialog of the kind,
// titled with the label, and returns 1; else 0.
int OpenCommandDialog(ListsViewer* viewer, int kind, uint16_t key, const char* label);
// Destroys the open dialog and its controls and gives the file list the keyboard again;
// after a command that succeeded the whole viewer is repainted.
void CloseCommandDialog(ListsViewer* viewer, int succeeded);
// The commands of the open dialog, by its kind. 2 when the viewer is to be left ("Exit to
// default path" succeeded), else 0.
int DialogKey(ListsViewer* viewer);

// The Path Picker (Alt-P) for a path field of the open dialog: a nested picker-mode viewer
// that starts at the field's path; picking "{ Pick-Present-PATH }" puts that path into the
// field. 1 when the key was taken, else 0.
int PickPath(ListsViewer* viewer, LineEditor* field);

// Deletes what matches the mask in the directory (borrowed), asking first when more than
// one file would go. Done, refused, declined or failed (the user was told; a failure says
// whether the user abandoned its message, which ends the command).
Result DeleteFiles(ListsViewer* viewer, PathName* directory, const char* mask);
// Copies what matches the mask from source to destination (both borrowed), asking first
// when something there would be overwritten; after a copy that was done the destination is
// shown. Done, refused, declined or failed, as DeleteFiles.
Result CopyFiles(ListsViewer* viewer, PathName* source, PathName* destination, const char* mask);

// "... is in an archive." for a directory (borrowed) whose contents cannot be changed, named
// by its DOS path, or by its host path in the host-names view (hostNames 1).
int ShowArchiveMessage(PathName* directory, int hostNames);
// A field counts as blank when it holds nothing but blanks.
bool IsBlankText(const char* text);
