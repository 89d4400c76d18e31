// The command dialogs of the File Lists Viewer: their controls, and what Enter does in them.
//
// A dialog holds up to five controls, kept in the viewer's control fields: lists of the shown
// paths (each a fresh cursor over the current key's paths) and one-line fields. They are laid
// out top to bottom in the order they are listed for each kind; since a dialog stacks the
// gadget added last on top, they are added bottom first. Enter is taken by the dialog
// commands before the dialog sees it, so what it does depends on the control that has the
// keyboard; a command that succeeds closes the dialog, one that fails leaves it open for
// another try.
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/remote_path.h"
#include "names/path_text.h"
#include "names/version.h"
#include "writes/copy_tree.h"
#include "files/default_directory.h"
#include "writes/delete_tree.h"
#include "names/name_match.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/boxed_list.h"
#include "panes/dialog.h"
#include "panes/job.h"
#include "panes/line_editor.h"
#include "interaction/message_box.h"
#include "platform/dos/dos.h"
#include "panes/key_codes.h"
#include "viewer/lists_viewer.h"
#include "viewer/viewer_commands.h"

namespace {

int ShownPathCount(ListsViewer* viewer) { return viewer->fileDir->key->paths->count; }

// A list of the shown paths, written as their display paths, standing on the first.
BoxedList* PathListControl(Pane* dialog, ListsViewer* viewer, const char* title) {
  auto* cursor = new CollectionCursor(viewer->fileDir->key->paths.Share(),
                                      MakeShownPathTool(viewer->fileDir->key->hostNames));
  cursor->Forward(1);
  // A plain frame: the title and Esc only, so Tab and unknown keys reach the dialog.
  return new BoxedList(dialog, cursor, title, kPlainFrame);
}

PathName* SelectedPath(BoxedList* list) {
  return list != nullptr ? static_cast<PathName*>(CurrentItem(list)) : nullptr;
}

std::string SelectedDisplayPath(BoxedList* list) {
  PathName* path = SelectedPath(list);
  return path != nullptr ? DisplayPath(path) : std::string();
}

// The current file-list row's name when it is a file entry, else the default.
std::string InitialText(ListsViewer* viewer, const char* fallback) {
  auto* entry = static_cast<NameEntry*>(CurrentItem(viewer->filePane));
  if (entry != nullptr && entry->kind == kFileEntry && entry->name != nullptr) return entry->name;
  return fallback;
}

// The delete, copy and rename dialogs' initial text: the row's name in the view the user is in
// (its host name in the host-names view), else the default.
std::string InitialNameInView(ListsViewer* viewer, const char* fallback) {
  auto* entry = static_cast<NameEntry*>(CurrentItem(viewer->filePane));
  if (viewer->fileDir->key->hostNames == 0 || entry == nullptr || entry->kind != kFileEntry || entry->name == nullptr)
    return InitialText(viewer, fallback);
  return EntryHost(entry);
}

std::string UpperCase(const char* text) {
  std::string upper(text);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Whether one of the row's versions lies in the directory.
bool RowIsIn(NameEntry* row, PathName* directory) {
  bool found = false;
  ForEachItem(row->versions.get(), [&](Item* version) {
    ForEachItem(static_cast<Version*>(version)->locations.get(), [&](Item* p) { found = found || p == directory; });
  });
  return found;
}

// A mask left as it came filled in (the row's 8.3 name) names the row's file, whose name there
// is its own alias in the chosen directory: another file may show under the same 8.3 name where
// a sibling moved the row's. Nothing (after telling the user) where the directory does not
// hold the row's name. Any other mask is taken as typed.
std::optional<std::string> RowMask(ListsViewer* viewer, PathName* directory, const char* typed) {
  NameEntry* row = viewer->dialogRow.get();
  if (row == nullptr || row->kind != kFileEntry || row->name == nullptr || UpperCase(typed) != row->name ||
      (row->form & NameEntry::kHostUnknown) != 0 || IsInArchive(directory)) {
    return std::string(typed);
  }
  if (!RowIsIn(row, directory)) {
    ShowMessage("No files specified by file mask.");
    return std::nullopt;
  }
  return AliasIn(directory, row);
}

void Focus(Dialog* dialog, Pane* gadget) {
  ForEachItem(dialog->children, [&](Item* child) {
    if (child != gadget) static_cast<Pane*>(child)->MSetActiveV(0);
  });
  gadget->MSetActiveV(1);
}

// Puts the text into the field and gives it the keyboard.
void FillAndFocus(ListsViewer* viewer, LineEditor* field, const std::string& text) {
  SetEditText(field, text.c_str());
  Focus(static_cast<Dialog*>(viewer->dialog), field);
  ShowPane(field);
}

bool Focused(ListsViewer* viewer, Pane* control) {
  return control != nullptr && FocusedGadget(static_cast<Dialog*>(viewer->dialog)) == control;
}

// A path typed into a field, in the command line's forms: "/" as a separator, host paths,
// relative paths, long names and blanks, each brought to its DOS form.
PathName* TypedPath(LineEditor* field) { return ParsePath(ArgumentToPathText(field->buffer)); }

// A field that takes a path or a new name, which may hold blanks.
LineEditor* PathField(Pane* dialog, const char* initial, const char* title) {
  auto* field = new LineEditor(dialog, initial, title);
  field->firstCharacter = ' ';
  return field;
}

// False after telling the user, when the mask names a path rather than names in one directory.
bool IsUsableMask(const char* mask) {
  if (IsNameMask(mask)) return true;
  ShowMessage(mask, "\nis not a file mask: a mask holds no \"\\\", \"/\" or \":\".");
  return false;
}

// False after telling the user, when a destination path holds wildcards.
bool IsUsableDestination(const char* path) {
  if (std::strpbrk(path, "*?") == nullptr) return true;
  ShowMessage(path, "\nis not a destination: a destination path holds no \"*\" or \"?\".");
  return false;
}

// Makes `next` (may be null) the shown FileDir; 1 when there was one.
int Install(ListsViewer* viewer, Ref<FileDir> next) {
  if (next == nullptr) return 0;
  InstallFileDir(viewer, std::move(next));
  return 1;
}

}  // namespace

bool IsBlankText(const char* text) {
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    if (*c != ' ') return false;
  }
  return true;
}

