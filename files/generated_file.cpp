// Reading a generated file whole into a temporary file.
#include "files/generated_file.h"

#include <algorithm>
#include <memory>

#include "files/error_report.h"
#include "files/local_file.h"
#include "files/open_file.h"
#include "files/temp_file.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "platform/dos/dos.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

bool IsGeneratedFile(OpenFile* file) {
  if (file == nullptr || file->size != 0) return false;
  // A block, not a byte: some files take only reads of whole records (/proc/self/pagemap).
  uint8_t block[512];
  return dos::ReadAt(file->handle, block, sizeof block, 0) > 0;
}

Ref<OpenFile> SnapshotOfGeneratedFile(OpenFile* file, int64_t limit, bool* cut) {
  *cut = false;
  Ref<LocalFile> copy(NewTempFile());
  if (copy == nullptr) return nullptr;
  {
    Ref<OpenFile> out(OpenLocalFile(copy, kOpenForWriting));
    if (out == nullptr) return nullptr;
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
    int64_t at = 0;
    for (;;) {
      if (!ReportProgress("Reading the file to its end.", at, limit)) return nullptr;
      // Whole chunks, also at the limit: bytes read beyond it tell that the file goes on.
      const int64_t n = dos::ReadAt(file->handle, chunk.get(), kChunk, at);
      if (n < 0) {
        MReportErrorI("read()", dos::LastError());
        return nullptr;
      }
      if (n == 0) break;
      const int64_t keep = std::min(n, limit - at);
      if (keep > 0 && dos::Write(out->handle, chunk.get(), std::size_t(keep)) < 0) {
        MReportErrorI("write()", dos::LastError());
        return nullptr;
      }
      at += keep;
      if (n > keep) {
        *cut = true;
        break;
      }
    }
  }  // closes the copy before it is read
  return OpenCachedLocalFile(copy.get());
}
