// Diff hunks: where two copies of a text differ, as diff's normal output says.
//
// `diff a b` prints one header per change ("3,5c3,4", "7a8,9", "12d10") followed by the
// lines it removes ("< ") and adds ("> "). The side-by-side view needs only the headers: it
// reads both copies itself and lays them out by the line numbers the headers give. The
// unified view shows diff -u's own output; ChangeStarts finds where its changes begin.
//
//   std::vector<DiffHunk> hunks;
//   if (ReadNormalDiff(captureDosPath, &hunks)) ... lay the copies out
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// One change: `leftCount` lines of the left copy from line `leftStart` (counted from 1) are
// replaced by `rightCount` lines of the right copy from `rightStart`. A count of 0 means no
// lines on that side: the other side's lines come in before line `start` of this one.
struct DiffHunk {
  int64_t leftStart = 1, leftCount = 0;
  int64_t rightStart = 1, rightCount = 0;
  bool operator==(const DiffHunk&) const = default;
};

// The hunk of one header line of diff's normal output ("3,5c3,4"); false when the line is
// no such header.
bool ParseHunkHeader(std::string_view line, DiffHunk* hunk);

// The hunks of a file of diff's normal output, in order. False when the file cannot be read
// or holds something else (a header out of order, a line that belongs to no hunk).
bool ReadNormalDiff(const char* dosPath, std::vector<DiffHunk>* hunks);

// Where the changes of diff -u output begin: the byte offset of each line of removed or
// added lines that follows a line of neither (a context line or a hunk's "@@" header).
// Empty when the file cannot be read.
std::vector<int64_t> UnifiedChangeStarts(const char* dosPath);
