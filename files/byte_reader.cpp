// The byte reader: a window over one cached block at a time.
#include "files/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "files/error_report.h"
#include "files/file_block.h"
#include "files/open_file.h"
#include "foundation/item.h"
#include "interaction/long_work.h"
#include "platform/dos/dos.h"

// Serves the bytes of an open file between low and high from one cached block at a time, and turns
// to large direct reads when a run gets long. The position is windowStart plus the distance from
// first to current; with no window the pointers are null and windowStart alone holds it. Seek and
// DropWindow only set a position, and the next access loads the block there. Once failed is set,
// Load and the searches refuse to read.
ByteReader::~ByteReader() { Clear(); }

void ByteReader::Clear() {
  block = nullptr;
  owner = nullptr;
}

void ByteReader::Init(OpenFile* file, int64_t lowBound, int64_t highBound) {
  // The new file gets its user before Clear gives up the old one, so starting again on the file
  // already held cannot release it in between.
  Ref<OpenFile> held = Obligated(file);
  Clear();
  owner = std::move(held);
  failed = file == nullptr ? 1 : 0;
  cutShort = 0;
  if (file != nullptr && highBound < 0) highBound = file->size;
  if (lowBound < 0) lowBound = 0;
  if (highBound < lowBound) highBound = lowBound;
  low = lowBound;
  high = highBound;
  windowStart = windowEnd = low;
  first = last = current = nullptr;
}

void ByteReader::Seek(int64_t offset) {
  if (offset < low) offset = low;
  if (offset > high) offset = high;
  // An offset equal to windowEnd still counts as inside: current then equals last, so Next loads
  // the following block while Previous steps back within this one.
  if (block != nullptr && offset >= windowStart && offset <= windowEnd) {
    current = first + (offset - windowStart);
    return;
  }
  block = nullptr;
  windowStart = windowEnd = offset;
  first = last = current = nullptr;
}

void ByteReader::Restrict(int64_t lowBound, int64_t highBound) {
  // Both bounds are cut to the present ones, so the range can only shrink; a highBound under
  // lowBound gives an empty range.
  lowBound = std::clamp(lowBound, low, high);
  highBound = std::clamp(highBound, lowBound, high);
  low = lowBound;
  high = highBound;
  const FileBlock* b = block.get();
  if (b == nullptr || low < b->offset || low >= b->end) {
    DropWindow(low);
    return;
  }
  // With a block from 512 to 1024 and new bounds 600 to 2000, the window is 600 to 1024 and first
  // points 88 bytes into the data.
  windowStart = low;
  windowEnd = std::min(b->end, high);
  first = current = b->data + (low - b->offset);
  last = b->data + (windowEnd - b->offset);
}

// The two offsets differ when going backwards: at 1024, Previous asks for the byte at 1023, gets
// the block from 512 to 1024, and current lands on last, ready to step back.
bool ByteReader::Load(int64_t offset, int64_t at) {
  if (failed != 0) return false;
  block = nullptr;
  Ref<FileBlock> fresh = ReadBlock(owner.get(), offset);
  FileBlock* b = fresh.get();
  if (b == nullptr) {
    failed = 1;
    MReportErrorI("read()", dos::LastError());
    windowStart = windowEnd = at;
    first = last = current = nullptr;
    return false;
  }
  block = std::move(fresh);
  int64_t start = b->offset > low ? b->offset : low;
  int64_t end = b->end < high ? b->end : high;
  if (offset >= end || offset < start) {
    // The block ends before the offset: the file is shorter than it was. The data end here.
    cutShort = 1;
    windowStart = windowEnd = at;
    first = last = current = nullptr;
    return false;
  }
  windowStart = start;
  windowEnd = end;
  first = b->data + (start - b->offset);
  last = b->data + (end - b->offset);
  current = first + (at - start);
  return true;
}

int ByteReader::Next() {
  if (current != nullptr && current < last) return *current++;
  int64_t at = Offset();
  if (at >= high || !Load(at, at)) return -1;
  return *current++;
}

int ByteReader::Previous() {
  if (current != nullptr && current > first) return *--current;
  int64_t at = Offset();
  if (at <= low || !Load(at - 1, at)) return -1;
  return *--current;
}

std::size_t ByteReader::Take(uint8_t* out, std::size_t max) {
  std::size_t copied = 0;
  while (copied < max) {
    if (current == nullptr || current >= last) {
      const int64_t at = Offset();
      if (at >= high || !Load(at, at)) break;
    }
    // Neither operand can be zero here, since a successful Load leaves at least one byte after
    // current, so each turn makes progress.
    const std::size_t n = std::min(max - copied, std::size_t(last - current));
    std::memcpy(out + copied, current, n);
    current += n;
    copied += n;
  }
  return copied;
}

void ByteReader::DropWindow(int64_t offset) {
  block = nullptr;
  windowStart = windowEnd = offset;
  first = last = current = nullptr;
}

