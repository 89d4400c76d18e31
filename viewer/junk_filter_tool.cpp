// The junk filter: a line's bytes written through the byte table of the browser.
//
// A row is written from runs of the line's bytes (ByteReader::ForwardRuns) and stops when its
// box is full, so a line of gigabytes costs what its first screen shows. Only dropped bytes
// can make a row read far: they are passed over sixteen at a time, and where a long run of
// them ends is remembered per row and offset.
#include "viewer/junk_filter_tool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <string>
#include <string_view>

#include "panes/job.h"

#include "files/byte_reader.h"
#include "files/line_row.h"
#include "files/line_span.h"
#include "foundation/dfstream.h"
#include "foundation/long_item.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "foundation/glyph_text.h"
#include "platform/console/glyphs.h"
#include "panes/key_codes.h"
#include "text/screen_cells.h"

namespace {

bool IsLineRow(Item* item) {
  return item != nullptr && dynamic_cast<LineRow*>(item) != nullptr;
}

int UnequalJunkFilters(Item* a, Item* b) {
  if (a->MGetUnequalPFI() != b->MGetUnequalPFI()) return 1;
  auto* x = static_cast<JunkFilterTool*>(a);
  auto* y = static_cast<JunkFilterTool*>(b);
  return x->showJunk != y->showJunk || x->characters != y->characters ||
         x->TitledTool::MGetUnequalPFI()(a, b) != 0;
}

}  // namespace

UnequalFunction JunkFilterTool::MGetUnequalPFI() { return UnequalJunkFilters; }

JunkFilterTool::JunkFilterTool(const char* title, int showJunk, int form)
    : TitledTool(title),
      showJunk(int16_t(showJunk != 0 ? 1 : 0)),
      characters(int16_t(form == kFormCp437 || form == kFormUtf8 ? form : kFormOfTheFile)) {}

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
    // The glyph mark goes byte by byte, so that it stays the CP437 byte it is here.
    for (int c = 0; c < 256; ++c) plain[c] = c != '\t' && c != '\n' && c != uint8_t(kGlyphMark);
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
    } else if (c == uint8_t(kGlyphMark)) {
      w->stream.put(char(c));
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

namespace {

// The UTF-8 form of a line: its bytes gathered run by run; each complete stretch between
// control bytes goes to the screen as its characters (text/screen_cells.h), the last
// character of a run waiting for the next run in case combining marks follow it there.
struct Utf8Writer {
  DFStream& stream;
  bool showJunk;
  bool finishedLine = false;
  std::string pending;  // bytes not written yet

  // Writes the pending text up to `end` bytes.
  void WriteText(std::size_t end) {
    std::size_t at = 0;
    while (at < end && !stream.Overflowed()) {
      const uint8_t c = uint8_t(pending[at]);
      if (c == '\t') {
        stream.put(showJunk ? '\t' : ' ');
        stream.PadToTabStop(8);
        ++at;
      } else if (c == '\n') {
        stream.put('\n');
        finishedLine = true;
        ++at;
      } else if (c < 0x20 || c == 0x7F) {
        // Control characters as in the CP437 form: their glyph, or nothing with the filter.
        if (showJunk) stream.put(char(c));
        ++at;
      } else {
        std::size_t next = at + 1;
        while (next < end && uint8_t(pending[next]) >= 0x20 && uint8_t(pending[next]) != 0x7F) ++next;
        const std::string cells = ScreenCells(std::string_view(pending).substr(at, next - at));
        stream.write(cells.data(), std::streamsize(cells.size()));
        at = next;
      }
    }
    pending.erase(0, std::min(end, pending.size()));
  }
};

// Whether the bytes from `at` to the end are the beginning of a character cut off there.
bool CutOffAt(std::string_view text, std::size_t at) {
  const uint8_t lead = uint8_t(text[at]);
  const std::size_t needed = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (needed == 0 || lead > 0xF4 || at + needed <= text.size()) return false;
  for (std::size_t k = at + 1; k < text.size(); ++k)
    if ((uint8_t(text[k]) & 0xC0) != 0x80) return false;
  return true;
}

// Where the last character of the text begins, with the combining marks after it: the part
// to keep until the next run shows whether more marks (or the rest of a cut character) follow.
std::size_t LastClusterStart(std::string_view text) {
  std::size_t start = 0, length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    const char32_t c = console::DecodeUtf8(text, at, length);
    if (c == console::kInvalidCharacter && CutOffAt(text, at)) return start;
    if (c == console::kInvalidCharacter || console::CharacterWidth(c) != 0) start = at;
  }
  return start;
}

bool WriteUtf8Run(void* context, const uint8_t* bytes, std::size_t count, std::size_t* taken) {
  auto* w = static_cast<Utf8Writer*>(context);
  w->pending.append(reinterpret_cast<const char*>(bytes), count);
  *taken = count;
  w->WriteText(LastClusterStart(w->pending));
  return !w->stream.Overflowed();  // true: the next run, while the box has room
}

MemoTag formTag;

// The bytes at [at, at + count) of the file, as many as there are.
std::string BytesAt(OpenFile* file, int64_t at, int64_t count) {
  if (at < 0) {
    count += at;
    at = 0;
  }
  std::string bytes;
  if (count <= 0) return bytes;
  ByteReader reader;
  reader.Init(file, at, at + count);
  bytes.resize(std::size_t(count));
  bytes.resize(reader.Take(reinterpret_cast<uint8_t*>(bytes.data()), std::size_t(count)));
  return bytes;
}

// The length of the UTF-8 character whose first byte is c (0 for a byte that begins none).
int SequenceLength(uint8_t c) { return c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0; }

// Where the UTF-8 character that holds the byte at `at` ends, when it began before `at`
// (at most three bytes before, every byte between a continuation byte); -1 otherwise.
int64_t EndOfCharacterAcross(OpenFile* file, int64_t at) {
  const std::string bytes = BytesAt(file, at - 3, 7);  // three before, the byte, three after
  const int64_t first = std::max<int64_t>(0, at - 3);
  const std::size_t here = std::size_t(at - first);
  auto continuation = [&](std::size_t i) { return i < bytes.size() && (uint8_t(bytes[i]) & 0xC0) == 0x80; };
  if (!continuation(here)) return -1;
  for (std::size_t k = 1; k <= 3 && k <= here; ++k) {
    const int length = SequenceLength(uint8_t(bytes[here - k]));
    if (length == 0 && continuation(here - k)) continue;
    if (length <= int(k)) return -1;
    for (std::size_t i = here - k + 1; i < here - k + std::size_t(length); ++i)
      if (!continuation(i)) return -1;
    return at - int64_t(k) + length;
  }
  return -1;
}

// A piece of a long line (a row that does not begin or end a line) may begin inside a
// character that the piece before it ends with, or end inside one that the next piece
// begins with: the character is shown whole, in the piece that holds its first byte.
void WholeCharacters(OpenFile* file, int64_t* from, int64_t* to) {
  if (*from > 0 && BytesAt(file, *from - 1, 1) != "\n") {
    const int64_t end = EndOfCharacterAcross(file, *from);
    if (end > *from) *from = std::min(end, *to);
  }
  if (*to < file->size && BytesAt(file, *to - 1, 1) != "\n") {
    const int64_t end = EndOfCharacterAcross(file, *to);
    if (end > *to) *to = end;
  }
}

constexpr std::size_t kSniffed = 4096;

}  // namespace

