// TextSearch: finding a text (or a regular expression) in an open file, a large block at a
// time.
//
// The browser's search must go at the speed of reading, so it never walks the line memo: it
// reads the file straight into a buffer of a megabyte and looks for the text there with
// memmem. Blocks overlap by the text's length less one byte, so a match across two blocks
// is found; the last block ends at the file's end, so a match on the last byte is found.
// Ignoring case folds the ASCII letters A-Z only (the bytes of a line may be CP437 or
// UTF-8, whose other letters have no one case rule for both).
//
// A regular expression (POSIX extended, through the C library) matches within one line:
// blocks are cut after their last line feed, so no line is split between two blocks unless
// it is longer than the largest block (16 MB); such a line is searched in pieces.
//
// The search is long work (interaction/long_work.h): it reports how far it got, and an abandoned
// session stops it where it is.
//
//   TextSearch s;
//   std::string error;
//   if (!s.Prepare("needle", {}, &error)) Complain(error);
//   TextSearch::Match m;
//   if (s.Forward(file, 0, file->size, &m) == TextSearch::kFound) Show(m.start);
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OpenFile;

struct SearchOptions {
  bool ignoreCase = false;
  bool regularExpression = false;
};

class TextSearch {
 public:
  TextSearch();
  ~TextSearch();
  TextSearch(const TextSearch&) = delete;
  TextSearch& operator=(const TextSearch&) = delete;

  // Sets what to look for. False, with a message in *error, for an empty text or a regular
  // expression that does not compile.
  bool Prepare(const std::string& text, SearchOptions options, std::string* error);

  struct Match {
    int64_t start = -1;
    int64_t length = 0;
  };
  enum Outcome {
    kFound,
    kNotFound,
    kStopped,  // the long work was abandoned
    kFailed,   // reading failed (reported)
  };
  // The first match that starts at or after `from` and before `to` (bytes after `to` may
  // belong to the match).
  Outcome Forward(OpenFile* file, int64_t from, int64_t to, Match* match);
  // The last match that starts at or after `from` and before `before`.
  Outcome Backward(OpenFile* file, int64_t from, int64_t before, Match* match);

  // The size of the blocks read (1 MB); tests make it small to put matches on boundaries.
  static std::size_t SetBlockSize(std::size_t bytes);

 private:
  struct Regex;
  // Reads [at, at + count) of the file into buffer_: the number read, -1 after a failure.
  int64_t ReadBlock(OpenFile* file, int64_t at, std::size_t count);
  Outcome PlainForward(OpenFile* file, int64_t from, int64_t to, Match* match);
  Outcome PlainBackward(OpenFile* file, int64_t from, int64_t before, Match* match);
  Outcome RegexForward(OpenFile* file, int64_t from, int64_t to, Match* match);
  Outcome RegexBackward(OpenFile* file, int64_t from, int64_t before, Match* match);
  // The offset just past the line feed that ends the line holding `at` (the file's size
  // when none follows, or `at` + the largest block when the line goes on past that).
  int64_t LineEndAfter(OpenFile* file, int64_t at);
  // True when `at` is the start of a line (the file's start, or just after a line feed).
  bool AtLineStart(OpenFile* file, int64_t at);

  std::string text_;  // folded when ignoring case
  SearchOptions options_;
  std::unique_ptr<Regex> regex_;
  std::vector<uint8_t> buffer_;
};

// The offset of the start of line `number` (1 is the first line), counting line feeds a large
// block at a time (long work). The file's size when the file has fewer lines (a file that
// ends in a line feed has an empty last position there); -1 when reading failed or the work
// was abandoned.
int64_t OffsetOfLine(OpenFile* file, int64_t number);
