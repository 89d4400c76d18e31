#include "viewer/side_by_side.h"

#include <cstdio>

#include "interaction/long_work.h"
#include "platform/console/console.h"
#include "platform/console/cp437.h"
#include "platform/console/glyphs.h"
#include "platform/dos/dos.h"
#include "viewer/line_stream.h"

namespace {

// What the screen shows of a character: its width as the browser's UTF-8 form measures it
// (-1 where that form would escape it).
int ShownWidth(char32_t c) {
  const int width = console::CharacterWidth(c);
  const console::Console* screen = console::Installed();
  return width >= 0 && (screen == nullptr || screen->Shows(c)) ? width : -1;
}

// Builds a half cell by cell at the end of a text, remembering where a cut would fall.
struct HalfBuilder {
  HalfBuilder(std::string& out, int w) : text(out), width(w), cutBytes(out.size()) {}
  std::string& text;
  int width;
  int cells = 0;
  std::size_t cutBytes;  // the text's length while the half took at most width - 1 cells
  int cutCells = 0;
  bool full = false;     // something did not fit

  // Appends a unit of `w` cells; false once the half is full.
  bool Add(std::string_view unit, int w) {
    if (cells + w > width) {
      full = true;
      return false;
    }
    text.append(unit);
    cells += w;
    if (cells <= width - 1) {
      cutBytes = text.size();
      cutCells = cells;
    }
    return true;
  }
  // Printable ASCII, one cell a byte, known to fit.
  void AddAscii(std::string_view run) {
    if (run.empty()) return;
    text.append(run);
    cells += int(run.size());
    const int over = cells - (width - 1);
    cutBytes = over <= 0 ? text.size() : text.size() - std::size_t(over);
    cutCells = over <= 0 ? cells : width - 1;
  }
  void AddEscaped(std::string_view bytes) {
    for (unsigned char b : bytes) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      if (!Add(hex, 4)) return;
    }
  }
  // A code point that stands for a byte of the copy (a control character's glyph, a CP437
  // character).
  void AddGlyphOf(uint8_t byte) {
    const char32_t c = console::Cp437ToUnicode(byte);
    const int w = c >= 0x20 && c != 0x7F ? ShownWidth(c) : -1;
    if (w < 0) {
      AddEscaped(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      return;
    }
    std::string utf8;  // short: no allocation
    console::AppendUtf8(utf8, c);
    Add(utf8, w);
  }
  int Finish() {
    if (full) {
      // Cut one cell short of the half, then the cut mark.
      text.resize(cutBytes);
      text.append(std::size_t(width - 1 - cutCells), ' ');
      text.append("\xC2\xBB");  // »
      cells = width;
    }
    return cells;
  }
};

// Whether the line's first `count` bytes are all printable ASCII.
bool PlainAscii(const char* bytes, std::size_t count) {
  // Without an early way out, so the compiler can look at many bytes at once.
  unsigned outside = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t b = uint8_t(bytes[i]);
    outside |= unsigned(b < 0x20) | unsigned(b >= 0x7F);
  }
  return outside == 0;
}

}  // namespace

