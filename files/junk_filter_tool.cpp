// The junk filter: a line's bytes written through the byte table of the browser.
//
// A row is written from runs of the line's bytes (ByteReader::ForwardRuns) and stops when its
// box is full, so a line of gigabytes costs what its first screen shows. Only dropped bytes
// can make a row read far: they are passed over sixteen at a time, and where a long run of
// them ends is remembered per row and offset.
#include "files/junk_filter_tool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "panes/job.h"

#include "files/byte_reader.h"
#include "files/line_row.h"
#include "files/line_span.h"
#include "foundation/dfstream.h"
#include "foundation/long_item.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "panes/long_work.h"
#include "text/key_codes.h"

namespace {

bool IsLineRow(Item* item) {
  return item != nullptr && dynamic_cast<LineRow*>(item) != nullptr;
}

int UnequalJunkFilters(Item* a, Item* b) {
  if (a->MGetUnequalPFI() != b->MGetUnequalPFI()) return 1;
  auto* x = static_cast<JunkFilterTool*>(a);
  auto* y = static_cast<JunkFilterTool*>(b);
  return x->showJunk != y->showJunk || x->TitledTool::MGetUnequalPFI()(a, b) != 0;
}

}  // namespace

UnequalFunction JunkFilterTool::MGetUnequalPFI() { return UnequalJunkFilters; }

JunkFilterTool::JunkFilterTool(const char* title, int showJunk)
    : TitledTool(title), showJunk(int16_t(showJunk != 0 ? 1 : 0)) {}

namespace {

// Bytes a filtered line shows: the printable ones, the tab and the line feed.
struct ShownBytes {
  bool shown[256];
  constexpr ShownBytes() : shown() {
    for (int c = 32; c <= 126; ++c) shown[c] = true;
    shown['\t'] = shown['\n'] = true;
  }
};
constexpr ShownBytes kShown;

// Bytes that go to the stream as they are, in one write: everything but the tab and the line
// feed, which the writer handles itself.
struct PlainBytes {
  bool plain[256];
  constexpr PlainBytes() : plain() {
    for (int c = 0; c < 256; ++c) plain[c] = c != '\t' && c != '\n';
  }
};
constexpr PlainBytes kPlain;

// The index of the first shown byte of the run (count when there is none). Dropped bytes can
// make up a whole line of gigabytes (a file of zeros), so they are passed over sixteen at a
// time where the processor allows.
std::size_t SkipDropped(const uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i flip = _mm_set1_epi8(char(0x80));
  const __m128i belowSpace = _mm_set1_epi8(char(32 - 128 - 1));  // signed: b - 128 > this
  const __m128i aboveTilde = _mm_set1_epi8(char(126 - 128 + 1));  // signed: b - 128 < this
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i s = _mm_xor_si128(v, flip);
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(s, belowSpace), _mm_cmplt_epi8(s, aboveTilde));
    const __m128i shown = _mm_or_si128(printable, _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lineFeed)));
    const int mask = _mm_movemask_epi8(shown);
    if (mask != 0) return i + std::size_t(__builtin_ctz(unsigned(mask)));
  }
#endif
  while (i < count && !kShown.shown[bytes[i]]) ++i;
  return i;
}

struct RowWriter {
  DFStream& stream;
  bool showJunk;
  bool finishedLine = false;
  bool droppedToEnd = false;  // the run ended among dropped bytes: they may go on for long
};

constexpr const char* kReading = "Reading the line.";

