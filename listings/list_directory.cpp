// The disk branch of ListDirectory, and the hand-over of archive paths to the archive branch.
#include "listings/list_directory.h"

#include <cstring>
#include <string>
#include <vector>

#include "listings/entry_sink.h"
#include "names/name_entry.h"
#include "names/name_tool.h"
#include "names/path_name.h"
#include "listings/archive_listing.h"
#include "listings/remote_listing.h"
#include "names/remote_path.h"
#include "names/name_match.h"
#include "foundation/collection.h"
#include "foundation/block_heap.h"
#include "foundation/cursor.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos.h"

namespace {

// A reading looks at the room again after this many entries (it is ample for them).
constexpr int kEntriesPerRoomCheck = 256;

// What merging an entry takes at most beside the entry (a new entry, version and nodes).
constexpr std::size_t kMergeRoomPerEntry = 160;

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

}  // namespace


Result ReadDirectoryInto(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames,
                         EntrySink& sink) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path.get(), inner));
  if (IsAbsent(path.get())) return Result::Done();
  const std::string shown = DosPath(path.get());
  const bool remote = IsOnRemote(path.get());
  if (archive || remote) {
    Result why = Result::Done();
    Ref<Item> level(remote ? ListRemoteLevel(std::move(path), directoriesOnly, mask, hostNames, &why)
                           : ListArchiveLevel(std::move(path), directoriesOnly, mask, hostNames, &why));
    if (IsEmptyItem(level.get())) return why;
    // The sink merges what it takes beside the level, which stands whole here: room for that.
    if (!HeapHasRoomFor(std::size_t(static_cast<Collection*>(level.get())->count) * kMergeRoomPerEntry)) {
      return Result::Failed("reading", dos::kNotEnoughMemory, shown);
    }
    ConsumeItems(static_cast<Collection*>(level.Take()), [&](Item* entry) { sink.MTakeV(entry); });
    return Result::Done();
  }
  std::string folded;
  dos::FindData found;
  int r = dos::FindFirst(DosPathOf(path.get(), "*.*"),
                         dos::kEveryEntry, found);
  // Nothing found is an empty directory; any other failure (no such directory, no right to
  // read it) makes the path unreadable rather than empty.
  if (r != 0 && dos::LastError() != dos::kFileNotFound && dos::LastError() != dos::kNoMoreFiles) {
    return Result::Failed("reading", dos::LastError(), shown);
  }
  int sinceRoomCheck = 0;
  bool any = false;
  // Every entry's one version lies in this directory: one collection for all of them.
  Ref<Collection> here(Single(Obligate(path.get())));
  const bool everyName = mask == nullptr || std::strcmp(mask, "*.*") == 0;  // MatchName takes any name
  for (; r == 0; r = dos::FindNext(found)) {
    // Abandoned by the user: the reading fails rather than end early.
    if (!StepCurrentWork()) return Result::Failed("reading", dos::kNoError, shown).Abandoned();
    if (++sinceRoomCheck == kEntriesPerRoomCheck) {
      sinceRoomCheck = 0;
      if (!HeapHasRoomFor(0)) return Result::Failed("reading", dos::kNotEnoughMemory, shown);
    }
    if (!everyName && !MatchName(mask, MaskedName(found, hostNames, folded))) continue;
    if ((found.attributes & dos::kDirectory) != 0) {
      if (found.name[0] == '.') continue;
    } else if (directoriesOnly != 0) {
      continue;
    }
    any = true;
    sink.MTakeV(NameEntryFromFind(found, here.get()).Take());
  }
  if (!any && !IsExistingDirectory(path.get())) return Result::Failed("reading", dos::kPathNotFound, shown);
  return Result::Done();
}

Ref<Item> ListDirectory(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames, Result* why) {
  if (why != nullptr) *why = Result::Done();
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path.get(), inner));
  if (IsAbsent(path.get())) return Ref<Item>(EmptyCollection());
  if (IsOnRemote(path.get())) return ListRemoteLevel(std::move(path), directoriesOnly, mask, hostNames, why);
  if (archive) return ListArchiveLevel(std::move(path), directoriesOnly, mask, hostNames, why);
  // The search hands the names out in DOS-name order, mostly the listing's order: they are
  // built into one balanced collection at the end (if the tool's order ever disagrees, they
  // are inserted one by one).
  struct Gather : EntrySink {
    CompareFunction order;
    std::vector<Item*> entries;  // one user of each, let go of if the reading stops
    bool inOrder = true;
    void MTakeV(Item* entry) override {
      if (!entries.empty() && order(entries.back(), entry) >= 0) inOrder = false;
      entries.push_back(entry);
    }
    ~Gather() {
      for (Item* item : entries) Release(item);
    }
  };
  Ref<NameTool> tool(MakeNameTool(hostNames));
  Gather gather;
  gather.order = tool->MGetOrderPFI();
  if (Result read = ReadDirectoryInto(std::move(path), directoriesOnly, mask, hostNames, gather); !read) {
    if (why != nullptr) *why = std::move(read);
    return Ref<Item>(EmptyItem());
  }
  std::vector<Item*> taken;
  taken.swap(gather.entries);  // handed over below
  if (gather.inOrder) return Ref<Item>(CollectionOfItems(taken.data(), taken.size()));
  CollectionCursor result(EmptyCollection(), tool.Take());
  for (Item* entry : taken) result.Insert(entry, 1);
  return Ref<Item>(result.Result());
}