int OpenCommandDialog(ListsViewer* viewer, int kind, uint16_t key, const char* label) {
  if (!MatchKey(viewer, key, label)) return 0;
  auto* dialog = new Dialog(viewer, label, viewer);
  const int shown = ShownPathCount(viewer);
  // The controls top to bottom, and the one that gets the keyboard.
  std::vector<Pane*> controls;
  Pane* focus = nullptr;
  switch (kind) {
    case kIncludeDialog: {
      viewer->pathField = PathField(dialog, nullptr, "Path to Include");
      controls.push_back(viewer->pathField);
      if (shown >= 1) {
        viewer->pathList = PathListControl(dialog, viewer, "Template Paths");
        controls.push_back(viewer->pathList);
      }
      focus = viewer->pathField;
      if (shown > 1) {
        focus = viewer->pathList;
      } else if (shown == 1) {
        SetEditText(viewer->pathField, SelectedDisplayPath(viewer->pathList).c_str());
      }
      break;
    }
    case kExcludeDialog:
      viewer->pathList = PathListControl(dialog, viewer, "Path to exclude");
      controls.push_back(viewer->pathList);
      focus = viewer->pathList;
      break;
    case kSubstituteDialog:
      viewer->pathField = PathField(dialog, nullptr, "Substitute Path");
      viewer->pathList = PathListControl(dialog, viewer, "Path to Replace");
      controls = {viewer->pathField, viewer->pathList};
      focus = viewer->pathField;
      if (shown > 1) {
        focus = viewer->pathList;
      } else {
        SetEditText(viewer->pathField, SelectedDisplayPath(viewer->pathList).c_str());
      }
      break;
    case kMaskDialog:
      viewer->maskField = new LineEditor(dialog, viewer->fileDir->key->mask->Text(), "New File Mask");
      controls.push_back(viewer->maskField);
      focus = viewer->maskField;
      break;
    case kDeleteDialog:
      viewer->dialogRow = Ref<NameEntry>::Obligated(static_cast<NameEntry*>(CurrentItem(viewer->filePane)));
      viewer->maskField =
          new LineEditor(dialog, InitialNameInView(viewer, "*.*").c_str(), "Mask of files to delete");
      viewer->pathList = PathListControl(dialog, viewer, "Path from which to delete");
      controls = {viewer->maskField, viewer->pathList};
      focus = shown > 1 ? static_cast<Pane*>(viewer->pathList) : viewer->maskField;
      break;
    case kCopyDialog:
      viewer->dialogRow = Ref<NameEntry>::Obligated(static_cast<NameEntry*>(CurrentItem(viewer->filePane)));
      viewer->pathField = PathField(dialog, nullptr, "Destination Path");
      viewer->templateList = PathListControl(dialog, viewer, "Destination Path Templates");
      viewer->pathList = PathListControl(dialog, viewer, "Source Path");
      viewer->maskField =
          new LineEditor(dialog, InitialNameInView(viewer, "*.*").c_str(), "Mask of Files to Copy");
      controls = {viewer->pathField, viewer->templateList, viewer->pathList, viewer->maskField};
      focus = viewer->pathField;
      if (shown > 1) {
        focus = viewer->pathList;
      } else {
        SetEditText(viewer->pathField, SelectedDisplayPath(viewer->templateList).c_str());
      }
      break;
    case kRenameDialog: {
      viewer->dialogRow = Ref<NameEntry>::Obligated(static_cast<NameEntry*>(CurrentItem(viewer->filePane)));
      viewer->newNameField = PathField(dialog, nullptr, "New name");
      std::string oldName = InitialNameInView(viewer, "");
      viewer->maskField = new LineEditor(dialog, oldName.c_str(), "Old name");
      viewer->pathList = PathListControl(dialog, viewer, "Directory");
      controls = {viewer->newNameField, viewer->maskField, viewer->pathList};
      if (shown > 1) {
        focus = viewer->pathList;
      } else {
        focus = oldName.empty() ? static_cast<Pane*>(viewer->maskField) : viewer->newNameField;
      }
      break;
    }
    default:  // kExitDialog
      viewer->pathList = PathListControl(dialog, viewer, "Directory on exit");
      controls.push_back(viewer->pathList);
      focus = viewer->pathList;
      break;
  }
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) AddGadget(dialog, *it);
  Focus(dialog, focus);
  viewer->dialog = dialog;
  viewer->dialogKind = int16_t(kind);
  viewer->filePane->MSetActiveV(0);
  dialog->MFitV();
  ShowPane(dialog);
  dialog->MSetActiveV(1);
  return 1;
}

