// LocalFile: hash-consed by path text; temporary ones delete their file on destruction.
#include "files/local_file.h"

#include <cstring>
#include <ostream>

#include "foundation/block_heap.h"
#include "platform/dos/dos.h"

namespace {

int UnequalLocalFiles(Item* a, Item* b) {
  return std::strcmp(static_cast<LocalFile*>(a)->path, static_cast<LocalFile*>(b)->path);
}

}  // namespace

LocalFile::LocalFile(const char* text) {
  std::size_t n = std::strlen(text);
  path = static_cast<char*>(AllocText(n + 1));
  std::memcpy(path, text, n + 1);
}

LocalFile::~LocalFile() {
  if (hash >= 0) MDeleteV(this);
  if (temporary != 0) dos::Delete(path);
  FreeBlockAndClear(&path);
}

UnequalFunction LocalFile::MGetUnequalPFI() { return UnequalLocalFiles; }

void LocalFile::MOutToV(std::ostream& stream) { stream << path; }

Ref<LocalFile> MakeLocalFile(const char* path, int temporary) {
  auto* fresh = new LocalFile(path);
  // The flag is set only once the new item is the one entered: a duplicate disposed by the
  // hash package must not delete the live item's file.
  LocalFile* entered =
      MInternUHashItem(fresh, ByteSum(path) & 32767, WideHashOf(path, std::strlen(path)));
  if (entered == fresh && temporary != 0) entered->temporary = 1;
  return Ref<LocalFile>(entered);
}
