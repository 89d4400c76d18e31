// The command dialogs of the File Lists Viewer: a table of the kinds, each with its controls
// and its commands, and what Enter does in them.
//
// A dialog holds up to five controls: lists of the shown paths (each a fresh cursor over the
// current key's paths) and one-line fields. They are laid out top to bottom in the order the
// kind's builder lists them; since a dialog stacks the gadget added last on top, they are
// added bottom first. Enter is taken by the dialog commands before the dialog sees it, so
// what it does depends on the control that has the keyboard; a command that succeeds closes
// the dialog, one that fails leaves it open for another try.
//
// Adding a command to a dialog is one row in its kind's list of commands plus its handler;
// adding a kind is a row of kDialogKinds (its builder and its commands), in the order of
// CommandDialogKind.
#include <cctype>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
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
#include "viewer/command_dialog.h"
#include "viewer/lists_viewer.h"
#include "viewer/viewer_commands.h"

namespace {

// A list of the shown paths, written as their display paths, standing on the first.
BoxedList* PathListControl(Pane* dialog, ListsViewer& viewer, const char* title) {
  auto* cursor = new CollectionCursor(viewer.Shown()->key->paths.Share(), MakeShownPathTool(viewer.HostNames()).Take());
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
std::string InitialText(ListsViewer& viewer, const char* fallback) {
  NameEntry* entry = viewer.CurrentEntry();
  if (entry != nullptr && entry->kind == kFileEntry && entry->name != nullptr) return entry->name;
  return fallback;
}

// The delete, copy and rename dialogs' initial text: the row's name in the view the user is in
// (its host name in the host-names view), else the default.
std::string InitialNameInView(ListsViewer& viewer, const char* fallback) {
  NameEntry* entry = viewer.CurrentEntry();
  if (viewer.HostNames() == 0 || entry == nullptr || entry->kind != kFileEntry || entry->name == nullptr)
    return InitialText(viewer, fallback);
  return EntryHost(entry);
}

// The delete and copy dialogs' mask: while rows are tagged, the text that stands for them.
std::string MaskOrTags(ListsViewer& viewer) {
  if (!viewer.Tags().TaggedRows(viewer.Shown()).empty()) return kTaggedRowsMask;
  return InitialNameInView(viewer, "*.*");
}

// The tagged rows when the mask field still stands for them; else none (the mask counts).
std::vector<NameEntry*> TaggedRowsOf(ListsViewer& viewer, const char* mask) {
  if (std::strcmp(mask, kTaggedRowsMask) != 0) return {};
  return viewer.Tags().TaggedRows(viewer.Shown());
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
std::optional<std::string> RowMask(NameEntry* row, PathName* directory, const char* typed) {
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
void FillAndFocus(Dialog* dialog, LineEditor* field, const std::string& text) {
  SetEditText(field, text.c_str());
  Focus(dialog, field);
  ShowPane(field);
}

// A path typed into a field, in the command line's forms: "/" as a separator, host paths,
// relative paths, long names and blanks, each brought to its DOS form.
Ref<PathName> TypedPath(LineEditor* field) { return ParsePath(ArgumentToPathText(field->buffer)); }

// A field that takes a path or a new name, which may hold blanks and any host character.
LineEditor* PathField(Pane* dialog, const char* initial, const char* title) {
  auto* field = new LineEditor(dialog, initial, title);
  field->firstCharacter = ' ';
  field->hostText = 1;
  return field;
}

// False after telling the user, when the mask names a path rather than names in one directory.
bool IsUsableMask(const char* mask) {
  if (IsNameMask(mask)) return true;
  ShowMessage(ScreenText(mask).c_str(), "\nis not a file mask: a mask holds no \"\\\", \"/\" or \":\".");
  return false;
}

// False after telling the user, when a destination path holds wildcards.
bool IsUsableDestination(const char* path) {
  if (std::strpbrk(path, "*?") == nullptr) return true;
  ShowMessage(ScreenText(path).c_str(), "\nis not a destination: a destination path holds no \"*\" or \"?\".");
  return false;
}

// Makes `next` (may be null) the shown FileDir: done when there was one.
DialogOutcome Install(ListsViewer& viewer, Ref<FileDir> next) {
  if (next == nullptr) return kDialogStays;
  viewer.InstallFileDir(std::move(next));
  return kDialogDone;
}

// The mask (or old name) a write acts on in the directory: in the host-names view it is
// matched against host names, as typed; else as RowMask says.
std::optional<std::string> MaskIn(ListsViewer& viewer, NameEntry* row, PathName* directory, const char* typed) {
  if (viewer.HostNames() != 0) return std::string(typed);
  return RowMask(row, directory, typed);
}

}  // namespace

bool IsBlankText(const char* text) {
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    if (*c != ' ') return false;
  }
  return true;
}

namespace {

// The controls a dialog command may ask to have the keyboard.
enum DialogControl : int16_t { kAnyControl, kPathList, kTemplateList, kPathField, kMaskField };

// A command of an open dialog: its key and menu text, the control that must have the keyboard
// (kAnyControl: whichever has it), and its handler.
struct DialogCommand {
  uint16_t key;
  const char* label;
  DialogControl on;
  DialogOutcome (*run)(CommandDialog& dialog, ListsViewer& viewer);
};

// A kind of dialog: its builder (the controls top to bottom, filled in, and the one that gets
// the keyboard first) and its commands in the order they are offered.
struct DialogKind {
  Pane* (*build)(CommandDialog& dialog, ListsViewer& viewer, std::vector<Pane*>& controls);
  std::span<const DialogCommand> commands;
};

}  // namespace

// The dialog kinds and their handlers; a friend of CommandDialog, whose controls they fill in
// and read.
struct DialogCommands {
  static Pane* Control(CommandDialog& d, DialogControl control) {
    switch (control) {
      case kAnyControl:
        return nullptr;
      case kPathList:
        return d.pathList;
      case kTemplateList:
        return d.templateList;
      case kPathField:
        return d.pathField;
      case kMaskField:
        return d.maskField;
    }
    return nullptr;
  }

  static bool Focused(CommandDialog& d, DialogControl control) {
    if (control == kAnyControl) return true;
    Pane* pane = Control(d, control);
    return pane != nullptr && FocusedGadget(d.dialog) == pane;
  }

  static void HoldRow(CommandDialog& d, ListsViewer& viewer) { d.row = Ref<NameEntry>::Obligated(viewer.CurrentEntry()); }

  // --- builders ---

  static Pane* BuildInclude(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    const int shown = viewer.ShownPathCount();
    d.pathField = PathField(d.dialog, nullptr, "Path to Include");
    controls.push_back(d.pathField);
    if (shown >= 1) {
      d.pathList = PathListControl(d.dialog, viewer, "Template Paths");
      controls.push_back(d.pathList);
    }
    if (shown > 1) return d.pathList;
    if (shown == 1) SetEditText(d.pathField, SelectedDisplayPath(d.pathList).c_str());
    return d.pathField;
  }

  static Pane* BuildExclude(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    d.pathList = PathListControl(d.dialog, viewer, "Path to exclude");
    controls.push_back(d.pathList);
    return d.pathList;
  }

  static Pane* BuildSubstitute(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    d.pathField = PathField(d.dialog, nullptr, "Substitute Path");
    d.pathList = PathListControl(d.dialog, viewer, "Path to Replace");
    controls = {d.pathField, d.pathList};
    if (viewer.ShownPathCount() > 1) return d.pathList;
    SetEditText(d.pathField, SelectedDisplayPath(d.pathList).c_str());
    return d.pathField;
  }

  static Pane* BuildMask(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    d.maskField = new LineEditor(d.dialog, viewer.Shown()->key->mask->Text(), "New File Mask");
    controls.push_back(d.maskField);
    return d.maskField;
  }

  static Pane* BuildDelete(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    HoldRow(d, viewer);
    d.maskField = new LineEditor(d.dialog, MaskOrTags(viewer).c_str(), "Mask of files to delete");
    d.pathList = PathListControl(d.dialog, viewer, "Path from which to delete");
    controls = {d.maskField, d.pathList};
    return viewer.ShownPathCount() > 1 ? static_cast<Pane*>(d.pathList) : d.maskField;
  }

  static Pane* BuildCopy(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    HoldRow(d, viewer);
    d.pathField = PathField(d.dialog, nullptr, "Destination Path");
    d.templateList = PathListControl(d.dialog, viewer, "Destination Path Templates");
    d.pathList = PathListControl(d.dialog, viewer, "Source Path");
    d.maskField = new LineEditor(d.dialog, MaskOrTags(viewer).c_str(), "Mask of Files to Copy");
    controls = {d.pathField, d.templateList, d.pathList, d.maskField};
    if (viewer.ShownPathCount() > 1) return d.pathList;
    SetEditText(d.pathField, SelectedDisplayPath(d.templateList).c_str());
    return d.pathField;
  }

  static Pane* BuildRename(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    HoldRow(d, viewer);
    d.newNameField = PathField(d.dialog, nullptr, "New name");
    std::string oldName = InitialNameInView(viewer, "");
    d.maskField = new LineEditor(d.dialog, oldName.c_str(), "Old name");
    d.pathList = PathListControl(d.dialog, viewer, "Directory");
    controls = {d.newNameField, d.maskField, d.pathList};
    if (viewer.ShownPathCount() > 1) return d.pathList;
    return oldName.empty() ? static_cast<Pane*>(d.maskField) : d.newNameField;
  }

  static Pane* BuildExit(CommandDialog& d, ListsViewer& viewer, std::vector<Pane*>& controls) {
    d.pathList = PathListControl(d.dialog, viewer, "Directory on exit");
    controls.push_back(d.pathList);
    return d.pathList;
  }

  // --- handlers ---

  // The selected path of the list goes into the path field, which gets the keyboard.
  static DialogOutcome CopyPathListToField(CommandDialog& d, ListsViewer&) {
    FillAndFocus(d.dialog, d.pathField, SelectedDisplayPath(d.pathList));
    return kDialogStays;
  }

  static DialogOutcome CopyTemplateToField(CommandDialog& d, ListsViewer&) {
    FillAndFocus(d.dialog, d.pathField, SelectedDisplayPath(d.templateList));
    return kDialogStays;
  }

  static DialogOutcome PickIntoPathField(CommandDialog& d, ListsViewer&) {
    PickPath(d.dialog, d.pathField);
    return kDialogStays;
  }

  static DialogOutcome AcceptIncludedPath(CommandDialog& d, ListsViewer& viewer) {
    Ref<PathName> path(TypedPath(d.pathField));
    return Install(viewer, ChangePaths(viewer.Shown(), nullptr, path.get()));
  }

  static DialogOutcome ExcludeSelectedPath(CommandDialog& d, ListsViewer& viewer) {
    PathName* path = SelectedPath(d.pathList);
    if (path == nullptr) return kDialogStays;
    return Install(viewer, ChangePaths(viewer.Shown(), path, nullptr));
  }

  static DialogOutcome AcceptReplacementPath(CommandDialog& d, ListsViewer& viewer) {
    Ref<PathName> path(TypedPath(d.pathField));
    return Install(viewer, ChangePaths(viewer.Shown(), SelectedPath(d.pathList), path.get()));
  }

  static DialogOutcome AcceptMask(CommandDialog& d, ListsViewer& viewer) {
    std::string mask = UpperCase(d.maskField->buffer);
    return viewer.InstallFileDirAtTop(WithMask(viewer.Shown(), Adopt(InternText(mask)))) ? kDialogDone
                                                                                              : kDialogStays;
  }

  static DialogOutcome DeleteSpecified(CommandDialog& d, ListsViewer& viewer) {
    PathName* directory = SelectedPath(d.pathList);
    if (directory == nullptr) return kDialogStays;
    std::vector<NameEntry*> tagged = TaggedRowsOf(viewer, d.maskField->buffer);
    if (!tagged.empty()) return DeleteTaggedRows(&viewer, directory, tagged) == 0 ? kDialogDone : kDialogStays;
    if (!IsUsableMask(d.maskField->buffer)) return kDialogStays;
    std::optional<std::string> mask = MaskIn(viewer, d.row.get(), directory, d.maskField->buffer);
    if (!mask) return kDialogStays;
    // A failure whose message was left with Esc ends the command too.
    Result deleted = DeleteFiles(&viewer, directory, mask->c_str());
    return deleted.ok() || deleted.abandoned ? kDialogDone : kDialogStays;
  }

  static DialogOutcome CopySpecified(CommandDialog& d, ListsViewer& viewer) {
    PathName* source = SelectedPath(d.pathList);
    if (IsBlankText(d.pathField->buffer)) {
      ShowMessage("No destination path.");
      return kDialogStays;
    }
    if (source == nullptr || !IsUsableDestination(d.pathField->buffer) || !IsUsableMask(d.maskField->buffer)) {
      return kDialogStays;
    }
    Ref<PathName> destination(TypedPath(d.pathField));
    // An archive destination is refused before anything is made on the disk: creating its
    // directory chain would only fail on the archive file itself.
    if (IsInArchive(destination.get())) {
      ShowArchiveMessage(destination.get(), viewer.HostNames());
      return kDialogStays;
    }
    if (!EnsureDirectory(destination.get()).ok()) return kDialogStays;
    // Made now, the directory has its DOS form (an alias for a name with blanks).
    destination = TypedPath(d.pathField);
    std::vector<NameEntry*> tagged = TaggedRowsOf(viewer, d.maskField->buffer);
    if (!tagged.empty()) {
      return CopyTaggedRows(&viewer, source, destination.get(), tagged) == 0 ? kDialogDone : kDialogStays;
    }
    std::optional<std::string> mask = MaskIn(viewer, d.row.get(), source, d.maskField->buffer);
    if (!mask) return kDialogStays;
    Result copied = CopyFiles(&viewer, source, destination.get(), mask->c_str());
    return copied.ok() || copied.abandoned ? kDialogDone : kDialogStays;
  }

  static DialogOutcome RenameSpecified(CommandDialog& d, ListsViewer& viewer) {
    PathName* directory = SelectedPath(d.pathList);
    if (IsBlankText(d.maskField->buffer)) {
      ShowMessage("No old name.");
    } else if (IsBlankText(d.newNameField->buffer)) {
      ShowMessage("No new name.");
    } else if (directory != nullptr && IsInArchive(directory)) {
      ShowArchiveMessage(directory, viewer.HostNames());
    } else if (directory != nullptr && IsUsableMask(d.maskField->buffer)) {
      // In the host-names view the old name is a host name, taken as typed.
      std::optional<std::string> oldName = MaskIn(viewer, d.row.get(), directory, d.maskField->buffer);
      if (oldName && RenameEntry(directory, oldName->c_str(), d.newNameField->buffer, viewer.HostNames()).ok()) {
        viewer.InstallFileDir(nullptr);
        return kDialogDone;
      }
    }
    return kDialogStays;
  }

  static DialogOutcome ExitToSelectedPath(CommandDialog& d, ListsViewer& viewer) {
    PathName* path = SelectedPath(d.pathList);
    if (path == nullptr) return kDialogStays;
    if (IsInArchive(path)) {
      // No directory on disk is there to become the current one; the dialog stays open for
      // another choice.
      ShowMessage(ShownPath(path, viewer.HostNames()).c_str(),
                  " is in an archive.\nTEV can be left only to a directory on disk.");
      return kDialogStays;
    }
    if (SetDefaultDirectory(DisplayPath(path).c_str()) != 0) return kDialogStays;
    viewer.LeaveTo(DosPath(path));
    return kDialogLeaves;
  }

  // --- the kinds, in the order of CommandDialogKind ---

  static constexpr DialogCommand kIncludeCommands[] = {
      {keys::kEnter, "Copy Template Path", kPathList, CopyPathListToField},
      {keys::kEnter, "Accept new path", kPathField, AcceptIncludedPath},
      {keys::kAltP, "Path Picker", kPathField, PickIntoPathField},
  };
  static constexpr DialogCommand kExcludeCommands[] = {
      {keys::kEnter, "Exclude selected path", kPathList, ExcludeSelectedPath},
  };
  static constexpr DialogCommand kSubstituteCommands[] = {
      {keys::kEnter, "Select template path", kPathList, CopyPathListToField},
      {keys::kEnter, "Accept replacement path", kPathField, AcceptReplacementPath},
      {keys::kAltP, "Path Picker", kPathField, PickIntoPathField},
  };
  static constexpr DialogCommand kMaskCommands[] = {
      {keys::kEnter, "Accept new file mask", kMaskField, AcceptMask},
  };
  static constexpr DialogCommand kDeleteCommands[] = {
      {keys::kEnter, "Delete specified file(s)", kAnyControl, DeleteSpecified},
  };
  static constexpr DialogCommand kCopyCommands[] = {
      {keys::kEnter, "Copy Template to Destination Path", kTemplateList, CopyTemplateToField},
      {keys::kEnter, "Copy specified file(s)", kAnyControl, CopySpecified},
      {keys::kAltP, "Path Picker", kPathField, PickIntoPathField},
  };
  static constexpr DialogCommand kRenameCommands[] = {
      {keys::kEnter, "Rename specified file", kAnyControl, RenameSpecified},
  };
  static constexpr DialogCommand kExitCommands[] = {
      {keys::kEnter, "Exit to default path", kPathList, ExitToSelectedPath},
  };

  static constexpr DialogKind kDialogKinds[] = {
      {BuildInclude, kIncludeCommands}, {BuildExclude, kExcludeCommands}, {BuildSubstitute, kSubstituteCommands},
      {BuildMask, kMaskCommands},       {BuildDelete, kDeleteCommands},   {BuildCopy, kCopyCommands},
      {BuildRename, kRenameCommands},   {BuildExit, kExitCommands},
  };
  static_assert(std::size(kDialogKinds) == kExitDialog + 1, "a row for every CommandDialogKind, in its order");
};

CommandDialog::CommandDialog(ListsViewer& viewer, int dialogKind, const char* title) : kind(dialogKind) {
  dialog = new Dialog(&viewer, title, &viewer);
  // The controls top to bottom, and the one that gets the keyboard.
  std::vector<Pane*> controls;
  Pane* focus = DialogCommands::kDialogKinds[kind].build(*this, viewer, controls);
  // In the host-names view masks and old names are host names: shown and typed as such.
  if (maskField != nullptr) maskField->hostText = viewer.HostNames() != 0 ? 1 : 0;
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) AddGadget(dialog, *it);
  Focus(dialog, focus);
}

void CommandDialog::Show() {
  dialog->MFitV();
  ShowPane(dialog);
  dialog->MSetActiveV(1);
}

CommandDialog::~CommandDialog() {
  HidePane(dialog);
  Pane* controls[] = {pathList, templateList, pathField, maskField, newNameField};
  for (Pane* control : controls) {
    if (control != nullptr) DestroyPane(control);
  }
  row = nullptr;
  DestroyPane(dialog);
}

Pane* CommandDialog::DialogPane() const { return dialog; }

DialogOutcome CommandDialog::HandleKeys(ListsViewer& viewer) {
  // The first command of the kind whose control has the keyboard and whose key the job is;
  // on a help request every such command is listed.
  for (const DialogCommand& command : DialogCommands::kDialogKinds[kind].commands) {
    if (DialogCommands::Focused(*this, command.on) && MatchKey(&viewer, command.key, command.label)) {
      return command.run(*this, viewer);
    }
  }
  return kDialogStays;
}