// Writes one run of the line's bytes through the filter. Stops as soon as the stream has no
// room left: the rest of the line is not shown, so it is not read either.
bool WriteRun(void* context, const uint8_t* bytes, std::size_t count, std::size_t* taken) {
  auto* w = static_cast<RowWriter*>(context);
  std::size_t i = 0;
  while (i < count && !w->stream.Overflowed()) {
    if (!w->showJunk && !kShown.shown[bytes[i]]) {
      i += SkipDropped(bytes + i, count - i);
      if (i == count) {
        // Where the dropped bytes end is found apart (NextShown), and remembered.
        w->droppedToEnd = true;
        *taken = i;
        return false;
      }
      continue;
    }
    const uint8_t c = bytes[i];
    if (c == '\t') {
      w->stream.put(w->showJunk ? '\t' : ' ');
      w->stream.PadToTabStop(8);
      ++i;
    } else if (c == '\n') {
      w->stream.put('\n');
      w->finishedLine = true;
      ++i;
    } else {
      // A stretch of bytes written as they are.
      std::size_t j = i + 1;
      if (w->showJunk) {
        while (j < count && kPlain.plain[bytes[j]]) ++j;
      } else {
        while (j < count && kShown.shown[bytes[j]] && kPlain.plain[bytes[j]]) ++j;
      }
      w->stream.write(reinterpret_cast<const char*>(bytes + i), std::streamsize(j - i));
      i = j;
    }
  }
  *taken = i;
  return i == count;
}

// Takes dropped bytes, up to the first shown one.
bool TakeDropped(void*, const uint8_t* bytes, std::size_t count, std::size_t* taken) {
  *taken = SkipDropped(bytes, count);
  return *taken == count;
}

MemoTag nextShownTag;

// The offset of the first shown byte of the row at or after the reader's offset (the end of
// the line when none is left); -1 when the work was abandoned. A run of dropped bytes longer
// than the cached reach is remembered per (row, offset): every image of the row (its size,
// its full-width form, the fitted box) would pass over the same megabytes again.
int64_t NextShown(LineRow* row, ByteReader& reader) {
  const int64_t at = reader.Offset();
  const int64_t end = reader.high;
  ByteReader near;
  near.Init(row->file.get(), at, std::min(end, at + ByteReader::kCachedReach));
  if (near.ForwardRuns(TakeDropped, nullptr, kReading)) return near.Offset();
  if (near.high == end || near.failed != 0) return end;
  Ref<MemoEntry2> entry(MemoFindU(&nextShownTag, Obligate(static_cast<Item*>(row)), MakeLongItem(at)));
  if (entry->HasResult()) {
    Ref<LongItem> known(static_cast<LongItem*>(MGetResultU(entry.get(), 0)));
    return known->value;
  }
  reader.Seek(near.high);
  reader.ForwardRuns(TakeDropped, nullptr, kReading);
  if (WorkAbandoned()) return -1;
  if (reader.failed != 0) return end;
  const int64_t next = reader.Offset();
  MSetResultV(entry.get(), MakeLongItem(next));
  Adopt(MGetResultU(entry.get(), 0));  // enters the entry in the LRU heap
  return next;
}

}  // namespace

void JunkFilterTool::MOutItemToV(Item* item, DFStream& stream) {
  if (!IsLineRow(item)) {
    TitledTool::MOutItemToV(item, stream);
    return;
  }
  auto* row = static_cast<LineRow*>(item);
  ByteReader reader;
  reader.Init(row->file.get(), row->span->start, row->span->end);
  RowWriter writer{stream, showJunk != 0};
  for (;;) {
    writer.droppedToEnd = false;
    // Stops at the end of the line, when the box is full, or among dropped bytes.
    if (!reader.ForwardRuns(WriteRun, &writer, kReading) || !writer.droppedToEnd) break;
    const int64_t next = NextShown(row, reader);
    if (next < 0) break;
    reader.Seek(next);
  }
  if (!writer.finishedLine) stream << " \n";
}

JunkFilterTool* JunkFilterTool::MToggledUTool(int key) {
  if (key != keys::kAltJ) return nullptr;
  return new JunkFilterTool(title, showJunk == 0 ? 1 : 0);
}

Tool* JunkFilterTool::MActUTool(Pane* list, Item*) {
  // Stated like every command, so the browser's menu lists it and the key is consumed.
  if (MatchKey(list, keys::kAltJ, "toggle Junk filter") == 0) return nullptr;
  return MToggledUTool(keys::kAltJ);
}
