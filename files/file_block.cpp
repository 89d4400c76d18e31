// File blocks: read once per memo entry lifetime.
#include "files/file_block.h"

#include "files/open_file.h"
#include "foundation/block_heap.h"
#include "foundation/long_item.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

int UnequalBlocks(Item* a, Item* b) { return a != b; }

}  // namespace

FileBlock::FileBlock(Ref<OpenFile> file, int64_t offset)
    : owner(std::move(file)), data(static_cast<uint8_t*>(AllocObject(kSize))), offset(offset), end(offset) {}

FileBlock::~FileBlock() {
  FreeBlockAndClear(&data);
}

UnequalFunction FileBlock::MGetUnequalPFI() { return UnequalBlocks; }

FileBlock* ReadBlock(OpenFile* file, int64_t offset) {
  static MemoTag tag;
  if (offset < 0) offset = 0;
  int64_t start = offset - offset % FileBlock::kSize;
  Ref<MemoEntry2> entry(MemoFindU(&tag, MakeLongItem(start), Obligate(file)));
  if (!entry->HasResult()) {
    Ref<FileBlock> block(new FileBlock(Obligated(file), start));
    std::int64_t n = dos::ReadAt(file->handle, block->data, FileBlock::kSize, start);
    if (n < 0) return nullptr;
    block->end = start + n;
    MSetResultV(entry.get(), block.Take());
  }
  return static_cast<FileBlock*>(MGetResultU(entry.get(), 0));
}
