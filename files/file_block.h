// FileBlock: 512 bytes of an open file, cached per (block offset, file).
//
// Files are never read whole: readers ask for the block that holds an offset, and the memo
// table keeps recently used blocks (the LRU heap drops the others), so scrolling back and
// forth reads each block from disk once. A block that misses is read with its neighbours,
// 8 KB at a time, and the neighbours wait in one chunk outside the cache for the next miss.
//
//   Ref<FileBlock> b(ReadBlock(file, 1000));   // bytes 512..1023, or fewer at the end
#pragma once
#include <cstdint>

#include "foundation/hash_package.h"
#include "foundation/ref.h"

class OpenFile;

class FileBlock : public HashItem {
 public:
  static constexpr int kSize = 512;

  FileBlock(Ref<OpenFile> owner, int64_t offset);
  ~FileBlock() override;                       // frees data
  UnequalFunction MGetUnequalPFI() override;   // identity: blocks are never entered

  Ref<OpenFile> owner;
  uint8_t* data;   // kSize bytes from the block heap
  int64_t offset;  // a multiple of kSize
  int64_t end;     // offset + the number of bytes read (fewer than kSize at the end)
};

// Forgets the bytes read ahead, so the next block is read from its file again (the program
// changed files on disk).
void ForgetReadAhead();

// The block holding offset (a negative offset reads block 0), one user; null when the read
// failed (LastError() holds the error). Borrows file.
Ref<FileBlock> ReadBlock(OpenFile* file, int64_t offset);
