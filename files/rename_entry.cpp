// RenameEntry: renames or moves an entry within one drive; an existing entry is never
// replaced. The views of both directories concerned are read again.
//
// The old name is a DOS name of the directory (its alias, or its host name in any case); the
// new name is made as typed, case kept, and may be any valid host name. A new name with "\"
// in it moves the entry: the part before the last "\" is a DOS path from the directory.
#include <string>

#include "dirmodel/changed_directory.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/path_name.h"
#include "files/delete_tree.h"
#include "files/error_report.h"
#include "files/opened_directory.h"
#include "foundation/ref.h"
#include "panes/message_box.h"
#include "platform/dos/dos.h"

int RenameEntry(PathName* directory, const char* oldName, const char* newName) {
  std::string from = DosPathOf(directory, oldName);
  std::string typed(newName);
  // The new name as typed: that is the name it gets.
  std::string to = DosPath(directory);
  if (to.back() != '\\') to += '\\';
  to += typed;
  std::size_t cut = typed.find_last_of('\\');
  std::string name = cut == std::string::npos ? typed : typed.substr(cut + 1);
  if (!dos::IsValidHostName(name)) {
    ShowMessage(newName, " is not a valid new name.\nA name holds no \"/\" and is not \".\" or \"..\".");
    return -1;
  }
  std::string targetDirectory = cut == std::string::npos ? DosPath(directory)
                                                         : DosPathOf(directory, typed.substr(0, cut));
  if (cut == 0) targetDirectory = DosPath(directory).substr(0, 2) + "\\";
  OpenedDirectory source(dos::OpenDirectory(DosPath(directory)));
  OpenedDirectory target(dos::OpenDirectory(targetDirectory));
  std::string oldHost = dos::HostNameOf(from);
  if (source.get() < 0 || target.get() < 0 || oldHost.empty() ||
      dos::RenameEntryTo(source.get(), oldHost, target.get(), name) != 0) {
    ReportFailure(dos::LastError(), from.c_str(), "\nbeing renamed to\n", to.c_str());
    return -1;
  }
  InvalidateUnder(directory);
  InvalidateWhereverShown(directory, nullptr);  // views of it through a link or a mount
  // A new name with a path moves the entry: the directory it went to changed too.
  Ref<PathName> moved(ParsePath(DosPathOf(directory, newName)));
  if (moved->parent != nullptr && !IsAncestorOrSelf(directory, moved->parent.get())) {
    InvalidateUnder(moved->parent.get());
  }
  return 0;
}