void CloseCommandDialog(ListsViewer* viewer, int succeeded) {
  if (viewer->dialog == nullptr) return;
  Pane* dialog = viewer->dialog;
  HidePane(dialog);
  Pane* controls[] = {viewer->pathList, viewer->templateList, viewer->pathField, viewer->maskField,
                      viewer->newNameField};
  for (Pane* control : controls) {
    if (control != nullptr) DestroyPane(control);
  }
  viewer->pathList = nullptr;
  viewer->templateList = nullptr;
  viewer->pathField = nullptr;
  viewer->dialogRow = nullptr;
  viewer->maskField = nullptr;
  viewer->newNameField = nullptr;
  viewer->dialog = nullptr;
  viewer->dialogKind = -1;
  DestroyPane(dialog);
  if (succeeded) ShowPane(viewer);
  viewer->filePane->MSetActiveV(1);
}

int DialogKey(ListsViewer* viewer) {
  if (viewer->dialog == nullptr || !WantsKeys(viewer)) return 0;
  const int kind = viewer->dialogKind;
  int done = 0;
  int leave = 0;
  switch (kind) {
    case kIncludeDialog:
      if (Focused(viewer, viewer->pathList) && MatchKey(viewer, keys::kEnter, "Copy Template Path")) {
        FillAndFocus(viewer, viewer->pathField, SelectedDisplayPath(viewer->pathList));
      }
      if (Focused(viewer, viewer->pathField) && MatchKey(viewer, keys::kEnter, "Accept new path")) {
        Ref<PathName> path(TypedPath(viewer->pathField));
        done = Install(viewer, Adopt(ChangePaths(viewer->fileDir.get(), nullptr, path.get())));
      }
      break;
    case kExcludeDialog:
      if (Focused(viewer, viewer->pathList) && MatchKey(viewer, keys::kEnter, "Exclude selected path")) {
        if (PathName* path = SelectedPath(viewer->pathList)) {
          done = Install(viewer, Adopt(ChangePaths(viewer->fileDir.get(), path, nullptr)));
        }
      }
      break;
    case kSubstituteDialog:
      if (Focused(viewer, viewer->pathList) && MatchKey(viewer, keys::kEnter, "Select template path")) {
        FillAndFocus(viewer, viewer->pathField, SelectedDisplayPath(viewer->pathList));
      }
      if (Focused(viewer, viewer->pathField) &&
          MatchKey(viewer, keys::kEnter, "Accept replacement path")) {
        Ref<PathName> path(TypedPath(viewer->pathField));
        done = Install(viewer, Adopt(ChangePaths(viewer->fileDir.get(), SelectedPath(viewer->pathList), path.get())));
      }
      break;
    case kMaskDialog:
      if (Focused(viewer, viewer->maskField) && MatchKey(viewer, keys::kEnter, "Accept new file mask")) {
        std::string mask = UpperCase(viewer->maskField->buffer);
        if (Ref<FileDir> next{WithMask(viewer->fileDir.get(), Adopt(InternText(mask)))}) {
          viewer->fileDir = std::move(next);
          RefreshLists(viewer);
          done = 1;
        }
      }
      break;
    case kDeleteDialog:
      if (MatchKey(viewer, keys::kEnter, "Delete specified file(s)")) {
        PathName* directory = SelectedPath(viewer->pathList);
        if (directory != nullptr && IsUsableMask(viewer->maskField->buffer)) {
          // In the host-names view the mask is matched against host names: as typed.
          std::optional<std::string> mask = viewer->fileDir->key->hostNames != 0
                                                ? std::optional<std::string>(viewer->maskField->buffer)
                                                : RowMask(viewer, directory, viewer->maskField->buffer);
          if (mask) {
            done = DeleteFiles(viewer, directory, mask->c_str()) == 0;
          }
        }
      }
      break;
    case kCopyDialog:
      if (Focused(viewer, viewer->templateList) &&
          MatchKey(viewer, keys::kEnter, "Copy Template to Destination Path")) {
        FillAndFocus(viewer, viewer->pathField, SelectedDisplayPath(viewer->templateList));
      }
      if (MatchKey(viewer, keys::kEnter, "Copy specified file(s)")) {
        PathName* source = SelectedPath(viewer->pathList);
        if (IsBlankText(viewer->pathField->buffer)) {
          ShowMessage("No destination path.");
        } else if (source != nullptr && IsUsableDestination(viewer->pathField->buffer) &&
                   IsUsableMask(viewer->maskField->buffer)) {
          Ref<PathName> destination(TypedPath(viewer->pathField));
          // An archive destination is refused before anything is made on the disk: creating
          // its directory chain would only fail on the archive file itself.
          if (IsInArchive(destination.get())) {
            ShowArchiveMessage(destination.get(), viewer->fileDir->key->hostNames);
          } else if (EnsureDirectory(destination.get()) == 0) {
            // Made now, the directory has its DOS form (an alias for a name with blanks).
            destination.Reset(TypedPath(viewer->pathField));
            // In the host-names view the mask is matched against host names: as typed.
            std::optional<std::string> mask = viewer->fileDir->key->hostNames != 0
                                                  ? std::optional<std::string>(viewer->maskField->buffer)
                                                  : RowMask(viewer, source, viewer->maskField->buffer);
            if (mask) {
              done = CopyFiles(viewer, source, destination.get(), mask->c_str()) == 0;
            }
          }
        }
      }
      break;
    case kRenameDialog:
      if (MatchKey(viewer, keys::kEnter, "Rename specified file")) {
        PathName* directory = SelectedPath(viewer->pathList);
        if (IsBlankText(viewer->maskField->buffer)) {
          ShowMessage("No old name.");
        } else if (IsBlankText(viewer->newNameField->buffer)) {
          ShowMessage("No new name.");
        } else if (directory != nullptr && IsInArchive(directory)) {
          ShowArchiveMessage(directory, viewer->fileDir->key->hostNames);
        } else if (directory != nullptr && IsUsableMask(viewer->maskField->buffer)) {
          // In the host-names view the old name is a host name, taken as typed.
          const int hostNames = viewer->fileDir->key->hostNames;
          std::optional<std::string> oldName = hostNames != 0
                                                   ? std::optional<std::string>(viewer->maskField->buffer)
                                                   : RowMask(viewer, directory, viewer->maskField->buffer);
          if (oldName && RenameEntry(directory, oldName->c_str(), viewer->newNameField->buffer, hostNames) == 0) {
            InstallFileDir(viewer, nullptr);
            done = 1;
          }
        }
      }
      break;
    default:  // kExitDialog
      if (Focused(viewer, viewer->pathList) && MatchKey(viewer, keys::kEnter, "Exit to default path")) {
        if (PathName* path = SelectedPath(viewer->pathList)) {
          if (IsInArchive(path)) {
            // No directory on disk is there to become the current one; the dialog stays open
            // for another choice.
            ShowMessage(ShownPath(path, viewer->fileDir->key->hostNames).c_str(),
                        " is in an archive.\nTEV can be left only to a directory on disk.");
          } else if (SetDefaultDirectory(DisplayPath(path).c_str()) == 0) {
            viewer->exitDirectory = DosPath(path);
            done = 1;
            leave = 1;
          }
        }
      }
      break;
  }
  if (kind == kIncludeDialog || kind == kSubstituteDialog || kind == kCopyDialog) {
    if (viewer->dialog != nullptr && !done) PickPath(viewer, viewer->pathField);
  }
  if (done) CloseCommandDialog(viewer, 1);
  return leave ? 2 : 0;
}
