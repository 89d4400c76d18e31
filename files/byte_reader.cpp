// The byte reader: a window over one cached block at a time.
#include "files/byte_reader.h"

#include <cstring>

#include "files/error_report.h"
#include "files/file_block.h"
#include "files/open_file.h"
#include "foundation/item.h"
#include "platform/dos/dos.h"

ByteReader::ByteReader(const ByteReader& other) { *this = other; }

ByteReader& ByteReader::operator=(const ByteReader& other) {
  if (this == &other) return *this;
  OpenFile* oldOwner = owner;
  FileBlock* oldBlock = block;
  failed = other.failed;
  owner = Obligate(other.owner);
  block = Obligate(other.block);
  low = other.low;
  high = other.high;
  windowStart = other.windowStart;
  windowEnd = other.windowEnd;
  first = other.first;
  last = other.last;
  current = other.current;
  Release(oldBlock);
  Release(oldOwner);
  return *this;
}

ByteReader::~ByteReader() { Clear(); }

void ByteReader::Clear() {
  FileBlock* oldBlock = block;
  OpenFile* oldOwner = owner;
  block = nullptr;
  owner = nullptr;
  Release(oldBlock);
  Release(oldOwner);
}

void ByteReader::Init(OpenFile* file, int64_t lowBound, int64_t highBound) {
  OpenFile* held = Obligate(file);
  Clear();
  owner = held;
  failed = file == nullptr ? 1 : 0;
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
  if (block != nullptr && offset >= windowStart && offset <= windowEnd) {
    current = first + (offset - windowStart);
    return;
  }
  FileBlock* oldBlock = block;
  block = nullptr;
  Release(oldBlock);
  windowStart = windowEnd = offset;
  first = last = current = nullptr;
}

bool ByteReader::Load(int64_t offset, int64_t at) {
  if (failed != 0) return false;
  FileBlock* oldBlock = block;
  block = nullptr;
  Release(oldBlock);
  FileBlock* b = ReadBlock(owner, offset);
  if (b == nullptr) {
    failed = 1;
    MReportErrorI("read()", dos::LastError());
    windowStart = windowEnd = at;
    first = last = current = nullptr;
    return false;
  }
  block = b;
  int64_t start = b->offset > low ? b->offset : low;
  int64_t end = b->end < high ? b->end : high;
  if (offset >= end || offset < start) {
    // The block ends before the offset: the file is shorter than it was. The data end here.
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

bool ByteReader::SkipPast(uint8_t c) {
  for (;;) {
    if (current == nullptr || current >= last) {
      int64_t at = Offset();
      if (at >= high || !Load(at, at)) return false;
    }
    const void* hit = std::memchr(current, c, std::size_t(last - current));
    if (hit != nullptr) {
      current = static_cast<const uint8_t*>(hit) + 1;
      return true;
    }
    current = last;
  }
}

bool ByteReader::BackTo(uint8_t c, int64_t before) {
  for (;;) {
    if (current == nullptr || current <= first) {
      int64_t at = Offset();
      if (at <= low || !Load(at - 1, at)) return false;
    }
    while (current > first) {
      --current;
      if (*current == c && Offset() < before) {
        ++current;
        return true;
      }
    }
  }
}
