// The line cursor: memoised single-line steps over a file's bytes.
#include "files/line_cursor.h"

#include <cstddef>
#include <cstdint>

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

MemoTag nextLineTag;
MemoTag previousLineTag;
MemoTag rowTag;

// A step found one way is the step the other way too: the line after S has S before it.
// The step back over S would read all of S again, so it is remembered when S is long (End
// after a line of gigabytes was read forwards does not read it again backwards); short
// lines are cheap to find again and would only crowd the cache.
bool WorthRemembering(const LineSpan* s) {
  return s->start >= 0 && s->end - s->start > ByteReader::kCachedReach;
}

void RememberStep(const MemoTag* tag, LineSpan* from, OpenFile* file, LineSpan* to) {
  Ref<MemoEntry2> entry(MemoFindU(tag, Obligate(from), Obligate(file)));
  if (entry->HasResult()) return;
  MSetResultV(entry.get(), Obligate(to));
  Adopt(MGetResultU(entry.get(), 0));  // enters the entry in the LRU heap
}

}  // namespace

LineCursor::LineCursor(Ref<OpenFile> file, Ref<::Tool> tool) : Cursor(tool.Take()) {
  name_.Reset(InternText(file != nullptr && file->file != nullptr ? file->file->path : ""));
  span_.Reset(MakeLineSpan(name_, -1, -1));
  reader_.Init(file.get(), 0, -1);  // the reader holds its own user
}

LineCursor::~LineCursor() {
  row_ = nullptr;
  span_ = nullptr;
  name_ = nullptr;
}

void LineCursor::SetSpan(Ref<LineSpan> span) {
  span_ = std::move(span);
  row_ = nullptr;
}

void LineCursor::Reset(int direction) {
  // The jump to the end reaches the end of what was read: the end may have moved.
  if (direction < 0) ReadAnewIfChanged();
  int64_t at = direction < 0 ? reader_.high : -1;
  SetSpan(Adopt(MakeLineSpan(name_, at, at)));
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
  const int64_t start = span_->start;
  const bool afterLast = span_->IsEmpty() && start >= 0;
  reader_.Init(fresh.get(), 0, -1);
  TakeIdentity();
  ++reloads_;
  if (start < 0) {
    SetSpan(Adopt(MakeLineSpan(name_, -1, -1)));  // before the first line, as before
  } else if (afterLast || start >= reader_.high) {
    // Past the end, or the cursor's line is gone with the lines above it: the new end (the
    // last line, unless the cursor stood past the end).
    SetSpan(Adopt(MakeLineSpan(name_, reader_.high, reader_.high)));
    if (!afterLast) SetSpan(Adopt(StepBack()));
  } else {
    StandOnLineAt(start);  // the line that holds the cursor line's first byte now
  }
  return true;
}

void LineCursor::StandOnLineAt(int64_t offset) {
  if (offset >= reader_.high) {
    SetSpan(Adopt(MakeLineSpan(name_, reader_.high, reader_.high)));
    SetSpan(Adopt(StepBack()));
    return;
  }
  if (offset < reader_.low) offset = reader_.low;
  reader_.Seek(offset);
  const int64_t from = reader_.BackTo('\n', offset) ? reader_.Offset() : reader_.low;
  reader_.Seek(from);
  reader_.SkipPast('\n');
  SetSpan(Adopt(MakeLineSpan(name_, from, reader_.Offset())));
}

LineSpan* LineCursor::StepForward() {
  Ref<MemoEntry2> entry(MemoFindU(&nextLineTag, span_.Share(), reader_.owner.Share()));
  if (!entry->HasResult()) {
    int64_t from = span_->end < 0 ? 0 : span_->end;
    reader_.Seek(from);
    reader_.SkipPast('\n');
    // An abandoned search knows nothing of the next line: no step, and nothing is kept.
    if (WorkAbandoned()) return span_.Share();
    int64_t to = reader_.Offset();
    // At the end of the data the next span is the empty one after the last line.
    LineSpan* next = to == from ? MakeLineSpan(name_, to, to) : MakeLineSpan(name_, from, to);
    MSetResultV(entry.get(), next);
    if (next != span_.get() && WorthRemembering(span_.get())) {
      RememberStep(&previousLineTag, next, reader_.owner.get(), span_.get());
    }
    if (to != from && to == reader_.high) {
      // The last line: the jump to the end (End) steps back onto it without reading it.
      Ref<LineSpan> after(MakeLineSpan(name_, to, to));
      RememberStep(&nextLineTag, next, reader_.owner.get(), after.get());
      RememberStep(&previousLineTag, after.get(), reader_.owner.get(), next);
    }
  }
  return static_cast<LineSpan*>(MGetResultU(entry.get(), 0));
}

