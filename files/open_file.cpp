// Open files: handle recycling on "too many open files", and the memo table of open files
// checked against the file's size and stamp.
#include "files/open_file.h"

#include <cstring>

#include "files/archive_file.h"
#include "files/error_report.h"
#include "files/file_block.h"
#include "files/local_file.h"
#include "foundation/lru_heap.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

// Files are opened through DOS and shared: a memo entry per local file keeps the open file, which
// is handed out again while it is not stale and the directory still shows the same size, time and
// date. Each open file links itself into a live list when built and leaves it when destroyed, so
// InvalidateUnder can mark those below a path. Files for writing bypass the memo.
OpenFile* liveFiles = nullptr;  // every open file, for InvalidateUnder
uint32_t lastSerial = 0;

int UnequalOpenFiles(Item* a, Item* b) { return a != b; }

// True when path is prefix itself or lies below it.
bool AtOrBelow(const char* path, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  while (n > 0 && prefix[n - 1] == '\\') --n;
  if (std::strncmp(path, prefix, n) != 0) return false;
  return path[n] == '\0' || path[n] == '\\';
}

}  // namespace

OpenFile::OpenFile(int handle, Ref<LocalFile> localFile)
    : handle(handle), file(std::move(localFile)), serial(++lastSerial) {
  nextLive = liveFiles;
  if (liveFiles != nullptr) liveFiles->previousLive = this;
  liveFiles = this;
}

OpenFile::~OpenFile() {
  if (previousLive != nullptr) {
    previousLive->nextLive = nextLive;
  } else {
    liveFiles = nextLive;
  }
  if (nextLive != nullptr) nextLive->previousLive = previousLive;
  // The handle lives as long as the object, so destroying an open file gives its handle back to
  // DOS.
  if (handle >= 0) dos::Close(handle);
}

UnequalFunction OpenFile::MGetUnequalPFI() { return UnequalOpenFiles; }

bool StatDosFile(const char* dosPath, int64_t& size, uint16_t& time, uint16_t& date) {
  dos::FindData found;
  if (dos::FindFirst(dosPath, dos::kHidden | dos::kSystem, found) != 0) return false;
  size = int64_t(found.size);
  time = found.time;
  date = found.date;
  return true;
}

Ref<OpenFile> OpenLocalFile(Ref<LocalFile> file, int mode) {
  for (;;) {
    int handle = mode == kOpenForWriting ? dos::Create(file->path) : dos::Open(file->path);
    if (handle >= 0) return Ref<OpenFile>(new OpenFile(handle, std::move(file)));
    int error = dos::LastError();
    if (error != dos::kTooManyOpenFiles) {
      MReportErrorI("open()", error);
      return nullptr;
    }
    if (TheLRUHeap().MDropI() == 0) {
      MReportErrorI("open() handle recycling", 4);
      return nullptr;
    }
  }
}

Ref<OpenFile> OpenCachedLocalFile(LocalFile* file) {
  static MemoTag tag;
  int64_t size = 0;
  uint16_t time = 0, date = 0;
  dos::FileIdentity now;
  bool known = StatDosFile(file->path, size, time, date) && dos::IdentityOfPath(file->path, now) == 0;
  Ref<MemoEntry1> entry(MemoFindU(&tag, Obligate(file)));
  if (entry->HasResult()) {
    auto* cached = static_cast<OpenFile*>(entry->result);
    if (cached->stale == 0 && known && cached->identity == now) {
      return Ref<OpenFile>(static_cast<OpenFile*>(MGetResultU(entry.get(), 0)));
    }
  }
  OpenFile* opened = OpenLocalFile(Obligated(file), kOpenForReading).Take();
  if (opened == nullptr) {
    MSetResultV(entry.get(), nullptr);
    return nullptr;
  }
  std::int64_t end = dos::Seek(opened->handle, 0, dos::kSeekEnd);
  opened->size = end > 0 ? end : 0;
  opened->time = time;
  opened->date = date;
  // The identity the name named before the open: a change in between shows as a change at
  // the next look, and the file is read again then.
  opened->identity = now;
  opened->identified = known;
  if (!known) {
    // Without a stamp the file cannot be checked later: hand it out uncached.
    MSetResultV(entry.get(), nullptr);
    return Ref<OpenFile>(opened);
  }
  MSetResultV(entry.get(), opened);
  return Ref<OpenFile>(static_cast<OpenFile*>(MGetResultU(entry.get(), 0)));
}

Ref<OpenFile> OpenLocalPath(const char* dosPath) {
  Ref<LocalFile> file(MakeLocalFile(dosPath, 0));
  return OpenCachedLocalFile(file.get());
}

Ref<OpenFile> OpenPathFile(PathName* path) {
  Ref<LocalFile> file(ArchiveFile(path));
  if (!file) return nullptr;
  return OpenCachedLocalFile(file.get());
}

Ref<OpenFile> CreateListFile(Ref<LocalFile> file) { return OpenLocalFile(std::move(file), kOpenForWriting); }

void InvalidateUnder(const char* dosPath) {
  ForgetReadAhead();
  // Files are only marked, not closed, so present users keep their handle; the next
  // OpenCachedLocalFile for such a file opens it anew, even with an unchanged stamp.
  for (OpenFile* f = liveFiles; f != nullptr; f = f->nextLive) {
    if (f->file != nullptr && AtOrBelow(f->file->path, dosPath)) f->stale = 1;
  }
  InvalidateArchiveFilesUnder(dosPath);
}
