// FileDir: building, extending and caching merged directory views; invalidation after
// changes on disk.
#include "dirmodel/file_dir.h"

#include <string>

#include <vector>

#include "digests/subtree_digest.h"
#include "dirmodel/column_tool.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_row_tool.h"
#include "dirmodel/key_list.h"
#include "dirmodel/listing_merge.h"
#include "dirmodel/merge_rules.h"
#include "dirmodel/path_total.h"
#include "files/open_file.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/fatal_error.h"
#include "foundation/lru_heap.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "listings/list_directory.h"
#include "platform/dos/dos_errors.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"

namespace {

MemoTag fileDirTag;

// The archive mode a key's paths give once all of them are read.
int ArchiveModeOfPaths(Collection* paths) {
  if (paths->count <= 1) return 0;
  int archive = 0;
  ForEachItem(paths, [&](Item* p) {
    if (IsInArchive(static_cast<PathName*>(p))) archive = 1;
  });
  return archive;
}

// An empty FileDir for the key's flag and mask, with its tools.
FileDir* NewFileDir(DirKey* key) {
  FileDir* f = new FileDir();
  f->key = MakeDirKey(nullptr, key->pickerFlag, key->mask, key->hostNames);
  f->names.Reset(EmptyCollection());
  f->totals.Reset(EmptyCollection());
  f->keyList.Reset(EmptyCollection());
  f->keyRowTool.Reset(new KeyRowTool(f));
  f->nameTool = MakeNameTool(key->hostNames);
  f->fileRowTool = RemakeFileRowTool(nullptr, f);
  return f;
}

}  // namespace

FileDir::FileDir() {
  DirPackage& package = TheDirPackage();
  CheckReady(package);
  chain = package.head;
  package.head = this;
}

FileDir::~FileDir() {
  UnlinkItem(this, &TheDirPackage().head);
}

DirPackage::DirPackage() {
  CheckReady(TheMemoPackage());
  CheckReady(TheCollectionPackage());
}

DirPackage::~DirPackage() = default;

FileDir* FileDir::MTryUFileDir(Ref<DirKey> key, Ref<FileDir> value, int mode) {
  if (mode == 1 && value != nullptr) {
    FatalError("FileDir::MTryUFileDir(), testing with new value");
  }
  DirKey* borrowed = key.get();
  Ref<MemoEntry1> entry(MemoFindU(&fileDirTag, key.Take()));
  if (mode == 0) {
    if (!entry->HasResult()) {
      Result outcome = Result::Done();
      FileDir* built = BuildFileDir(borrowed, &outcome).Take();
      // An abandoned reading is no result: the next request reads again.
      if (outcome.abandoned) return nullptr;
      entry->MSetResultV(built);
    }
    return static_cast<FileDir*>(entry->MGetResultU(0));
  }
  if (mode == 1) return static_cast<FileDir*>(entry->MGetResultU(1));
  entry->MSetResultV(value.Take());
  return static_cast<FileDir*>(entry->MGetResultU(0));
}

Ref<FileDir> FileDirFor(Ref<Collection> paths, int pickerFlag, Ref<TextItem> mask) {
  return Ref<FileDir>(FileDir::MTryUFileDir(MakeDirKey(std::move(paths), pickerFlag, std::move(mask)),
                               nullptr, 0));
}

Ref<FileDir> WithMask(FileDir* d, Ref<TextItem> mask) {
  return Ref<FileDir>(FileDir::MTryUFileDir(
      MakeDirKey(d->key->paths, d->key->pickerFlag, std::move(mask), d->key->hostNames), nullptr, 0));
}

Ref<FileDir> WithPaths(FileDir* d, Ref<Collection> paths) {
  return Ref<FileDir>(FileDir::MTryUFileDir(MakeDirKey(std::move(paths), d->key->pickerFlag, d->key->mask, d->key->hostNames),
                               nullptr, 0));
}