int64_t ByteReader::ReadDirect(int64_t from, uint8_t* buffer, std::size_t count) {
  // Positioned for every chunk: a repaint between two chunks may read the same file.
  int64_t n = dos::ReadAt(owner->handle, buffer, count, from);
  if (n >= 0) return n;
  failed = 1;
  MReportErrorI("read()", dos::LastError());
  return -1;
}

// A visitor that returns true must take at least one byte, or it is handed the same run again
// without end.
bool ByteReader::ForwardRuns(RunVisitor visit, void* context, const char* what) {
  if (failed != 0) return false;
  const int64_t begin = Offset();
  for (;;) {
    if (current == nullptr || current >= last) {
      const int64_t at = Offset();
      if (at >= high) return false;
      // The distance is tested only at a window's edge: from offset 100, the block at 4096 is
      // still loaded (3996 bytes gone) and bulk reading starts at 4608.
      if (at - begin >= kCachedReach) return BulkForward(visit, context, what, begin);
      if (!Load(at, at)) return false;
    }
    std::size_t taken = 0;
    const bool goOn = visit(context, current, std::size_t(last - current), &taken);
    current += taken;
    if (!goOn) return true;
  }
}

bool ByteReader::BulkForward(RunVisitor visit, void* context, const char* what, int64_t begin) {
  int64_t at = Offset();
  DropWindow(at);
  std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
  bool stopped = false;
  while (at < high) {
    if (!ReportProgress(what, at - begin, high - begin)) break;
    const std::size_t want = std::size_t(std::min<int64_t>(int64_t(kChunk), high - at));
    const int64_t n = ReadDirect(at, chunk.get(), want);
    if (n <= 0) {
      // Failed, or the file is shorter than it was: the data end here.
      if (n == 0) cutShort = 1;
      break;
    }
    std::size_t taken = 0;
    const bool goOn = visit(context, chunk.get(), std::size_t(n), &taken);
    // Only the bytes taken count, so the next chunk starts at the first one the visitor left.
    at += int64_t(taken);
    if (!goOn) {
      stopped = true;
      break;
    }
  }
  // The loop kept its position in at alone; this hands it back to the reader however the loop
  // ended.
  DropWindow(at);
  return stopped;
}

namespace {

// Takes the bytes up to and including the first one equal to *context.
bool TakeUpToByte(void* context, const uint8_t* bytes, std::size_t count, std::size_t* taken) {
  // Searching "ab\ncd" for the newline finds index 2 and takes 3 bytes, which leaves the reader on
  // "c".
  const void* hit = std::memchr(bytes, *static_cast<const uint8_t*>(context), count);
  if (hit == nullptr) {
    *taken = count;
    return true;
  }
  *taken = std::size_t(static_cast<const uint8_t*>(hit) - bytes) + 1;
  return false;
}

}  // namespace

bool ByteReader::SkipPast(uint8_t c, const char* what) {
  return ForwardRuns(TakeUpToByte, &c, what);
}

bool ByteReader::BackTo(uint8_t c, int64_t before, const char* what) {
  if (failed != 0) return false;
  const int64_t begin = Offset();
  for (;;) {
    if (current == nullptr || current <= first) {
      const int64_t at = Offset();
      if (at <= low) return false;
      if (begin - at >= kCachedReach) return BulkBack(c, before, what, begin);
      if (!Load(at - 1, at)) return false;
    }
    // Only bytes at offsets below `before` count.
    const int64_t below = std::clamp<int64_t>(before - windowStart, 0, current - first);
    // With the window starting at 512, current at 700 and before at 600, only the 88 bytes from
    // 512 to 599 are searched.
    const void* hit = memrchr(first, c, std::size_t(below));
    if (hit != nullptr) {
      current = static_cast<const uint8_t*>(hit) + 1;
      return true;
    }
    // Standing at first makes the next turn load the preceding block, or stop at low.
    current = first;
  }
}

bool ByteReader::BulkBack(uint8_t c, int64_t before, const char* what, int64_t begin) {
  int64_t at = Offset();
  DropWindow(at);
  std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
  while (at > low) {
    if (!ReportProgress(what, begin - at, begin - low)) break;
    const int64_t from = std::max<int64_t>(low, at - int64_t(kChunk));
    const int64_t n = ReadDirect(from, chunk.get(), std::size_t(at - from));
    // A short chunk lacks the bytes nearest to at, where the closest match could be, so it is not
    // searched.
    if (n != at - from) {
      // Failed, or the file is shorter than it was.
      if (n >= 0) cutShort = 1;
      break;
    }
    const int64_t below = std::clamp<int64_t>(before - from, 0, n);
    if (const void* hit = memrchr(chunk.get(), c, std::size_t(below))) {
      DropWindow(from + (static_cast<const uint8_t*>(hit) - chunk.get()) + 1);
      return true;
    }
    at = from;
  }
  DropWindow(at);
  return false;
}
