// The line cursor: rows found by looking for line feeds in a window of the file's bytes.
#include "files/line_cursor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/default_line_tool.h"
#include "files/line_row.h"
#include "files/line_span.h"
#include "files/local_file.h"
#include "files/open_file.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "interaction/long_work.h"

namespace {

MemoTag rowTag;

}  // namespace

LineCursor::LineCursor(Ref<OpenFile> file, Ref<::Tool> tool)
    : Cursor(tool.Take()), window_(std::make_shared<ScanWindow>()) {
  name_.Reset(InternText(file != nullptr && file->file != nullptr ? file->file->path : ""));
  reader_.Init(file.get(), 0, -1);  // the reader holds its own user
}

LineCursor::~LineCursor() {
  row_ = nullptr;
  span_ = nullptr;
  name_ = nullptr;
}

void LineCursor::Stand(int64_t start, int64_t end) {
  start_ = start;
  end_ = end;
  span_ = nullptr;
  row_ = nullptr;
}

LineSpan* LineCursor::Span() {
  if (span_ == nullptr) span_ = MakeLineSpan(name_, start_, end_);
  return span_.get();
}

int LineCursor::ByteAt(int64_t offset) {
  bool failed = false, cut = false;
  // Read on from the byte: the bytes after it are the ones looked at next.
  if (!window_->Cover(File(), offset, Limit(), +1, &failed, &cut)) {
    if (failed) reader_.failed = 1;
    if (cut) reader_.cutShort = 1;
    return -1;
  }
  return *window_->At(offset);
}

int64_t LineCursor::NextLineFeed(int64_t from, int64_t to) {
  to = std::min(to, Limit());
  for (int64_t at = from; at < to;) {
    if (at - from >= ScanWindow::kLargestSize) {
      // A long line: the rest is read in large chunks past the caches, as long work.
      ByteReader rest = reader_;
      rest.Restrict(at, to);
      const bool found = rest.SkipPast('\n');
      if (rest.failed != 0) reader_.failed = 1;
      if (rest.cutShort != 0) reader_.cutShort = 1;
      return found ? rest.Offset() - 1 : -1;
    }
    bool failed = false, cut = false;
    if (!window_->Cover(File(), at, Limit(), +1, &failed, &cut)) {
      if (failed) reader_.failed = 1;
      if (cut) reader_.cutShort = 1;
      return -1;
    }
    const int64_t stop = std::min(to, window_->End());
    const uint8_t* bytes = window_->At(at);
    if (const void* hit = std::memchr(bytes, '\n', std::size_t(stop - at))) {
      return at + (static_cast<const uint8_t*>(hit) - bytes);
    }
    at = stop;
  }
  return -1;
}

int64_t LineCursor::PreviousLineFeed(int64_t from, int64_t to) {
  for (int64_t at = std::min(to, Limit()); at > from;) {
    if (to - at >= ScanWindow::kLargestSize) {
      ByteReader rest = reader_;
      rest.Restrict(from, at);
      rest.Seek(at);
      const bool found = rest.BackTo('\n', at);
      if (rest.failed != 0) reader_.failed = 1;
      if (rest.cutShort != 0) reader_.cutShort = 1;
      return found ? rest.Offset() - 1 : -1;
    }
    bool failed = false, cut = false;
    if (!window_->Cover(File(), at - 1, Limit(), -1, &failed, &cut)) {
      if (failed) reader_.failed = 1;
      if (cut) reader_.cutShort = 1;
      return -1;
    }
    const int64_t low = std::max(from, window_->Start());
    const uint8_t* bytes = window_->At(low);
    if (const void* hit = memrchr(bytes, '\n', std::size_t(at - low))) {
      return low + (static_cast<const uint8_t*>(hit) - bytes);
    }
    at = low;
  }
  return -1;
}

