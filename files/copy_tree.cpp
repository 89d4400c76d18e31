// CopyTree: the copy of one directory level's matching entries, then of each subdirectory by
// recursion, every destination subdirectory replaced wholly.
//
// The listing comes from ListDirectory, so a level inside an archive is listed like a disk
// directory; its files are then extracted (ExtractMembers) instead of copied. Every entry is
// checked first for containment of source and destination, so a copy never runs into itself
// and never deletes its own source while replacing a destination subdirectory. A source
// subdirectory that is a link is not descended: the user is told and the copy goes on
// without it (or stops, if the user abandons), leaving the destination untouched.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "dirmodel/name_entry.h"
#include "dirmodel/path_name.h"
#include "files/archive_type.h"
#include "files/copy_tree.h"

#include "files/delete_tree.h"
#include "files/error_report.h"
#include "files/extract_members.h"
#include "files/list_directory.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_identity.h"
#include "tools/message_box.h"
#include "tools/text_item.h"

namespace {

bool OnlyBlanks(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

// Whether the disk entry at path is a symbolic link.
bool IsLink(PathName* path) {
  dos::FindData found;
  return dos::FindFirst(DosPath(path), dos::kEveryEntry, found) == 0 &&
         found.link;
}

// 0 when neither path contains the other; else the abort message was shown and 1 returned.
// Both the DOS paths and the host locations they lead to are compared, so a link inside the
// tree cannot make a copy replace part of its own source.
int CheckContainment(PathName* source, PathName* destination) {
  const std::string sourceText = DosPath(source);
  const std::string destinationText = DosPath(destination);
  if (IsAncestorOrSelf(destination, source) ||
      dos::HostLocationContains(destinationText, sourceText)) {
    ShowMessage("Destination contains source", ".\n\nCopy aborted.");
    return 1;
  }
  if (IsAncestorOrSelf(source, destination) ||
      dos::HostLocationContains(sourceText, destinationText)) {
    ShowMessage("Source contains destination", ".\n\nCopy aborted.");
    return 1;
  }
  return 0;
}

// Copies the files of a disk listing after checking every entry; counts the files copied.
int CopyFiles(PathName* source, PathName* destination, Collection* listing, int32_t* copied) {
  ReserveFileHandles(3);
  int failed = 0;
  ForEachItem(listing, [&](Item* item) {
    if (failed != 0) return;
    auto* entry = static_cast<NameEntry*>(item);
    Ref<PathName> from(ChildOrParent(source, entry->name, nullptr));
    Ref<PathName> to(ChildOrParent(destination, entry->name, nullptr));
    if (CheckContainment(from.get(), to.get()) != 0) {
      failed = 1;
      return;
    }
    if (IsDirectoryEntry(entry)) return;
    if (CopyFileI(DosPath(from.get()).c_str(), DosPath(to.get()).c_str()) != 0) {
      failed = 1;
      return;
    }
    ++*copied;
  });
  return failed;
}

// Extracts the files of an archive listing into destination; counts the files extracted.
int ExtractFiles(PathName* archive, const std::string& inner, PathName* destination,
                 Collection* listing, int quiet, int32_t* copied) {
  const ArchiveType* type = FindArchiveType(archive->type->Text());
  if (type == nullptr) return 1;
  CollectionCursor cursor(static_cast<Collection*>(Obligate(listing)));
  cursor.Forward(1);
  return ExtractMembers(*type, archive, inner.c_str(), &cursor, DosPath(destination).c_str(), quiet,
                        copied) != 0
             ? 1
             : 0;
}

// Replaces destination\name by a copy of source\name: 0 copied, 1 failed, 2 skipped (a link).
int CopySubdirectory(PathName* source, PathName* destination, const char* name, bool onDisk,
                     int quiet) {
  Ref<PathName> from(ChildOrParent(source, name, nullptr));
  Ref<PathName> to(ChildOrParent(destination, name, nullptr));
  std::string shown = DisplayPath(from.get());
  if (onDisk && IsLink(from.get())) {
    // Following it could loop or copy a tree from outside the one named.
    return ShowMessage(shown.c_str(), "\nis a link to a directory.  It is not copied.") != 0 ? 1 : 2;
  }
  std::string notice = "Copying " + shown;
  std::optional<StatusNotice> status;
  if (quiet == 0) status.emplace(notice.c_str());
  DeleteTree(to.get(), nullptr, quiet);  // a missing destination is no error
  std::string path = DosPath(to.get());
  if (dos::MakeDirectory(path) != 0) {
    ReportFailure(dos::LastError(), "Unable to create destination directory\n", path.c_str());
    return 1;
  }
  return CopyTree(from.get(), to.get(), "*.*", quiet) != 0 ? 1 : 0;
}

}  // namespace

int CopyTree(PathName* source, PathName* destination, const char* masks, int quiet) {
  if (masks == nullptr || OnlyBlanks(masks)) return 1;
  Ref<Item> listed(ListDirectory(Obligate(source), 0, masks));
  if (IsEmptyItem(listed.get())) {
    if (quiet == 0) ShowMessage("Path ", DisplayPath(source).c_str(), " is unreadable.");
    return 1;
  }
  auto* listing = static_cast<Collection*>(listed.get());

  int32_t copied = 0;
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(source, inner));
  int failed = archive ? ExtractFiles(archive.get(), inner, destination, listing, quiet, &copied)
                       : CopyFiles(source, destination, listing, &copied);
  if (failed != 0) return 1;

  bool onDisk = !archive;
  ForEachItem(listing, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    if (failed != 0 || !IsDirectoryEntry(entry)) return;
    int r = CopySubdirectory(source, destination, entry->name, onDisk, quiet);
    if (r == 1) failed = 1;
    if (r == 0) ++copied;
  });
  if (failed != 0) return 1;

  if (copied == 0 && std::strcmp(masks, "*.*") != 0) {
    ShowMessage("No files to copy in ", DisplayPath(destination).c_str());
    return 1;
  }
  return 0;
}
