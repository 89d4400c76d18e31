#include "viewer/line_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos.h"

LineStream::LineStream(int handle, std::size_t blockSize)
    : handle_(handle), buffer_(std::max(blockSize, kKept * 2)) {}

bool LineStream::Fill() {
  if (atEnd_ || error_ != 0) return false;
  // What is left moves to the front, so a line never wraps round the buffer.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::int64_t got = dos::Read(handle_, buffer_.data() + end_, buffer_.size() - end_);
  if (got < 0) {
    error_ = dos::LastError();
    if (error_ == 0) error_ = 23;  // a read error
    return false;
  }
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += std::size_t(got);
  return true;
}

bool LineStream::Next(std::string_view& line) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const auto* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (skipping_) {
      // The rest of a cut line: up to its line feed, which ends it.
      if (feed != nullptr) {
        consumed_ += feed + 1 - start;
        begin_ = std::size_t(feed + 1 - buffer_.data());
        skipping_ = false;
        continue;
      }
      consumed_ += int64_t(end_ - begin_);
      begin_ = end_ = 0;
      if (!Fill()) return false;
      continue;
    }
    if (feed != nullptr && std::size_t(feed - start) <= kKept) {
      line = std::string_view(start, std::size_t(feed - start));
      consumed_ += int64_t(line.size()) + 1;
      begin_ += line.size() + 1;
      return true;
    }
    if (end_ - begin_ >= kKept) {
      // A line longer than what is kept: its start, and the rest is passed over.
      line = std::string_view(start, kKept);
      consumed_ += int64_t(kKept);
      begin_ += kKept;
      skipping_ = true;
      return true;
    }
    if (!Fill()) {
      if (error_ != 0 || begin_ == end_) return false;
      // The last line, without a line feed.
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      consumed_ += int64_t(line.size());
      begin_ = end_;
      return true;
    }
  }
}
