// RenameEntry: renames or moves an entry within one drive; an existing entry is never
// replaced (the DOS layer refuses). The views of both directories concerned are read again.
#include <string>

#include "dirmodel/file_dir.h"
#include "dirmodel/path_name.h"
#include "files/delete_tree.h"
#include "files/error_report.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

int RenameEntry(PathName* directory, const char* oldName, const char* newName) {
  std::string from = DosPathOf(directory, oldName);
  std::string to = DosPathOf(directory, newName);
  if (dos::Rename(from, to) != 0) {
    ReportFailure(dos::LastError(), from.c_str(), "\nbeing renamed to\n", to.c_str());
    return -1;
  }
  InvalidateUnder(directory);
  // A new name with a path moves the entry: the directory it went to changed too.
  Ref<PathName> moved(ParsePath(to));
  if (moved->parent != nullptr && !IsAncestorOrSelf(directory, moved->parent)) {
    InvalidateUnder(moved->parent);
  }
  return 0;
}
