// DeleteTree: the entries of a directory that a mask names, deleted one by one, subdirectories
// with all their content; the directory model is told of every entry that went.
//
// A directory is read once, into the host names of its entries, and every entry is then
// deleted by the host name it was found under, inside the directory opened once. Aliases
// settled by clashes shift as siblings go, so a DOS path built from an alias could miss an
// entry or reach another one; a host name cannot. The mask is matched by MaskNames, the same
// rule as the count the user confirmed, so nothing beyond what was counted is deleted.
//
// A link is never descended: a link to a directory lists as a directory, but it is removed
// as a link and what it points at stays. Nor is a mount point: what lies below it is not in
// the tree, so the delete stops there. Before a subdirectory is removed, the current
// directory of its drive is moved up out of it, as DOS cannot remove a current directory.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dirmodel/file_dir.h"
#include "dirmodel/path_name.h"
#include "dirmodel/path_text.h"
#include "files/default_directory.h"
#include "files/delete_tree.h"
#include "files/error_report.h"
#include "files/name_match.h"
#include "files/opened_directory.h"
#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "panes/message_box.h"
#include "panes/work_progress.h"
#include "platform/dos/dos.h"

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
    std::string parent = DosPath(current->parent.get());
    if (SetDefaultDirectory(parent.c_str()) != 0) break;  // reported; the removal then fails
    current.Reset(CurrentDirectoryNear(subdirectory));
  }
  if (dos::GetDrive() != entryDrive) dos::SelectDrive(entryDrive);
}

int DeleteEntries(int handle, PathName* directory, const std::vector<dos::FindRecord>& entries,
                  int quiet, int& deleted);

// Deletes one subdirectory found in the open directory `parent`: its content, then itself (a
// link: itself only). 0 on success.
int DeleteSubdirectory(int parent, const dos::FindRecord& found, PathName* subdirectory, int quiet) {
  if (!found.link && dos::IsMountPoint(parent, found.host)) {
    // Another file system, or a bind mount of a directory elsewhere: not in the tree.
    if (quiet == 0) ShowMessage(DosPath(subdirectory).c_str(), "\nis a mount point.  Nothing below it is deleted.");
    return 1;
  }
  InvalidateUnder(subdirectory);
  std::string notice = "Deleting " + DisplayPath(subdirectory);
  std::optional<StatusNotice> status;
  if (quiet == 0) status.emplace(notice.c_str());
  if (!found.link) {
    OpenedDirectory sub(dos::OpenSubdirectory(parent, found.host));
    std::vector<dos::FindRecord> entries;
    if (sub.get() < 0 || dos::ReadEntryKinds(sub.get(), entries) != 0) {
      if (quiet == 0) ReportFailure(dos::LastError(), "removing directory", DosPath(subdirectory).c_str());
      return 1;
    }
    int deleted = 0;
    if (DeleteEntries(sub.get(), subdirectory, entries, quiet, deleted) != 0) return 1;
  }
  MoveCurrentDirectoryOut(subdirectory);
  if (dos::RemoveSubdirectory(parent, found.host) != 0) {
    if (quiet == 0) ReportFailure(dos::LastError(), "removing directory", DosPath(subdirectory).c_str());
    return 1;
  }
  return 0;
}

// Deletes the given entries of the open directory, stopping at the first failure.
int DeleteEntries(int handle, PathName* directory, const std::vector<dos::FindRecord>& entries,
                  int quiet, int& deleted) {
  for (const dos::FindRecord& found : entries) {
    if (found.name.empty() || found.name[0] == '.' || found.host.empty()) continue;
    Ref<PathName> entry(ChildOrParent(directory, found.name.c_str(), nullptr));
    if ((found.attributes & dos::kDirectory) != 0) {
      if (DeleteSubdirectory(handle, found, entry.get(), quiet) != 0) return 1;
    } else {
      if (found.link) InvalidateUnder(entry.get());  // it may have been shown as a directory
      if (dos::DeleteEntry(handle, found.host) != 0) return 1;  // a read-only file: the caller tells
    }
    ForgetFile(entry.get(), found.host.c_str());
    ++deleted;
    if (!StepCurrentWork()) return 1;  // Esc: what went is gone, the rest stays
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
    directory = directory->parent.get();
  }
  // A mask with a path in it names nothing: it must never reach another directory.
  if (!exactName && !IsNameMask(mask)) return 1;

  // A directory that cannot be opened or read (missing, unreadable) is a failure, not an
  // empty one.
  OpenedDirectory handle(dos::OpenDirectory(DosPath(directory)));
  std::vector<dos::FindRecord> all;
  if (handle.get() < 0 || dos::ReadEntryKinds(handle.get(), all) != 0) return 1;
  std::vector<dos::FindRecord> named;
  for (dos::FindRecord& found : all) {
    if (exactName ? found.name == mask : MaskNames(mask, found.name.c_str()) != 0) named.push_back(std::move(found));
  }
  // A long delete shows how far it got after half a second; Esc stops it between two entries.
  std::optional<WorkProgress> progress;
  if (quiet == 0) {
    progress.emplace("Deleting files.", DisplayPath(directory), false);
    progress->SetUnit("entries deleted");
  }
  int deleted = 0;
  if (DeleteEntries(handle.get(), directory, named, quiet, deleted) != 0) return 1;
  if (deleted == 0 && (exactName || std::strcmp(mask, "*.*") != 0)) return 1;
  return 0;
}