Ref<FileDir> WithHostNames(FileDir* d, int hostNames) {
  Ref<Collection> paths = d->key->paths;
  if (hostNames == 0) {
    // A host name missing in one tree may stand there in another case, which the 8.3 view
    // does not tell apart: such a path is the entry it names.
    CollectionCursor walked(EmptyCollection(), MakePathTool().Take());
    ForEachItem(paths.get(), [&](Item* item) { walked.Insert(PathForShortNames(static_cast<PathName*>(item)).Take(), 1); });
    paths = Adopt(walked.Result());
  }
  return Ref<FileDir>(FileDir::MTryUFileDir(MakeDirKey(std::move(paths), d->key->pickerFlag, d->key->mask, hostNames),
                               nullptr, 0));
}

Ref<FileDir> ChangePaths(FileDir* d, PathName* remove, PathName* add) {
  Ref<DirKey> key(ChangeDirKey(d->key.get(), remove, add));
  if (!key) return nullptr;
  // The same key (a duplicate that was dropped): the same FileDir, read once.
  if (key.get() == d->key.get()) return Ref<FileDir>(Obligate(d));
  FileDir* cached = FileDir::MTryUFileDir(key, nullptr, 1);
  if (cached != nullptr) return Ref<FileDir>(cached);
  Ref<FileDir> derived;
  if (remove != nullptr || add == nullptr ||
      ArchiveModeOfPaths(key->paths.get()) != d->fileRowTool->fileColumns->archiveMode) {
    // A removal, or a change of the version order: every path is merged again.
    derived = BuildFileDir(key.get());
  } else {
    derived = ExtendFileDir(d, add);
  }
  if (derived == nullptr) return nullptr;
  return Ref<FileDir>(FileDir::MTryUFileDir(std::move(key), std::move(derived), 2));
}

Ref<FileDir> BuildFileDir(DirKey* key, Result* outcome, const std::vector<PathName*>* order) {
  Ref<FileDir> f(NewFileDir(key));
  f->archiveModeOverride = int16_t(ArchiveModeOfPaths(key->paths.get()));
  RebuildKeyList(f.get());
  Result result = Result::Done();
  if (order != nullptr) {
    for (PathName* path : *order) {
      if (result) result = ReadPathInto(f.get(), path);
    }
  } else {
    ForEachItem(key->paths, [&](Item* path) {
      if (result) result = ReadPathInto(f.get(), static_cast<PathName*>(path));
    });
  }
  const bool read = result.ok();
  if (outcome != nullptr) *outcome = std::move(result);
  if (!read) return nullptr;
  f->archiveModeOverride = -1;
  return Ref<FileDir>(f.Take());
}

Ref<FileDir> FileDirReadInOrder(Ref<DirKey> key, const std::vector<PathName*>& order) {
  FileDir* cached = FileDir::MTryUFileDir(key, nullptr, 1);
  if (cached != nullptr) return Ref<FileDir>(cached);
  Ref<FileDir> built(BuildFileDir(key.get(), nullptr, &order));
  if (built == nullptr) return nullptr;
  return Ref<FileDir>(FileDir::MTryUFileDir(std::move(key), std::move(built), 2));
}

Ref<FileDir> ExtendFileDir(FileDir* d, PathName* path) {
  Ref<FileDir> f(new FileDir());
  f->key = d->key;
  f->names = d->names;
  f->nameTool = d->nameTool;
  f->keyList = d->keyList;
  f->totals.Reset(static_cast<Collection*>(d->totals->MCopyUHashItem()));
  f->keyRowTool.Reset(new KeyRowTool(f.get()));
  RebuildKeyList(f.get());
  if (!ReadPathInto(f.get(), path)) return nullptr;
  return Ref<FileDir>(f.Take());
}

