// File blocks: read once per memo entry lifetime.
#include "files/file_block.h"

#include <algorithm>
#include <cstring>

#include "files/open_file.h"
#include "foundation/block_heap.h"
#include "foundation/long_item.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

int UnequalBlocks(Item* a, Item* b) { return a != b; }

// The last chunk read from a file: a block that misses the cache is copied from it when it
// lies inside, so neighbouring blocks (the next lines stepped over, the lines before the end)
// cost one read of the file instead of one each.
struct ReadAhead {
  static constexpr int64_t kSize = 8 * 1024;
  uint32_t serial = 0;  // the open file read (0: none)
  int64_t offset = 0;  // a multiple of kSize
  int64_t end = 0;     // offset + the number of bytes read
  uint8_t data[kSize];
};

ReadAhead readAhead;

// Reads the block at start (a multiple of the block size) into data: the number of bytes,
// -1 when the read failed.
int64_t ReadBlockBytes(OpenFile* file, uint8_t* data, int64_t start) {
  ReadAhead& r = readAhead;
  if (r.serial != file->serial || start < r.offset || start >= r.offset + ReadAhead::kSize) {
    r.serial = 0;
    const int64_t chunk = start - start % ReadAhead::kSize;
    const int64_t n = dos::ReadAt(file->handle, r.data, std::size_t(ReadAhead::kSize), chunk);
    if (n < 0) return -1;
    r.serial = file->serial;
    r.offset = chunk;
    r.end = chunk + n;
  }
  const int64_t n = std::clamp<int64_t>(r.end - start, 0, FileBlock::kSize);
  std::memcpy(data, r.data + (start - r.offset), std::size_t(n));
  return n;
}

}  // namespace

void ForgetReadAhead() { readAhead.serial = 0; }

FileBlock::FileBlock(Ref<OpenFile> file, int64_t offset)
    : owner(std::move(file)), data(static_cast<uint8_t*>(AllocObject(kSize))), offset(offset), end(offset) {}

FileBlock::~FileBlock() {
  FreeBlockAndClear(&data);
}

UnequalFunction FileBlock::MGetUnequalPFI() { return UnequalBlocks; }

Ref<FileBlock> ReadBlock(OpenFile* file, int64_t offset) {
  static MemoTag tag;
  if (offset < 0) offset = 0;
  int64_t start = offset - offset % FileBlock::kSize;
  Ref<MemoEntry2> entry(MemoFindU(&tag, MakeLongItem(start), Obligate(file)));
  if (!entry->HasResult()) {
    Ref<FileBlock> block(new FileBlock(Obligated(file), start));
    const int64_t n = ReadBlockBytes(file, block->data, start);
    if (n < 0) return nullptr;
    block->end = start + n;
    MSetResultV(entry.get(), block.Take());
  }
  return Ref<FileBlock>(static_cast<FileBlock*>(MGetResultU(entry.get(), 0)));
}
