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
#include "panes/line_editor.h"
#include "viewer/lists_viewer.h"
#include "viewer/viewer_commands.h"

void PickPath(Pane* dialog, LineEditor* field) {
  const std::string start = field->buffer;
  // The picker opens next to the field.
  SetAnchor(field, nullptr);
  auto* picker = new ListsViewer(nullptr, 1);
  if (!picker->AddPath(start)) {
    DestroyPane(picker);
    return;
  }
  picker->MFitV();
  ShowPane(picker);
  const int result = RunEventLoop(picker, 1);
  HidePane(picker);
  if (result == 1 && picker->ShownPathCount() > 0) {
    auto* picked = static_cast<PathName*>(ItemAt(picker->Shown()->key->paths, 0));
    SetEditText(field, DisplayPath(picked).c_str());
    ShowPane(field);
    RefitPane(dialog);
  }
  DestroyPane(picker);
}