bool LineCursor::RowHolding(int64_t x, int direction, int64_t* start, int64_t* end) {
  const int64_t limit = Limit();
  const int64_t n = length_;
  if (fixed_) {
    *start = x - x % n;
    *end = std::min(*start + n, limit);
    return true;
  }
  // One read for the usual step: forward, the window begins with the line feed before x
  // and goes on past the row; backward, it ends with x (the line feed ending the row) and
  // reaches back over the row.
  bool failed = false, cut = false;
  window_->Cover(File(), direction > 0 ? std::max<int64_t>(0, x - 1) : x, limit, direction, &failed, &cut);
  if (failed) reader_.failed = 1;
  if (cut) reader_.cutShort = 1;
  // Where the line begins: just after the line feed before x, looked for no further back
  // than one piece (a line that begins further back is long, and x lies in one of its pieces).
  int64_t lineStart = -1;
  const int before = x == 0 ? '\n' : ByteAt(x - 1);
  if (before == '\n') {
    lineStart = x;
  } else {
    const int64_t back = n > 0 ? std::max<int64_t>(0, x - n) : 0;
    const int64_t feed = PreviousLineFeed(back, x - 1);
    if (WorkAbandoned()) return false;
    if (feed >= 0) {
      lineStart = feed + 1;
    } else if (back == 0) {
      lineStart = 0;
    }
  }
  if (n == 0) {
    const int64_t feed = NextLineFeed(x, limit);
    if (WorkAbandoned()) return false;
    *start = lineStart;
    *end = feed >= 0 ? feed + 1 : limit;
    return true;
  }
  if (lineStart >= 0) {
    // A line of at most n bytes is one row.
    const int64_t feed = NextLineFeed(x, lineStart + n);
    if (feed >= 0 || lineStart + n >= limit) {
      *start = lineStart;
      *end = feed >= 0 ? feed + 1 : limit;
      return true;
    }
  }
  // A longer line: the piece between two multiples of n that holds x.
  const int64_t base = x - x % n;
  const int64_t pieceEnd = std::min(base + n, limit);
  const int64_t feed = NextLineFeed(x, pieceEnd);
  *start = std::max(lineStart, base);
  *end = feed >= 0 ? feed + 1 : pieceEnd;
  return true;
}

void LineCursor::CutLongLines(int64_t length) {
  fixed_ = false;
  length_ = std::max<int64_t>(length, 0);
  if (start_ >= 0 && start_ < end_) StandOnLineAt(start_);
}

void LineCursor::FixedRows(int64_t length) {
  fixed_ = length > 0;
  length_ = std::max<int64_t>(length, 0);
  if (start_ >= 0 && start_ < end_) StandOnLineAt(start_);
}

void LineCursor::Reset(int direction) {
  // The jump to the end reaches the end of what was read: the end may have moved.
  if (direction < 0) ReadAnewIfChanged();
  const int64_t at = direction < 0 ? Limit() : -1;
  Stand(at, at);
}

void LineCursor::WatchFile() {
  watching_ = true;
  if (!identityTaken_) TakeIdentity();
}

void LineCursor::TakeIdentity() {
  identityTaken_ = true;
  OpenFile* file = reader_.owner.get();
  identityKnown_ = file != nullptr && dos::IdentityOfHandle(file->handle, identity_) == 0 &&
                   identity_.size == file->size;
}

bool LineCursor::ReadAnewIfChanged() {
  if (!watching_) return false;
  OpenFile* file = reader_.owner.get();
  if (file == nullptr || file->file == nullptr) return false;
  dos::FileIdentity now;
  // A file that is gone leaves the bytes the open file still holds: nothing new to read.
  if (dos::IdentityOfPath(file->file->path, now) != 0) return false;
  if (identityKnown_ && now == identity_) {
    // Data that end before the size said, of a file that did not change (some files of
    // /sys say 4096 bytes and hold fewer): the end of this file, nothing to read anew.
    reader_.cutShort = 0;
    return false;
  }
  Ref<LocalFile> local = Ref<LocalFile>::Obligated(file->file.get());
  InvalidateUnder(local->path);  // the cached open file, its blocks and read-ahead are old
  Ref<OpenFile> fresh(OpenCachedLocalFile(local.get()));
  if (fresh == nullptr) {
    // Reported; the cursor stays on what it had, and the next check tries again.
    reader_.cutShort = 0;
    return false;
  }
  const int64_t start = start_;
  const bool afterLast = start_ == end_ && start >= 0;
  reader_.Init(fresh.get(), 0, -1);
  window_->Clear();
  TakeIdentity();
  ++reloads_;
  if (start < 0) {
    Stand(-1, -1);  // before the first row, as before
  } else if (afterLast) {
    Stand(Limit(), Limit());
  } else {
    // The row that holds the cursor row's first byte now, or the new last row when the
    // rows above the cursor are gone.
    StandOnLineAt(start);
  }
  return true;
}

void LineCursor::StandOnLineAt(int64_t offset) {
  if (Limit() == 0) {
    Stand(-1, -1);
    return;
  }
  offset = std::clamp<int64_t>(offset, 0, Limit() - 1);
  int64_t start, end;
  if (RowHolding(offset, -1, &start, &end)) Stand(start, end);
}

