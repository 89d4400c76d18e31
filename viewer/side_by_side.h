// Side by side: two copies of a text laid out in two halves of one row, as `diff -y` does.
//
// Each row shows a line of the left copy in the left half and a line of the right copy in
// the right half, with a marker column between them that tells what the row is without
// colour: a blank for lines the copies share, "|" for a changed line, "<" for a line only
// the left copy has, ">" for one only the right copy has. Where diff's hunks (diff_hunks.h)
// say the copies differ, the changed lines pair up first and the rest of the longer side
// follow alone.
//
// The rows are written as a UTF-8 text file that the file browser shows in its UTF-8 form,
// so its search, go-to and every key work on them as on any file. A half holds the line as
// the screen shows it: tabs as blanks to the next multiple of 8 of that half, control
// characters as their CP437 glyph, a copy in CP437 as the characters its bytes stand for,
// bytes that are no UTF-8 as "\xNN". A line wider than its half is cut to one cell less and
// ends in the cut mark "»". The rows are padded by the characters' widths, so the right
// halves start in one column whatever the left lines hold.
//
//   std::vector<int64_t> changes;
//   int error = 0;
//   LayOutSideBySide({"C:\\OLD.TXT", "C:\\NEW.TXT", false, false, 76}, hunks, "C:\\TEVTMP.$$$\\TMP3.$$$",
//                    &changes, &error);
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/diff_hunks.h"

struct SideBySideCopies {
  const char* left;   // DOS paths of the two copies
  const char* right;
  bool leftUtf8;      // their character forms: UTF-8, else CP437
  bool rightUtf8;
  int half;           // cells per half, 2 or more
};

// The markers of the column between the halves.
inline constexpr char kSameMarker = ' ';
inline constexpr char kChangedMarker = '|';
inline constexpr char kLeftOnlyMarker = '<';
inline constexpr char kRightOnlyMarker = '>';

// A line (without its line feed) as it shows in a half of `width` cells, in UTF-8; in
// *cells the cells it takes (at most width). A carriage return that ends the line is not
// shown.
std::string HalfText(std::string_view line, bool utf8, int width, int* cells);

// The same appended to `out`; the cells it takes.
int AppendHalf(std::string& out, std::string_view line, bool utf8, int width);

// The row of two halves and the marker between them, trailing blanks cut; AppendRow appends
// it to `out`.
void AppendRow(std::string& out, std::string_view left, std::string_view right, bool leftUtf8, bool rightUtf8,
               char marker, int half);
std::string SideBySideRow(std::string_view left, std::string_view right, bool leftUtf8, bool rightUtf8, char marker,
                          int half);

enum class LayOutcome { kDone, kFailed, kAbandoned };

// Writes the rows of the copies under the hunks into the file `out` (created or emptied);
// in *changes the byte offset in it of the first row of each hunk. kFailed when a copy
// could not be read or the file not written (*error the DOS error number, *failedPath the
// path that failed), kAbandoned when the long-work session was abandoned; the file is then
// incomplete. Long work: it reports how far it got.
LayOutcome LayOutSideBySide(const SideBySideCopies& copies, const std::vector<DiffHunk>& hunks, const char* out,
                            std::vector<int64_t>* changes, int* error, std::string* failedPath);
