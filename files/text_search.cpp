// The block search: memmem over large blocks read straight from the file, or the C
// library's regexec over whole lines of those blocks.
#include "files/text_search.h"

#include <regex.h>

#include <algorithm>
#include <cstring>

#include "files/error_report.h"
#include "files/open_file.h"
#include "interaction/long_work.h"
#include "platform/dos/dos.h"

namespace {

std::size_t blockSize = std::size_t(1) << 20;
constexpr std::size_t kLargestBlockFactor = 16;  // a regex line may grow the block this far
constexpr const char* kSearching = "Searching.";
constexpr const char* kCounting = "Counting lines.";

uint8_t FoldAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + ('a' - 'A')) : c; }

void FoldBytes(uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = FoldAscii(bytes[i]);
}

// Reads [at, at + count) into buffer, going on after short reads: the number read (fewer
// only at the end of the file), -1 after a reported failure.
int64_t ReadFully(OpenFile* file, uint8_t* buffer, std::size_t count, int64_t at) {
  std::size_t got = 0;
  while (got < count) {
    const int64_t n = dos::ReadAt(file->handle, buffer + got, count - got, at + int64_t(got));
    if (n < 0) {
      MReportErrorI("read()", dos::LastError());
      return -1;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  return int64_t(got);
}

}  // namespace

struct TextSearch::Regex {
  regex_t compiled{};
  ~Regex() { regfree(&compiled); }
};

TextSearch::TextSearch() = default;
TextSearch::~TextSearch() = default;

std::size_t TextSearch::SetBlockSize(std::size_t bytes) {
  const std::size_t old = blockSize;
  blockSize = std::max<std::size_t>(bytes, 1);
  return old;
}

bool TextSearch::Prepare(const std::string& text, SearchOptions options, std::string* error) {
  regex_.reset();
  text_ = text;
  options_ = options;
  if (text.empty()) {
    *error = "There is no text to search for.";
    return false;
  }
  if (options.regularExpression) {
    auto regex = std::make_unique<Regex>();
    const int flags = REG_EXTENDED | REG_NEWLINE | (options.ignoreCase ? REG_ICASE : 0);
    const int code = regcomp(&regex->compiled, text.c_str(), flags);
    if (code != 0) {
      char message[256];
      regerror(code, &regex->compiled, message, sizeof message);
      *error = std::string("The regular expression is not valid: ") + message + ".";
      regfree(&regex->compiled);
      regex->compiled = regex_t{};
      text_.clear();  // nothing to look for, rather than the expression's bytes as a text
      return false;
    }
    regex_ = std::move(regex);
  } else if (options.ignoreCase) {
    FoldBytes(reinterpret_cast<uint8_t*>(text_.data()), text_.size());
  }
  return true;
}

int64_t TextSearch::ReadBlock(OpenFile* file, int64_t at, std::size_t count) {
  // One byte more, zero after the data: regexec is given the data's bounds (REG_STARTEND),
  // but the string it gets is still a C string to anything that measures it.
  if (buffer_.size() < count + 1) buffer_.resize(count + 1);
  const int64_t n = ReadFully(file, buffer_.data(), count, at);
  buffer_[n < 0 ? 0 : std::size_t(n)] = 0;
  return n;
}

TextSearch::Outcome TextSearch::Forward(OpenFile* file, int64_t from, int64_t to, Match* match) {
  if (file == nullptr || text_.empty()) return kNotFound;
  from = std::max<int64_t>(from, 0);
  to = std::min(to, file->size);
  if (from >= to) return kNotFound;
  return regex_ ? RegexForward(file, from, to, match) : PlainForward(file, from, to, match);
}

TextSearch::Outcome TextSearch::Backward(OpenFile* file, int64_t from, int64_t before, Match* match) {
  if (file == nullptr || text_.empty()) return kNotFound;
  from = std::max<int64_t>(from, 0);
  before = std::min(before, file->size);
  if (from >= before) return kNotFound;
  return regex_ ? RegexBackward(file, from, before, match) : PlainBackward(file, from, before, match);
}

TextSearch::Outcome TextSearch::PlainForward(OpenFile* file, int64_t from, int64_t to, Match* match) {
  const int64_t length = int64_t(text_.size());
  const int64_t block = std::max<int64_t>(int64_t(blockSize), length);
  const int64_t total = to - from;
  for (int64_t at = from; at < to;) {
    // Enough bytes for every match that starts in [at, at + block) and before `to`.
    const int64_t want = std::min({block + length - 1, to - at + length - 1, file->size - at});
    const int64_t n = ReadBlock(file, at, std::size_t(want));
    if (n < 0) return kFailed;
    if (n < length) return kNotFound;
    uint8_t* bytes = buffer_.data();
    if (options_.ignoreCase) FoldBytes(bytes, std::size_t(n));
    const void* hit = memmem(bytes, std::size_t(n), text_.data(), text_.size());
    if (hit != nullptr) {
      const int64_t start = at + (static_cast<const uint8_t*>(hit) - bytes);
      if (start >= to) return kNotFound;
      *match = {start, length};
      return kFound;
    }
    if (n < want) return kNotFound;  // the file ended early
    // The next block begins with the last length - 1 bytes of this one: a match across the
    // boundary is whole in it.
    at += n - (length - 1);
    if (!ReportProgress(kSearching, at - from, total)) return kStopped;
  }
  return kNotFound;
}

TextSearch::Outcome TextSearch::PlainBackward(OpenFile* file, int64_t from, int64_t before, Match* match) {
  const int64_t length = int64_t(text_.size());
  const int64_t block = std::max<int64_t>(int64_t(blockSize), length);
  const int64_t total = before - from;
  for (int64_t end = before; end > from;) {
    // Starts in [begin, end); a match starting just below `end` reaches length - 1 bytes on.
    const int64_t begin = std::max(from, end - block);
    const int64_t want = std::min(end + length - 1, file->size) - begin;
    const int64_t n = ReadBlock(file, begin, std::size_t(want));
    if (n < 0) return kFailed;
    uint8_t* bytes = buffer_.data();
    if (options_.ignoreCase) FoldBytes(bytes, std::size_t(n));
    const int64_t limit = end - begin;  // starts below this
    int64_t last = -1;
    for (int64_t p = 0; p + length <= n && p < limit;) {
      const void* hit = memmem(bytes + p, std::size_t(n - p), text_.data(), text_.size());
      if (hit == nullptr) break;
      const int64_t at = static_cast<const uint8_t*>(hit) - bytes;
      if (at >= limit) break;
      last = at;
      p = at + 1;
    }
    if (last >= 0) {
      *match = {begin + last, length};
      return kFound;
    }
    end = begin;
    if (!ReportProgress(kSearching, before - end, total)) return kStopped;
  }
  return kNotFound;
}

bool TextSearch::AtLineStart(OpenFile* file, int64_t at) {
  if (at <= 0) return true;
  uint8_t c = 0;
  return ReadFully(file, &c, 1, at - 1) == 1 && c == '\n';
}

int64_t TextSearch::LineEndAfter(OpenFile* file, int64_t at) {
  const int64_t largest = int64_t(blockSize * kLargestBlockFactor);
  const int64_t limit = std::min(file->size, at + largest);
  while (at < limit) {
    const int64_t want = std::min<int64_t>(int64_t(blockSize), limit - at);
    const int64_t n = ReadBlock(file, at, std::size_t(want));
    if (n <= 0) return at;
    const void* lf = std::memchr(buffer_.data(), '\n', std::size_t(n));
    if (lf != nullptr) return at + (static_cast<const uint8_t*>(lf) - buffer_.data()) + 1;
    at += n;
  }
  return limit;
}

TextSearch::Outcome TextSearch::RegexForward(OpenFile* file, int64_t from, int64_t to, Match* match) {
  const int64_t total = to - from;
  int64_t block = int64_t(blockSize);
  const int64_t largest = int64_t(blockSize * kLargestBlockFactor);
  bool lineStart = AtLineStart(file, from);
  for (int64_t at = from; at < to;) {
    const int64_t want = std::min(block, file->size - at);
    const int64_t n = ReadBlock(file, at, std::size_t(want));
    if (n < 0) return kFailed;
    if (n == 0) return kNotFound;
    const bool endOfFile = at + n >= file->size;
    const uint8_t* bytes = buffer_.data();
    int64_t usable = n;
    bool endsLine = true;
    if (!endOfFile) {
      const void* lf = memrchr(bytes, '\n', std::size_t(n));
      if (lf == nullptr && block < largest) {
        block = std::min(block * 2, largest);  // a long line: read it whole
        continue;
      }
      if (lf != nullptr) {
        usable = (static_cast<const uint8_t*>(lf) - bytes) + 1;
      } else {
        endsLine = false;  // longer than the largest block: searched in pieces
      }
    }
    regmatch_t found[1];
    found[0].rm_so = 0;
    found[0].rm_eo = regoff_t(usable);
    const int flags = REG_STARTEND | (lineStart ? 0 : REG_NOTBOL) | (endsLine ? 0 : REG_NOTEOL);
    if (regexec(&regex_->compiled, reinterpret_cast<const char*>(bytes), 1, found, flags) == 0) {
      const int64_t start = at + found[0].rm_so;
      if (start >= to) return kNotFound;
      *match = {start, int64_t(found[0].rm_eo - found[0].rm_so)};
      return kFound;
    }
    lineStart = endsLine;
    at += usable;
    block = int64_t(blockSize);
    if (!ReportProgress(kSearching, at - from, total)) return kStopped;
  }
  return kNotFound;
}

TextSearch::Outcome TextSearch::RegexBackward(OpenFile* file, int64_t from, int64_t before, Match* match) {
  const int64_t total = before - from;
  const int64_t largest = int64_t(blockSize * kLargestBlockFactor);
  int64_t block = int64_t(blockSize);
  // The line holding the last possible start is searched whole (a match may run past it).
  int64_t end = LineEndAfter(file, before - 1);
  while (end > from) {
    const int64_t begin = std::max<int64_t>(0, end - block);
    const int64_t n = ReadBlock(file, begin, std::size_t(end - begin));
    if (n < 0) return kFailed;
    const uint8_t* bytes = buffer_.data();
    // Whole lines only: from just past the first line feed, unless the block starts a line.
    int64_t first = 0;
    bool lineStart = true;
    if (begin > 0) {
      // The block's last byte may be the line feed that ends it: not a line start inside.
      const void* lf = n > 1 ? std::memchr(bytes, '\n', std::size_t(n - 1)) : nullptr;
      if (lf == nullptr && block < largest) {
        block = std::min(block * 2, largest);
        continue;
      }
      if (lf != nullptr) {
        first = (static_cast<const uint8_t*>(lf) - bytes) + 1;
      } else {
        lineStart = AtLineStart(file, begin);
      }
    }
    // The last match in [first, n) that starts before `before` and at or after `from`.
    int64_t last = -1, lastLength = 0;
    for (int64_t p = first; p <= n;) {
      regmatch_t found[1];
      found[0].rm_so = regoff_t(p);
      found[0].rm_eo = regoff_t(n);
      // glibc looks at the byte before rm_so for "^"; only the buffer's start needs telling.
      const int flags = REG_STARTEND | (p == 0 && !lineStart ? REG_NOTBOL : 0);
      if (regexec(&regex_->compiled, reinterpret_cast<const char*>(bytes), 1, found, flags) != 0) break;
      const int64_t start = begin + found[0].rm_so;
      if (start >= before) break;
      if (start >= from) {
        last = found[0].rm_so;
        lastLength = found[0].rm_eo - found[0].rm_so;
      }
      p = found[0].rm_so + 1;
    }
    if (last >= 0) {
      *match = {begin + last, lastLength};
      return kFound;
    }
    end = begin + first;
    if (first == 0) end = begin;
    block = int64_t(blockSize);
    if (!ReportProgress(kSearching, before - std::max(end, from), total)) return kStopped;
  }
  return kNotFound;
}

int64_t OffsetOfLine(OpenFile* file, int64_t number) {
  if (file == nullptr) return -1;
  if (number <= 1) return 0;
  std::vector<uint8_t> buffer(blockSize);
  int64_t feeds = 0;  // line feeds passed; line k starts after k - 1 of them
  for (int64_t at = 0; at < file->size;) {
    const int64_t n = ReadFully(file, buffer.data(), std::min<int64_t>(int64_t(blockSize), file->size - at), at);
    if (n < 0) return -1;
    if (n == 0) break;
    const uint8_t* p = buffer.data();
    const uint8_t* end = p + n;
    while (p < end) {
      const void* lf = std::memchr(p, '\n', std::size_t(end - p));
      if (lf == nullptr) break;
      p = static_cast<const uint8_t*>(lf) + 1;
      if (++feeds == number - 1) return at + (p - buffer.data());
    }
    at += n;
    if (!ReportProgress(kCounting, at, file->size)) return -1;
  }
  return file->size;
}
