// ByteReader: bytes of an open file between two bounds, forwards and backwards, through the
// cached 512-byte blocks.
//
// The reader keeps the current block and a window of it cut to its bounds, so stepping is a
// pointer move inside the window and only a window edge loads another block. A block that
// cannot be read makes the reader failed ("read()" is reported once) and the data end there;
// a block shorter than expected (the file shrank) ends the data without a report.
//
// Runs of bytes go to a visitor a block at a time (ForwardRuns, and the searches SkipPast and
// BackTo built the same way), so nothing is done per byte but the visitor's own loop. Only
// the first few kilobytes of a run come through the cache: beyond them the bytes are read
// in large chunks straight from the file and not kept, so a search over a line of a
// gigabyte goes at the speed of reading and leaves the cache to the blocks near the lines
// on the screen. Such a long run reports its progress as long work (tools/long_work.h) and
// stops when the work is abandoned.
//
//   ByteReader r;
//   r.Init(file, 0, -1);                       // the whole file
//   for (int c; (c = r.Next()) != -1;) ...
//   r.SkipPast('\n');                          // to the start of the next line
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/file_block.h"
#include "files/open_file.h"
#include "foundation/ref.h"

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const ByteReader& other) = default;  // copies the state, sharing owner and block
  ByteReader& operator=(const ByteReader& other) = default;
  ~ByteReader();

  // Reads `file` (borrowed; the reader adds a user) at offsets low <= offset < high; high -1
  // means the file's size. The current offset is low. A null file gives a failed reader.
  void Init(OpenFile* file, int64_t low, int64_t high);
  void Seek(int64_t offset);  // clamped to [low, high]
  // Reads only [lowBound, highBound) of the same file from now on, standing at lowBound (cut
  // to the file's bounds). The current block stays when it holds lowBound, so reading a line
  // the reader has just passed over reads no block again.
  void Restrict(int64_t lowBound, int64_t highBound);
  int64_t Offset() const { return windowStart + (current - first); }
  // The byte at the current offset, then advance; -1 at high (or at the end of the data).
  int Next();
  // Step back, then the byte there; -1 at low.
  int Previous();
  // Copies the bytes from the current offset on into out, at most max of them, a window
  // at a time, and advances past them; the number copied (fewer than max at high, at the
  // end of the data or after a failed read).
  std::size_t Take(uint8_t* out, std::size_t max);
  // How far a run goes through the cached blocks before it is read in large chunks.
  static constexpr int64_t kCachedReach = 8 * 512;
  static constexpr std::size_t kChunk = 64 * 1024;

  // Hands the bytes from the current offset on to visit(context, bytes, count, &taken), run
  // after run; visit sets taken to the number of bytes it used and returns false to stop
  // after them. The reader then stands just past the bytes taken. True when visit stopped;
  // false when the data ended first, reading failed, or the long work (reported as `what`)
  // was abandoned (WorkAbandoned()).
  using RunVisitor = bool (*)(void* context, const uint8_t* bytes, std::size_t count,
                              std::size_t* taken);
  bool ForwardRuns(RunVisitor visit, void* context, const char* what);
  // Advances to just past the next byte equal to c: true, or false at the end of the data
  // (or when the search was abandoned).
  bool SkipPast(uint8_t c, const char* what = "Looking for the end of the line.");
  // Moves back to just past the nearest byte equal to c before the current offset that lies
  // below `before`: true, or false (at low) when none is left (or the search was abandoned).
  bool BackTo(uint8_t c, int64_t before, const char* what = "Looking for the start of the line.");

  int16_t failed = 1;
  // Set when the data ended before the bounds said (the file is shorter than when it was
  // opened): what the reader was told about the file no longer holds.
  int16_t cutShort = 0;
  Ref<OpenFile> owner;
  Ref<FileBlock> block;  // or null
  int64_t low = 0, high = 0;
  int64_t windowStart = 0, windowEnd = 0;
  const uint8_t* first = nullptr;
  const uint8_t* last = nullptr;
  const uint8_t* current = nullptr;

 private:
  void Clear();
  // Loads the block with the byte at `offset` and makes the window around it, the current
  // offset being `at`. False at the end of the data.
  bool Load(int64_t offset, int64_t at);
  // Releases the block: the reader stands at `offset` with no window.
  void DropWindow(int64_t offset);
  // Reads [from, from + count) straight from the file into buffer; the number read, -1
  // after a reported failure (the reader is then failed).
  int64_t ReadDirect(int64_t from, uint8_t* buffer, std::size_t count);
  bool BulkForward(RunVisitor visit, void* context, const char* what, int64_t begin);
  bool BulkBack(uint8_t c, int64_t before, const char* what, int64_t begin);
};
