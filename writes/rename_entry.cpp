// RenameEntry: renames or moves an entry within one drive; an existing entry is never
// replaced. The views of both directories concerned are read again.
//
// The old name is a name of the view the user is in: in the 8.3 view a DOS name of the
// directory (its alias, or its host name in any case), in the host-names view a host name
// (exactly, or in any case when only one entry has it); the new name is made as typed, case
// kept, and may be any valid host name. A new name with "\"
// in it moves the entry: the part before the last "\" is a DOS path from the directory.
#include <string>
#include <vector>

#include "dirmodel/tree_changes.h"
#include "names/path_name.h"
#include "writes/delete_tree.h"
#include "files/error_report.h"
#include "names/name_match.h"
#include "writes/opened_directory.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "platform/dos/dos.h"
#include "text/screen_cells.h"

namespace {

// The host name that the old name of the host-names view names in the open directory: the
// entry of exactly that name, else the one entry whose name in that view (upper-cased) is
// the old name upper-cased. Empty, with error 2 set, when there is none or a case twin makes
// it ambiguous.
std::string HostNameInView(int handle, const char* oldName) {
  std::vector<dos::FindRecord> entries;
  if (handle < 0 || dos::ReadEntryKinds(handle, entries) != 0) return std::string();
  std::string upper(oldName), folded, found;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  int alike = 0;
  for (const dos::FindRecord& e : entries) {
    if (e.host == oldName) return e.host;
    if (upper == MaskedName(e, 1, folded) && alike++ == 0) found = e.host;
  }
  if (alike == 1) return found;
  dos::SetLastError(dos::kFileNotFound);
  return std::string();
}

}  // namespace

Result RenameEntry(PathName* directory, const char* oldName, const char* newName, int hostNames) {
  std::string from = DosPathOf(directory, oldName);
  std::string typed(newName);
  // The new name as typed: that is the name it gets.
  std::string to = DosPath(directory);
  if (to.back() != '\\') to += '\\';
  to += typed;
  std::size_t cut = typed.find_last_of('\\');
  std::string name = cut == std::string::npos ? typed : typed.substr(cut + 1);
  if (!dos::IsValidHostName(name)) {
    ShowMessage(ScreenCells(newName).c_str(), " is not a valid new name.\nA name holds no \"/\" and is not \".\" or \"..\".");
    return Result::Refused("is not a valid new name", to);
  }
  std::string targetDirectory = cut == std::string::npos ? DosPath(directory)
                                                         : DosPathOf(directory, typed.substr(0, cut));
  if (cut == 0) targetDirectory = DosPath(directory).substr(0, 2) + "\\";
  OpenedDirectory source(dos::OpenDirectory(DosPath(directory)));
  OpenedDirectory target(dos::OpenDirectory(targetDirectory));
  std::string oldHost = hostNames != 0 ? HostNameInView(source.get(), oldName) : dos::HostNameOf(from);
  if (source.get() < 0 || target.get() < 0 || oldHost.empty() ||
      dos::RenameEntryTo(source.get(), oldHost, target.get(), name) != 0) {
    Result failed = Result::Failed("being renamed", dos::LastError(), from);
    ReportFailure(failed.error, from.c_str(), "\nbeing renamed to\n", to.c_str());
    return failed;
  }
  TreeChangedUnder(directory);
  TreeChangedElsewhere(directory, nullptr);  // views of it through a link or a mount
  // A new name with a path moves the entry: the directory it went to changed too.
  Ref<PathName> moved(ParsePath(DosPathOf(directory, newName)));
  if (moved->parent != nullptr && !IsAncestorOrSelf(directory, moved->parent.get())) {
    TreeChangedUnder(moved->parent.get());
  }
  return Result::Done();
}