int AppendHalf(std::string& out, std::string_view line, bool utf8, int width) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Most lines: printable ASCII that fits.
  if (line.size() <= std::size_t(width) && PlainAscii(line.data(), line.size())) {
    out.append(line);
    return int(line.size());
  }
  HalfBuilder half(out, width);
  bool joinable = false;  // a combining mark here joins the character before it
  for (std::size_t at = 0; at < line.size() && !half.full;) {
    const uint8_t b = uint8_t(line[at]);
    if (b >= 0x20 && b < 0x7F) {
      // Printable ASCII: as it is, as far as it goes.
      // (Looked at no further than one byte past the half.)
      const std::size_t room = std::size_t(width - half.cells);
      const std::size_t limit = std::min(line.size(), at + room + 1);
      std::size_t end = at + 1;
      while (end < limit && uint8_t(line[end]) >= 0x20 && uint8_t(line[end]) < 0x7F) ++end;
      half.AddAscii(line.substr(at, std::min(end - at, room)));
      if (end - at > room) {
        half.full = true;
        break;
      }
      at = end;
      joinable = true;
    } else if (b == '\t') {
      joinable = false;
      const int stop = (half.cells / 8 + 1) * 8;
      while (half.cells < stop && half.Add(" ", 1)) {
      }
      ++at;
    } else if (b < 0x20 || b == 0x7F || !utf8) {
      half.AddGlyphOf(b);
      ++at;
      joinable = false;
    } else {
      std::size_t length = 0;
      const char32_t c = console::DecodeUtf8(line, at, length);
      const int w = c == console::kInvalidCharacter ? -1 : ShownWidth(c);
      if (w == 0 && joinable) {
        half.Add(line.substr(at, length), 0);
        at += length;
        continue;
      }
      joinable = w > 0;
      if (w <= 0) {
        // No UTF-8, a character the screen cannot show, or a mark with nothing before it.
        half.AddEscaped(line.substr(at, length));
        at += length;
        continue;
      }
      // The character with the combining marks that follow it: one unit.
      std::size_t end = at + length;
      for (std::size_t markLength = 0; end < line.size(); end += markLength) {
        const char32_t mark = console::DecodeUtf8(line, end, markLength);
        if (mark == console::kInvalidCharacter || ShownWidth(mark) != 0) break;
      }
      half.Add(line.substr(at, end - at), w);
      at = end;
    }
  }
  return half.Finish();
}

std::string HalfText(std::string_view line, bool utf8, int width, int* cells) {
  std::string text;
  *cells = AppendHalf(text, line, utf8, width);
  return text;
}

void AppendRow(std::string& out, std::string_view left, std::string_view right, bool leftUtf8, bool rightUtf8,
               char marker, int half) {
  const std::size_t start = out.size();
  const int cells = AppendHalf(out, left, leftUtf8, half);
  out.append(std::size_t(half - cells), ' ');
  out += ' ';
  out += marker;
  out += ' ';
  AppendHalf(out, right, rightUtf8, half);
  std::size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
}

std::string SideBySideRow(std::string_view left, std::string_view right, bool leftUtf8, bool rightUtf8, char marker,
                          int half) {
  std::string row;
  AppendRow(row, left, right, leftUtf8, rightUtf8, marker, half);
  return row;
}

namespace {

constexpr const char* kLayingOut = "Laying the copies side by side.";
constexpr std::size_t kFlushAt = std::size_t(1) << 20;

// The output file, written a megabyte at a time.
struct RowSink {
  int handle = -1;
  std::string buffer;
  int64_t written = 0;  // bytes handed to the file
  int error = 0;

  int64_t Offset() const { return written + int64_t(buffer.size()); }
  bool Flush() {
    if (error == 0 && !buffer.empty()) {
      const int64_t n = dos::Write(handle, buffer.data(), buffer.size());
      if (n != int64_t(buffer.size())) {
        error = n < 0 ? dos::LastError() : 28;  // a short write: the disk is full
        if (error == 0) error = 28;
      }
      written += int64_t(buffer.size());
      buffer.clear();
    }
    return error == 0;
  }
  // Appends the row and its line feed.
  bool Put(std::string_view left, std::string_view right, const SideBySideCopies& copies, char marker) {
    AppendRow(buffer, left, right, copies.leftUtf8, copies.rightUtf8, marker, copies.half);
    buffer += '\n';
    return buffer.size() < kFlushAt || Flush();
  }
};

}  // namespace

