// EnsureDirectory: a destination directory chain, created from the root down after telling
// the user, and CountMatches, the count the copy and delete commands warn with.
//
// A directory to create is made under the name the user typed (the DOS layer keeps it), so
// "/srv/mirror/New Dir" is made as "New Dir", not as its upper-cased DOS form.
#include <string>

#include "dirmodel/tree_changes.h"
#include "names/path_name.h"
#include "writes/copy_tree.h"
#include "files/error_report.h"
#include "names/name_match.h"
#include "interaction/message_box.h"
#include "platform/dos/dos.h"
#include "text/screen_cells.h"

Result EnsureDirectory(PathName* directory) {
  if (directory->parent == nullptr) return Result::Done();
  std::string path = DosPath(directory);
  dos::FindData found;
  if (dos::FindFirst(path, dos::kEveryEntry, found) == 0) {
    if ((found.attributes & dos::kDirectory) != 0) return Result::Done();
    ShowMessage(ScreenCells(path).c_str(), " exists but is not a subdirectory.");
    return Result::Refused("exists but is not a subdirectory", path);
  }
  if (Result parent = EnsureDirectory(directory->parent.get()); !parent) return parent;
  // A name still to be made is the host name typed: shown as the screen shows host names.
  if (ShowMessage(ScreenCells(path).c_str(), "\ndoes not exist.  It must be created.") != 0) {
    return Result::Declined("does not exist.  It must be created.");
  }
  if (dos::MakeDirectory(path) != 0) {
    Result failed = Result::Failed("Unable to create destination directory", dos::LastError(), path);
    ReportFailure(failed.error, "Unable to create destination directory\n", path.c_str());
    return failed;
  }
  TreeChangedUnder(directory->parent.get());
  return Result::Done();
}

int CountMatches(PathName* directory, const char* mask, int hostNames) {
  int count = 0;
  dos::FindData found;
  // Every entry, then the one rule the list, the copy and the delete go by, on the names of
  // the view: a search for the mask itself would read it by DOS rules, which name other
  // entries than the list shows.
  for (int r = dos::FindFirst(DosPathOf(directory, "*.*"), dos::kEveryEntry, found); r == 0;
       r = dos::FindNext(found)) {
    if (!MaskNamesEntry(mask, found, hostNames)) continue;
    count += (found.attributes & dos::kDirectory) != 0 ? 2 : 1;
  }
  return count;
}
