// FileDir: the merged, sorted content of a set of directories, and its cache.
//
// For every name found in any shown directory a FileDir holds one name entry with all the
// versions of that name and, for each version, the directories that hold it; beside it one
// totals row per directory. FileDirs are values: adding or removing a directory makes a new
// one and leaves the old intact. They are cached by their key (DirKey: paths, picker flag,
// mask) in a memo table whose entries the LRU heap drops when memory runs short, so
// returning to an earlier set of directories reads no disk. Adding a path to a cached set
// extends a copy (only the new path is read). Every live FileDir is chained in DirPackage
// (global object 13), so deletions and copies can find the ones they affect.
//
//   Ref<FileDir> d(FileDirFor(paths.Take(), 0, nullptr));   // null: a path was unreadable
//   Ref<FileDir> more(ChangePaths(d.get(), nullptr, extra.get()));
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/global_slot.h"
#include "foundation/hash_package.h"
#include "foundation/package.h"
#include "foundation/ref.h"
#include "foundation/result.h"

class Collection;
class DirKey;
class FileRowTool;
class KeyRowTool;
class NameTool;
class PathName;
class TextItem;

class FileDir : public HashItem {
 public:
  FileDir();            // puts itself at the head of DirPackage's chain
  ~FileDir() override;  // leaves the chain

  // The cached FileDir of a key. Mode 0: the cached one, else built and cached
  // (touched in the LRU heap); a build the user abandoned is not cached, not even as null. Mode 1: the cached one or null, nothing built or touched; a
  // value is a fatal error. Mode 2: value (may be null to forget the key) becomes
  // the cached one. The result carries one user.
  static FileDir* MTryUFileDir(Ref<DirKey> key, Ref<FileDir> value, int mode);

  Ref<DirKey> key;              // the paths read so far
  Ref<Collection> names;        // NameEntry items in name order
  Ref<Collection> totals;       // PathTotal items in path order
  Ref<KeyRowTool> keyRowTool;   // the path list rows
  Ref<NameTool> nameTool;
  Ref<Collection> keyList;      // (key character, PathTotal) rows in path order
  Ref<FileRowTool> fileRowTool;
  // While a FileDir is built from scratch: the version order of the finished key list, so
  // that every path is merged under the order that will be in force (-1: from the key list).
  int16_t archiveModeOverride = -1;
};

// Global object 13: the chain of live FileDir objects, newest first.
class DirPackage : public Package {
 public:
  DirPackage();  // needs the memo and collection packages
  ~DirPackage();
  HashItem* head = nullptr;  // FileDir objects linked through their chain field
};
inline DirPackage& TheDirPackage() { return GlobalSlot<DirPackage>::Get(); }

// MTryUFileDir(MakeDirKey(paths, flag, mask), null, 0).
Ref<FileDir> FileDirFor(Ref<Collection> paths, int pickerFlag, Ref<TextItem> mask);
// d's key with remove taken out and add put in (borrowed, may be null): the cached FileDir,
// or one derived from d and cached; null when the user abandoned the duplicate message or a
// path could not be read. Borrows d.
Ref<FileDir> ChangePaths(FileDir* d, PathName* remove, PathName* add);
// The FileDir for d's paths with another mask, or for other paths.
Ref<FileDir> WithMask(FileDir* d, Ref<TextItem> mask);
Ref<FileDir> WithPaths(FileDir* d, Ref<Collection> paths);
// The FileDir for d's paths and mask in the other view (1: host names, 0: 8.3 names).
Ref<FileDir> WithHostNames(FileDir* d, int hostNames);
// A new FileDir of the key's paths (borrowed key), or null on the first unreadable path or
// when the reading was abandoned; `outcome` (if given) gets how the reading ended.
// With `order` (the key's paths, borrowed) the paths are read in that order.
Ref<FileDir> BuildFileDir(DirKey* key, Result* outcome = nullptr, const std::vector<PathName*>* order = nullptr);
// The FileDir of the key, built with its paths read in `order` (the key's paths
// as the user named them, borrowed) and cached, or the cached one; null when a path was
// unreadable or the reading was abandoned. The start reads all its paths into one FileDir
// this way: no FileDir of the first paths alone is built, shown or cached on the way.
Ref<FileDir> FileDirReadInOrder(Ref<DirKey> key, const std::vector<PathName*>& order);
// A copy of d sharing what is not counted into, with path (borrowed) read into it; or null.
Ref<FileDir> ExtendFileDir(FileDir* d, PathName* path);
// Reads path (borrowed) into f, merging its entries as they are read. Done, or failed with
// the path when it is unreadable (the system's error; kNotEnoughMemory when the heap ran
// short) or the duplicate message was abandoned; marked abandoned when the user abandoned
// the reading itself (Esc while it showed its progress). On a failure f may be half-built
// and must be dropped.
Result ReadPathInto(FileDir* f, PathName* path);
// Forgets the cached FileDir of every key with a path at or below path (borrowed).
void InvalidateUnder(PathName* path);
// Takes a deleted file (borrowed) out of every live FileDir, without reading the disk. `host`
// is the file's host name (null: the one its path names now).
void ForgetFile(PathName* filePath, const char* host = nullptr);
