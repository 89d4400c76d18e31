// The Path Picker: a nested viewer in picker mode that walks the directory tree for a path
// field of a command dialog.
//
// The picker lists directories only, with "{ Pick-Present-PATH }" and "{ Parent }" on top;
// Enter on a directory or on "{ Parent }" moves it, Enter on "{ Pick-Present-PATH }" ends its
// loop with 1, and the path it stands on then replaces the field's text. Esc leaves the field
// as it was.
#include <string>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/path_name.h"
#include "foundation/collection.h"
#include "panes/dialog.h"
#include "panes/job.h"
#include "panes/line_editor.h"
#include "panes/key_codes.h"
#include "viewer/lists_viewer.h"
#include "viewer/viewer_commands.h"

int PickPath(ListsViewer* viewer, LineEditor* field) {
  if (field == nullptr || viewer->dialog == nullptr) return 0;
  if (FocusedGadget(static_cast<Dialog*>(viewer->dialog)) != field) return 0;
  if (!MatchKey(viewer, keys::kAltP, "Path Picker")) return 0;
  const std::string start = field->buffer;
  // The picker opens next to the field.
  SetAnchor(field, nullptr);
  auto* picker = new ListsViewer(nullptr, 1);
  if (!AddPath(picker, start)) {
    DestroyPane(picker);
    return 1;
  }
  picker->MFitV();
  ShowPane(picker);
  const int result = RunEventLoop(picker, 1);
  HidePane(picker);
  if (result == 1 && picker->fileDir->key->paths->count > 0) {
    auto* picked = static_cast<PathName*>(ItemAt(picker->fileDir->key->paths, 0));
    SetEditText(field, DisplayPath(picked).c_str());
    ShowPane(field);
    RefitPane(viewer->dialog);
  }
  DestroyPane(picker);
  return 1;
}