int32_t LineCursor::Forward(int32_t n) {
  int32_t steps = 0;
  bool checked = false;  // one look at the file per call, however fast it changes
  while (steps < n) {
    const bool past = start_ >= 0 && start_ == end_;
    int64_t start = start_, end = end_;
    if (!past) {
      const int64_t from = start_ < 0 ? 0 : end_;
      if (from >= Limit() || reader_.failed != 0) {
        start = end = Limit();  // after the last row
      } else if (!RowHolding(from, +1, &start, &end)) {
        break;  // abandoned: no step, and nothing is kept
      }
    }
    // The step past the last row, or data that ended early: the end of what was read.
    const bool atEnd = past || start == end || reader_.cutShort != 0;
    if (atEnd && !checked) {
      checked = true;
      if (ReadAnewIfChanged()) continue;  // the same step in the file as it is now
    }
    if (past) break;
    Stand(start, end);
    ++steps;
  }
  return steps;
}

int32_t LineCursor::Back(int32_t n) {
  int32_t steps = 0;
  bool checked = false;
  while (steps < n) {
    if (start_ < 0) break;  // before the first row
    int64_t start = -1, end = -1;
    const int64_t x = std::min(start_, Limit()) - 1;
    if (x >= 0 && !RowHolding(x, -1, &start, &end)) break;
    if (reader_.cutShort != 0 && !checked) {
      checked = true;
      if (ReadAnewIfChanged()) continue;
    }
    if (reader_.failed != 0 && x >= 0) break;
    Stand(start, end);
    ++steps;
  }
  return steps;
}

Item* LineCursor::Current() {
  if (start_ == end_) return nullptr;
  if (row_ == nullptr) {
    Ref<MemoEntry2> entry(MemoFindU(&rowTag, Obligate(Span()), reader_.owner.Share()));
    if (!entry->HasResult()) MSetResultV(entry.get(), new LineRow(span_, reader_.owner));
    row_.Reset(static_cast<LineRow*>(MGetResultU(entry.get(), 0)));
  }
  return row_.get();
}

Cursor* LineCursor::Clone() {
  auto* copy = new LineCursor(reader_.owner, nullptr);
  CopyBaseTo(*copy);
  copy->Stand(start_, end_);
  copy->span_ = span_;
  copy->reader_ = reader_;
  copy->window_ = window_;
  copy->length_ = length_;
  copy->fixed_ = fixed_;
  // Not watching, but knowing the file as this cursor knows it.
  copy->identityTaken_ = identityTaken_;
  copy->identityKnown_ = identityKnown_;
  copy->identity_ = identity_;
  copy->reloads_ = reloads_;
  return copy;
}

int64_t LineCursor::Position() { return start_ < 0 ? -1 : start_; }

std::size_t LineCursor::CopyRow(uint8_t* out, std::size_t max, bool* more) {
  *more = false;
  if (start_ == end_) return 0;
  const std::size_t length = std::size_t(end_ - start_);
  if (window_->Holds(File(), start_) && end_ <= window_->End()) {
    // The step that found the row has just looked at its bytes.
    const std::size_t n = std::min(max, length);
    std::memcpy(out, window_->At(start_), n);
    *more = n < length;
    return n;
  }
  ByteReader reader = reader_;
  if (reader.failed != 0) {
    reader.Init(File(), start_, end_);  // tries the blocks again
  } else {
    reader.Restrict(start_, end_);
  }
  const std::size_t copied = reader.Take(out, max);
  // A byte beyond the room means the row was cut.
  uint8_t beyond;
  *more = copied == max && reader.Take(&beyond, 1) == 1;
  return copied;
}

std::unique_ptr<LineCursor> MakeLineCursor(Ref<OpenFile> file, Ref<::Tool> tool, int64_t pieceLength) {
  if (tool == nullptr) tool = MakeDefaultLineTool();
  auto cursor = std::make_unique<LineCursor>(std::move(file), std::move(tool));
  if (pieceLength > 0) cursor->CutLongLines(pieceLength);
  cursor->Forward(1);
  return cursor;
}

int ReadLine(LineCursor* cursor, char* buffer, int size) {
  if (size <= 0) return -1;
  buffer[0] = '\0';
  if (cursor->Start() == cursor->End()) return -1;
  bool more = false;
  const std::size_t copied = cursor->CopyRow(reinterpret_cast<uint8_t*>(buffer), std::size_t(size - 1), &more);
  buffer[copied] = '\0';
  return more ? -1 : int(copied);
}