Result ReadPathInto(FileDir* f, PathName* path) {
  Ref<DirKey> key(ChangeDirKey(f->key.get(), nullptr, path));
  if (!key) return Result::Failed("reading", dos::kNoError, DosPath(path));
  WorkProgress progress("Reading and sorting directory.", DisplayPath(path));
  progress.SetUnit("entries read");
  // The path's total and key come first: the entries are merged (and counted) as they are read.
  const int pickerFlag = key->pickerFlag;
  const int hostNames = key->hostNames;
  Ref<TextItem> mask = key->mask;
  f->key = std::move(key);
  {
    CollectionCursor totals(f->totals.Take(), new TotalsTool(f));
    totals.Insert(new PathTotal(Obligated(path), 0, 0), 1);
    f->totals.Reset(totals.Result());
  }
  RebuildKeyList(f);
  {
    ListingMerge merge(f->fileRowTool.get(), Adopt(f->names.Take()));
    // The rows that are no file sort first: "{ Parent }", then "{ Pick-Present-PATH }".
    if (path->parent != nullptr) merge.MTakeV(MakeNameEntry(nullptr, 0, nullptr, kParentEntry).Take());
    if (pickerFlag != 0) merge.MTakeV(MakeNameEntry(nullptr, 0, nullptr, kPresentPathEntry).Take());
    Result read = ReadDirectoryInto(Obligated(path), pickerFlag, mask->Text(), hostNames, merge);
    // Entries gathered for one pass need their nodes beside them: about this much room each.
    constexpr std::size_t kMergeBytesPerEntry = 80;
    bool noRoom = !read ? read.error == dos::kNotEnoughMemory
                        : !HeapHasRoomFor(merge.Gathered() * kMergeBytesPerEntry);
    if (progress.Abandoned()) return Result::Failed("reading", dos::kNoError, DosPath(path)).Abandoned();
    if (noRoom) {
      ShowMessage("Path ", DisplayPath(path).c_str(),
                  " is unreadable: the heap is full (a larger one: --heap or TEV_HEAP).");
      return Result::Failed("reading", dos::kNotEnoughMemory, DosPath(path));
    }
    if (!read) {
      ShowMessage("Path ", DisplayPath(path).c_str(), " is unreadable.");
      return Result::Failed("reading", read.error, DosPath(path));  // told: not abandoned here
    }
    progress.SetUnit("entries merged");
    f->names = merge.Finish();
  }
  NoteLongestName(f);
  // Abandoned while merging: f is counted half-way and its builder drops it.
  if (progress.Abandoned()) return Result::Failed("reading", dos::kNoError, DosPath(path)).Abandoned();
  return Result::Done();
}

void InvalidateUnder(PathName* path) {
  std::vector<Ref<DirKey>> keys;
  for (HashItem* item = TheDirPackage().head; item != nullptr; item = item->chain) {
    FileDir* f = static_cast<FileDir*>(item);
    bool under = false;
    ForEachItem(f->key->paths, [&](Item* p) {
      if (IsAncestorOrSelf(path, static_cast<PathName*>(p))) under = true;
    });
    if (under) keys.push_back(f->key);
  }
  for (Ref<DirKey>& key : keys) Adopt(FileDir::MTryUFileDir(std::move(key), nullptr, 2));
  // Archive listings, extracted members and open files at or below the path are read again
  // too: what changed there may be an archive or a file being browsed; the subtree digests
  // kept there are marked to be read again.
  const std::string dosPath = DosPath(path);
  InvalidateUnder(dosPath.c_str());
  ForgetSubtreesUnder(dosPath.c_str());
}

void ForgetFile(PathName* filePath, const char* host) {
  if (filePath->parent == nullptr) return;
  // The row is the file's host name, which its alias in this directory need not show.
  bool known = host != nullptr;
  std::string hostName = known ? std::string(host) : HostNameOf(filePath, &known);
  Ref<NameEntry> key(EntryOfHostName(NameText(filePath), hostName, known));
  Ref<NameEntry> entry(MakeNameEntry(NamesOf(key.get()), 0,
                                     Adopt(Single(AbsentVersion(Adopt(Single(filePath->parent.Share()))).Take())),
                                     kFileEntry));
  // Hold every live FileDir while its names change: nothing may leave the chain meanwhile.
  std::vector<Ref<FileDir>> live;
  for (HashItem* item = TheDirPackage().head; item != nullptr; item = item->chain) {
    live.push_back(Ref<FileDir>::Obligated(static_cast<FileDir*>(item)));
  }
  for (Ref<FileDir>& f : live) {
    Ref<Collection> before = f->names;
    f->names = RemoveLocation(entry.get(), before, f.get());
    bool changed = f->names.get() != before.get();
    before = nullptr;
    if (changed) {
      RebuildKeyList(f.get());
      NoteLongestName(f.get());
    }
  }
}