LineSpan* LineCursor::StepBack() {
  if (span_->start <= 0) return MakeLineSpan(name_, -1, -1);
  Ref<MemoEntry2> entry(MemoFindU(&previousLineTag, span_.Share(), reader_.owner.Share()));
  if (!entry->HasResult()) {
    int64_t to = span_->start;
    reader_.Seek(to);
    // The line feed just before the span ends the previous line; its start follows the line
    // feed before that one.
    int64_t from = reader_.BackTo('\n', to - 1) ? reader_.Offset() : reader_.low;
    if (WorkAbandoned()) return span_.Share();
    LineSpan* previous = from == to ? MakeLineSpan(name_, -1, -1) : MakeLineSpan(name_, from, to);
    MSetResultV(entry.get(), previous);
    if (previous != span_.get() && WorthRemembering(span_.get())) {
      RememberStep(&nextLineTag, previous, reader_.owner.get(), span_.get());
    }
    if (from != to && from == reader_.low) {
      // The first line: the jump to the top (Home) steps onto it without reading it.
      Ref<LineSpan> before(MakeLineSpan(name_, -1, -1));
      RememberStep(&nextLineTag, before.get(), reader_.owner.get(), previous);
    }
  }
  return static_cast<LineSpan*>(MGetResultU(entry.get(), 0));
}

int32_t LineCursor::Forward(int32_t n) {
  int32_t steps = 0;
  bool checked = false;  // one look at the file per call, however fast it changes
  while (steps < n) {
    Ref<LineSpan> next(StepForward());
    // The step past the last line, or data that ended early: the end of what was read.
    const bool atEnd = next == span_ || next->IsEmpty() || reader_.cutShort != 0;
    if (atEnd && !checked) {
      checked = true;
      if (ReadAnewIfChanged()) continue;  // the same step in the file as it is now
    }
    if (next == span_) break;
    SetSpan(std::move(next));
    ++steps;
  }
  return steps;
}

int32_t LineCursor::Back(int32_t n) {
  int32_t steps = 0;
  bool checked = false;
  while (steps < n) {
    Ref<LineSpan> previous(StepBack());
    if (reader_.cutShort != 0 && !checked) {
      checked = true;
      if (ReadAnewIfChanged()) continue;
    }
    if (previous == span_) break;
    SetSpan(std::move(previous));
    ++steps;
  }
  return steps;
}

Item* LineCursor::Current() {
  if (span_->IsEmpty()) return nullptr;
  if (row_ == nullptr) {
    Ref<MemoEntry2> entry(MemoFindU(&rowTag, span_.Share(), reader_.owner.Share()));
    if (!entry->HasResult()) MSetResultV(entry.get(), new LineRow(span_, reader_.owner));
    row_.Reset(static_cast<LineRow*>(MGetResultU(entry.get(), 0)));
  }
  return row_.get();
}

Cursor* LineCursor::Clone() {
  auto* copy = new LineCursor(reader_.owner, nullptr);
  CopyBaseTo(*copy);
  copy->SetSpan(span_);
  copy->reader_ = reader_;
  // Not watching, but knowing the file as this cursor knows it.
  copy->identityTaken_ = identityTaken_;
  copy->identityKnown_ = identityKnown_;
  copy->identity_ = identity_;
  copy->reloads_ = reloads_;
  return copy;
}

int64_t LineCursor::Position() { return span_->start < 0 ? -1 : span_->start; }

LineCursor* MakeLineCursor(Ref<OpenFile> file, Ref<::Tool> tool) {
  if (tool == nullptr) tool = Adopt(MakeDefaultLineTool());
  auto* cursor = new LineCursor(std::move(file), std::move(tool));
  cursor->Forward(1);
  return cursor;
}

int ReadLine(LineCursor* cursor, char* buffer, int size) {
  if (size <= 0) return -1;
  buffer[0] = '\0';
  if (cursor->Current() == nullptr) return -1;
  LineSpan* span = cursor->Span();
  // The cursor's reader has just passed over the line, usually in the block that holds it.
  ByteReader reader = cursor->Reader();
  if (reader.failed != 0) {
    reader.Init(cursor->File(), span->start, span->end);  // tries the blocks again
  } else {
    reader.Restrict(span->start, span->end);
  }
  const std::size_t room = std::size_t(size - 1);
  const std::size_t copied = reader.Take(reinterpret_cast<uint8_t*>(buffer), room);
  buffer[copied] = '\0';
  // A byte beyond the room means the line was cut.
  uint8_t beyond;
  if (copied == room && reader.Take(&beyond, 1) == 1) return -1;
  return int(copied);
}
