// ScanWindow: a run of a file's bytes read straight into memory, where the line cursor looks
// for line feeds with memchr and memrchr instead of stepping through cached blocks.
//
// The window holds one stretch of one open file. It starts small (8 KB, so a jump to the end
// reads about what `tail` reads) and doubles, up to 256 KB, while the stretches asked for
// follow one another in one direction, so stepping through a file costs one read per window
// and a memchr per line. Line cursors share a window with their copies (the ones a list
// makes to draw its rows), so the rows drawn around the cursor find their bytes in it.
//
//   ScanWindow w;
//   if (w.Cover(file, from, to, +1)) memchr(w.At(from), '\n', std::size_t(w.End(to) - from));
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class OpenFile;

class ScanWindow {
 public:
  static constexpr int64_t kFirstSize = 8 * 1024;
  static constexpr int64_t kLargestSize = 256 * 1024;

  // Makes the window hold the byte at `offset` of the file (0 <= offset < limit, where the
  // data end), reading a stretch that goes on from there in the direction (+1 forward, -1
  // backward: the stretch ends just after `offset`). False when the byte cannot be had: the
  // read failed (reported; *failed is set) or the file ends before it (*cutShort is set).
  bool Cover(OpenFile* file, int64_t offset, int64_t limit, int direction, bool* failed,
             bool* cutShort);
  bool Holds(const OpenFile* file, int64_t offset) const;
  const uint8_t* At(int64_t offset) const { return bytes_.data() + (offset - start_); }
  int64_t Start() const { return start_; }
  int64_t End() const { return end_; }
  // Forgets what it holds (the file changed).
  void Clear() { serial_ = 0; start_ = end_ = 0; }

 private:
  uint32_t serial_ = 0;  // the open file held (0: none)
  int64_t start_ = 0, end_ = 0;
  int64_t size_ = kFirstSize;  // how much the next stretch reads
  std::vector<uint8_t> bytes_;
};
