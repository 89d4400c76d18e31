// The disk branch of ListDirectory, and the hand-over of archive paths to the archive branch.
#include "files/list_directory.h"

#include <cstring>
#include <string>

#include "dirmodel/name_entry.h"
#include "dirmodel/name_tool.h"
#include "dirmodel/path_name.h"
#include "files/archive_listing.h"
#include "files/name_match.h"
#include "foundation/collection.h"
#include "foundation/block_heap.h"
#include "foundation/cursor.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "panes/work_progress.h"
#include "platform/dos/dos.h"

namespace {

// A reading looks at the room again after this many entries (it is ample for them).
constexpr int kEntriesPerRoomCheck = 256;

bool ranOutOfRoom = false;

// Whether the path names an existing directory (a drive root: whether the drive exists).
bool IsExistingDirectory(PathName* path) {
  if (path->parent == nullptr) {
    const char* drive = NameText(path);
    return drive[0] != 0 && dos::DriveRoot(drive[0]).has_value();
  }
  dos::FindData found;
  if (dos::FindFirst(DosPath(path), dos::kEveryEntry, found) != 0) {
    return false;
  }
  return (found.attributes & dos::kDirectory) != 0;
}

// The name a mask is matched against: the 8.3 name, or in the host-names view the host name
// with its letters folded to upper case (kept in `folded`).
const char* MaskedName(const dos::FindRecord& found, int hostNames, std::string& folded) {
  if (hostNames == 0 || found.host.empty()) return found.name.c_str();
  folded = found.host;
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return folded.c_str();
}

}  // namespace

bool ListingRanOutOfRoom() { return ranOutOfRoom; }

void NoteListingRanOutOfRoom() { ranOutOfRoom = true; }


Item* ListDirectory(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path.get(), inner));
  if (IsAbsent(path.get())) return EmptyCollection();
  ranOutOfRoom = false;
  if (archive) return ListArchiveLevel(std::move(path), directoriesOnly, mask, hostNames);

  CollectionCursor result(EmptyCollection(), MakeNameTool(hostNames));
  std::string folded;
  dos::FindData found;
  int r = dos::FindFirst(DosPathOf(path.get(), "*.*"),
                         dos::kEveryEntry, found);
  // Nothing found is an empty directory; any other failure (no such directory, no right to
  // read it) makes the path unreadable rather than empty.
  if (r != 0 && dos::LastError() != dos::kFileNotFound && dos::LastError() != dos::kNoMoreFiles) {
    return EmptyItem();
  }
  int sinceRoomCheck = 0;
  const bool everyName = mask == nullptr || std::strcmp(mask, "*.*") == 0;  // MatchName takes any name
  for (; r == 0; r = dos::FindNext(found)) {
    // Abandoned by the user: no listing at all rather than part of one.
    if (!StepCurrentWork()) return EmptyItem();
    if (++sinceRoomCheck == kEntriesPerRoomCheck) {
      sinceRoomCheck = 0;
      if (!HeapHasRoomFor(0)) {
        ranOutOfRoom = true;
        return EmptyItem();
      }
    }
    if (!everyName && !MatchName(mask, MaskedName(found, hostNames, folded))) continue;
    if ((found.attributes & dos::kDirectory) != 0) {
      if (found.name[0] == '.') continue;
    } else if (directoriesOnly != 0) {
      continue;
    }
    result.Insert(NameEntryFromFind(found, path.get()), 1);
  }
  if (result.Count() == 0 && !IsExistingDirectory(path.get())) return EmptyItem();
  return result.Result();
}