bool StartsAsUtf8(OpenFile* file) {
  Ref<MemoEntry1> entry(MemoFindU(&formTag, Obligate(static_cast<Item*>(file))));
  if (!entry->HasResult()) {
    ByteReader reader;
    reader.Init(file, 0, std::min<int64_t>(file->size, int64_t(kSniffed)));
    uint8_t sample[kSniffed];
    const std::size_t n = reader.Take(sample, sizeof sample);
    const std::string_view text(reinterpret_cast<const char*>(sample), n);
    // Text in CP437 (or another 8-bit set) is nearly all bytes that are no UTF-8; UTF-8 text
    // with a damaged byte here and there still has far more characters than damage.
    int characters = 0, invalid = 0;
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); at += length) {
      const char32_t c = console::DecodeUtf8(text, at, length);
      if (c == console::kInvalidCharacter) {
        // A character cut off by the end of the sample is no fault of the file.
        if (!(n == kSniffed && CutOffAt(text, at))) ++invalid;
      } else if (c >= 0x80) {
        ++characters;
      }
    }
    MSetResultV(entry.get(), MakeLongItem(characters > invalid ? 1 : 0));
  }
  Ref<LongItem> known(static_cast<LongItem*>(MGetResultU(entry.get(), 0)));
  return known->value != 0;
}

int JunkFilterTool::FormFor(OpenFile* file) const {
  if (characters != kFormOfTheFile) return characters;
  return file != nullptr && StartsAsUtf8(file) ? kFormUtf8 : kFormCp437;
}

void JunkFilterTool::MOutItemToV(Item* item, DFStream& stream) {
  if (!IsLineRow(item)) {
    TitledTool::MOutItemToV(item, stream);
    return;
  }
  auto* row = static_cast<LineRow*>(item);
  if (FormFor(row->file.get()) == kFormUtf8) {
    int64_t from = row->span->start, to = row->span->end;
    WholeCharacters(row->file.get(), &from, &to);
    ByteReader reader;
    reader.Init(row->file.get(), from, to);
    Utf8Writer writer{stream, showJunk != 0};
    reader.ForwardRuns(WriteUtf8Run, &writer, kReading);
    writer.WriteText(writer.pending.size());
    if (!writer.finishedLine) stream << " \n";
    return;
  }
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
  return new JunkFilterTool(title, showJunk == 0 ? 1 : 0, characters);
}

Tool* JunkFilterTool::MActUTool(Pane* list, Item* current) {
  // Stated like every command, so the browser's menu lists them and the key is consumed.
  if (MatchKey(list, keys::kAltJ, "toggle Junk filter") != 0) return MToggledUTool(keys::kAltJ);
  return nullptr;
}

Ref<JunkFilterTool> JunkFilterTool::OtherCharacterForm(Item* current) const {
  OpenFile* file = IsLineRow(current) ? static_cast<LineRow*>(current)->file.get() : nullptr;
  return Ref<JunkFilterTool>(new JunkFilterTool(title, showJunk, FormFor(file) == kFormUtf8 ? kFormCp437 : kFormUtf8));
}
