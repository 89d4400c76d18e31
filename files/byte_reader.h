// ByteReader: bytes of an open file between two bounds, forwards and backwards, through the
// cached 512-byte blocks.
//
// The reader keeps the current block and a window of it cut to its bounds, so stepping is a
// pointer move inside the window and only a window edge loads another block. A block that
// cannot be read makes the reader failed ("read()" is reported once) and the data end there;
// a block shorter than expected (the file shrank) ends the data without a report.
//
//   ByteReader r;
//   r.Init(file, 0, -1);                       // the whole file
//   for (int c; (c = r.Next()) != -1;) ...
#pragma once
#include <cstdint>

class OpenFile;
class FileBlock;

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const ByteReader& other);  // copies the state; adds users of owner and block
  ByteReader& operator=(const ByteReader& other);
  ~ByteReader();

  // Reads `file` (borrowed; the reader adds a user) at offsets low <= offset < high; high -1
  // means the file's size. The current offset is low. A null file gives a failed reader.
  void Init(OpenFile* file, int64_t low, int64_t high);
  void Seek(int64_t offset);  // clamped to [low, high]
  int64_t Offset() const { return windowStart + (current - first); }
  // The byte at the current offset, then advance; -1 at high (or at the end of the data).
  int Next();
  // Step back, then the byte there; -1 at low.
  int Previous();
  // Advances to just past the next byte equal to c: true, or false at the end of the data.
  bool SkipPast(uint8_t c);
  // Moves back to just past the nearest byte equal to c before the current offset that lies
  // below `before`: true, or false (at low) when none is left.
  bool BackTo(uint8_t c, int64_t before);

  int16_t failed = 1;
  OpenFile* owner = nullptr;  // one user
  FileBlock* block = nullptr; // one user, or null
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
};