LayOutcome LayOutSideBySide(const SideBySideCopies& copies, const std::vector<DiffHunk>& hunks, const char* out,
                            std::vector<int64_t>* changes, int* error, std::string* failedPath) {
  changes->clear();
  *error = 0;
  const int leftHandle = dos::Open(copies.left);
  if (leftHandle < 0) {
    *error = dos::LastError();
    *failedPath = copies.left;
    return LayOutcome::kFailed;
  }
  const int rightHandle = dos::Open(copies.right);
  if (rightHandle < 0) {
    *error = dos::LastError();
    *failedPath = copies.right;
    dos::Close(leftHandle);
    return LayOutcome::kFailed;
  }
  RowSink sink;
  sink.buffer.reserve(kFlushAt + (std::size_t(1) << 16));
  sink.handle = dos::Create(out);
  if (sink.handle < 0) {
    *error = dos::LastError();
    *failedPath = out;
    dos::Close(leftHandle);
    dos::Close(rightHandle);
    return LayOutcome::kFailed;
  }
  const int64_t total = dos::Seek(leftHandle, 0, dos::kSeekEnd) + dos::Seek(rightHandle, 0, dos::kSeekEnd);
  dos::Seek(leftHandle, 0, dos::kSeekSet);
  dos::Seek(rightHandle, 0, dos::kSeekSet);
  LineStream left(leftHandle), right(rightHandle);
  int64_t leftLine = 0, rightLine = 0;  // lines taken from each copy
  int64_t reported = 0;
  bool abandoned = false;
  std::string_view a, b;
  auto row = [&](std::string_view l, std::string_view r, char marker) {
    return sink.Put(l, r, copies, marker);
  };
  // Now and then: how far it got, and whether to go on.
  auto goOn = [&]() {
    const int64_t done = left.Consumed() + right.Consumed();
    if (done - reported >= (int64_t(1) << 20)) {
      reported = done;
      if (!ReportProgress(kLayingOut, done, total)) abandoned = true;
    }
    return !abandoned && sink.error == 0;
  };
  // The lines both copies share, up to the left copy's line `until` (exclusive).
  auto same = [&](int64_t until) {
    while (leftLine + 1 < until && goOn()) {
      const bool hasA = left.Next(a), hasB = right.Next(b);
      if (!hasA && !hasB) break;
      // The copies shorter than diff said (they changed since): what is left shows alone.
      row(hasA ? a : std::string_view(), hasB ? b : std::string_view(),
          hasA && hasB ? kSameMarker : hasA ? kLeftOnlyMarker : kRightOnlyMarker);
      leftLine += hasA ? 1 : 0;
      rightLine += hasB ? 1 : 0;
      if (!hasA) break;
    }
  };
  for (const DiffHunk& hunk : hunks) {
    same(hunk.leftStart);
    if (!goOn()) break;
    changes->push_back(sink.Offset());
    const int64_t paired = std::min(hunk.leftCount, hunk.rightCount);
    for (int64_t k = 0; k < std::max(hunk.leftCount, hunk.rightCount) && goOn(); ++k) {
      const bool hasA = k < hunk.leftCount && left.Next(a);
      const bool hasB = k < hunk.rightCount && right.Next(b);
      if (!hasA && !hasB) break;
      row(hasA ? a : std::string_view(), hasB ? b : std::string_view(),
          k < paired && hasA && hasB ? kChangedMarker : hasA ? kLeftOnlyMarker : kRightOnlyMarker);
      leftLine += hasA ? 1 : 0;
      rightLine += hasB ? 1 : 0;
    }
  }
  // What follows the last change.
  while (goOn()) {
    const bool hasA = left.Next(a), hasB = right.Next(b);
    if (!hasA && !hasB) break;
    row(hasA ? a : std::string_view(), hasB ? b : std::string_view(),
        hasA && hasB ? kSameMarker : hasA ? kLeftOnlyMarker : kRightOnlyMarker);
  }
  sink.Flush();
  const int closed = dos::Close(sink.handle);
  dos::Close(leftHandle);
  dos::Close(rightHandle);
  if (abandoned) return LayOutcome::kAbandoned;
  if (left.Error() != 0 || right.Error() != 0) {
    *error = left.Error() != 0 ? left.Error() : right.Error();
    *failedPath = left.Error() != 0 ? copies.left : copies.right;
    return LayOutcome::kFailed;
  }
  if (sink.error != 0 || closed != 0) {
    *error = sink.error != 0 ? sink.error : dos::LastError();
    *failedPath = out;
    return LayOutcome::kFailed;
  }
  return LayOutcome::kDone;
}
