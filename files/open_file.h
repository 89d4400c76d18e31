// OpenFile: an open DOS file that the caches share, closed when the last holder lets go.
//
// Files are read through memoised blocks and lines, so an open file is itself a cached
// value: the memo table of open files holds it while the LRU heap keeps the entry, and every
// block, line row and byte reader of the file holds a user. When DOS runs out of handles,
// OpenLocalFile drops the stalest cache entries until a handle is free ("handle recycling"),
// so the program can browse more files than there are handles.
//
// A cached open file stays valid while its name names the same file with the size and the
// modification and change times (to the nanosecond) it had when opened, so a file rewritten
// within the same two seconds at the same size is read again too; InvalidateUnder forgets the files at or below a path, so a changed file is read
// again.
//
//   Ref<OpenFile> f(OpenLocalPath("D:\\WORK\\A.TXT"));   // null after a reported failure
#pragma once
#include <cstdint>

#include "files/local_file.h"
#include "platform/dos/dos_file_identity.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"

class PathName;

class OpenFile : public HashItem {
 public:
  OpenFile(int handle, Ref<LocalFile> file);
  ~OpenFile() override;  // closes the handle

  UnequalFunction MGetUnequalPFI() override;  // identity: open files are never entered

  int handle;
  int64_t size = 0;  // length in bytes when opened for reading; 0 for files created
  Ref<LocalFile> file;
  // The file's stamp when it was opened, and its identity then (for the validity of cached
  // reads: the DOS stamp has two-second steps).
  uint16_t time = 0;
  uint16_t date = 0;
  dos::FileIdentity identity;
  bool identified = false;  // whether identity was taken (the name could be looked at)
  int16_t stale = 0;  // set by InvalidateUnder: the cache no longer hands it out
  // Tells this open file from every other one, also from one that had its address before.
  uint32_t serial;
  OpenFile* nextLive = nullptr;
  OpenFile* previousLive = nullptr;
};

enum OpenMode { kOpenForReading = 0, kOpenForWriting = 1 };

// Opens (or, for writing, creates or truncates) the local file's path, dropping cached
// entries while no handle is free. Null after a reported failure: "open() handle recycling"
// when nothing is left to drop, "open()" otherwise.
Ref<OpenFile> OpenLocalFile(Ref<LocalFile> file, int mode);

// The cached open file for reading the disk or temporary file behind the local file, with
// its size; opened again when the file changed (another file under the name, or another size
// or modification or change time). Borrows file; null after a
// reported failure.
Ref<OpenFile> OpenCachedLocalFile(LocalFile* file);
// The same for a disk file by its full DOS path.
Ref<OpenFile> OpenLocalPath(const char* dosPath);
// The same for the local file behind a path (ArchiveFile): a disk file, an archive's
// listing or an extracted member. Borrows path.
Ref<OpenFile> OpenPathFile(PathName* path);

// A list file for an archiver: the local file created for writing, size 0.
Ref<OpenFile> CreateListFile(Ref<LocalFile> file);

// Forgets the cached open files (and archive results, files/archive_file.h) whose path is
// the DOS path text or lies below it.
void InvalidateUnder(const char* dosPath);

// The size and stamp of a disk file by DOS path; false when it cannot be found.
bool StatDosFile(const char* dosPath, int64_t& size, uint16_t& time, uint16_t& date);
