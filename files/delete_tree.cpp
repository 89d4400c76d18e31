// DeleteTree: what a DOS search for a mask finds in a directory, deleted entry by entry,
// subdirectories by recursion; the directory model is told of every entry that went.
//
// A link is never descended: a link to a directory lists as a directory, but it is removed
// as a link and what it points at stays. Before a subdirectory is removed, the current
// directory of its drive is moved up out of it, as DOS cannot remove a current directory.
#include <cstring>
#include <optional>
#include <string>

#include "dirmodel/file_dir.h"
#include "dirmodel/path_name.h"
#include "files/delete_tree.h"
#include "files/error_report.h"
#include "files/path_text.h"
#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"
#include "tools/message_box.h"

namespace {


// The current directory of the drive that holds path, as a path item.
PathName* CurrentDirectoryNear(PathName* path) {
  std::string drive = DosPath(path).substr(0, 2);
  char* current = CurrentDirectoryOf(drive.c_str());
  PathName* result = ParsePath(current);
  FreeBlock(current);
  return result;
}

// Moves the current directory of subdirectory's drive up until it lies outside subdirectory;
// the drive current before stays current.
void MoveCurrentDirectoryOut(PathName* subdirectory) {
  int entryDrive = dos::GetDrive();
  Ref<PathName> current(CurrentDirectoryNear(subdirectory));
  while (current->parent != nullptr && IsAncestorOrSelf(subdirectory, current.get())) {
    std::string parent = DosPath(current->parent);
    if (SetDefaultDirectory(parent.c_str()) != 0) break;  // reported; the removal then fails
    current.Reset(CurrentDirectoryNear(subdirectory));
  }
  if (dos::GetDrive() != entryDrive) dos::SelectDrive(entryDrive);
}

// Deletes one subdirectory found by the search: its content, then itself (a link: itself
// only). 0 on success.
int DeleteSubdirectory(PathName* subdirectory, bool link, int quiet) {
  InvalidateUnder(subdirectory);
  std::string notice = "Deleting " + DisplayPath(subdirectory);
  std::optional<StatusNotice> status;
  if (quiet == 0) status.emplace(notice.c_str());
  if (!link && DeleteTree(subdirectory, "*.*", quiet) != 0) return 1;
  MoveCurrentDirectoryOut(subdirectory);
  std::string path = DosPath(subdirectory);
  if (dos::RemoveDirectory(path) != 0) {
    if (quiet == 0) ReportFailure(dos::LastError(), "removing directory", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int DeleteTree(PathName* directory, const char* mask, int quiet) {
  // With no mask the directory itself goes: it is looked for by its name in its parent, and
  // only the entry of exactly that name is taken, whatever characters the name holds.
  bool exactName = mask == nullptr;
  if (exactName) {
    if (directory->parent == nullptr) {
      if (quiet == 0) ShowMessage("Can't delete root directory: ", NameText(directory));
      return 1;
    }
    mask = NameText(directory);
    directory = directory->parent;
  }

  int deleted = 0;
  dos::FindData found;
  int r = dos::FindFirst(SearchTextOf(directory, mask), dos::kEveryEntry, found);
  // A directory that cannot be searched (missing, unreadable) is a failure, not an empty one.
  if (r != 0 && dos::LastError() != dos::kFileNotFound && dos::LastError() != dos::kNoMoreFiles) {
    return 1;
  }
  for (; r == 0; r = dos::FindNext(found)) {
    if (found.name.empty() || found.name[0] == '.') continue;
    if (exactName && found.name != mask) continue;
    Ref<PathName> entry(ChildOrParent(directory, found.name.c_str(), nullptr));
    if ((found.attributes & dos::kDirectory) != 0) {
      if (DeleteSubdirectory(entry.get(), found.link, quiet) != 0) return 1;
    } else if (dos::Delete(DosPath(entry.get())) != 0) {
      return 1;  // a read-only file: the caller tells the user
    }
    ForgetFile(entry.get());
    ++deleted;
  }
  if (deleted == 0 && (exactName || std::strcmp(mask, "*.*") != 0)) return 1;
  return 0;
}
