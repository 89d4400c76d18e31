// LineStream: the lines of a file read once from front to back, in large blocks.
//
// Work that passes over whole files line by line (laying two copies side by side, reading
// what diff printed) needs neither the block cache nor the line memo of the file browser:
// one buffer of a megabyte is read at a time and lines are found with memchr. Only the first
// kKept bytes of a line are handed out; the rest of a longer line is passed over, so a line
// of gigabytes costs no memory.
//
//   LineStream lines(handle);
//   for (std::string_view line; lines.Next(line);) ... ;
//   if (lines.Error() != 0) ... // a read failed
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

class LineStream {
 public:
  static constexpr std::size_t kKept = std::size_t(64) << 10;

  // Reads the open handle (borrowed) from its current offset.
  explicit LineStream(int handle, std::size_t blockSize = std::size_t(1) << 20);

  // The next line without its line feed (at most kKept bytes of it), valid until the next
  // call; false at the end of the file or when a read failed.
  bool Next(std::string_view& line);
  // The DOS error number of a failed read, else 0.
  int Error() const { return error_; }
  // The bytes of the file passed so far.
  int64_t Consumed() const { return consumed_; }

 private:
  bool Fill();  // reads more behind what is left; false at the end or on failure

  int handle_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  bool skipping_ = false;  // passing over the rest of a line cut at kKept
  int error_ = 0;
  int64_t consumed_ = 0;
};
