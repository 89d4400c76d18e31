#include "viewer/diff_hunks.h"

#include <limits>

#include "platform/dos/dos.h"
#include "viewer/line_stream.h"

namespace {

// A line number at `at`: digits, at most 18 of them; false when there are none.
bool TakeNumber(std::string_view line, std::size_t& at, int64_t* value) {
  const std::size_t first = at;
  int64_t n = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - first < 18) {
    n = n * 10 + (line[at] - '0');
    ++at;
  }
  *value = n;
  return at > first && (at == line.size() || line[at] < '0' || line[at] > '9');
}

// "N" or "N,M": the first line and the count of a range; M >= N.
bool TakeRange(std::string_view line, std::size_t& at, int64_t* first, int64_t* count) {
  int64_t last;
  if (!TakeNumber(line, at, first)) return false;
  last = *first;
  if (at < line.size() && line[at] == ',') {
    ++at;
    if (!TakeNumber(line, at, &last) || last < *first) return false;
  }
  *count = last - *first + 1;
  return true;
}

}  // namespace

bool ParseHunkHeader(std::string_view line, DiffHunk* hunk) {
  std::size_t at = 0;
  int64_t leftFirst, leftCount, rightFirst, rightCount;
  if (!TakeRange(line, at, &leftFirst, &leftCount) || at >= line.size()) return false;
  const char kind = line[at++];
  if (!TakeRange(line, at, &rightFirst, &rightCount) || at != line.size()) return false;
  DiffHunk h;
  switch (kind) {
    case 'a':  // after left line N (0: before the first), right lines are added
      if (leftCount != 1) return false;
      h = {leftFirst + 1, 0, rightFirst, rightCount};
      break;
    case 'd':  // left lines go; on the right they would follow line N
      if (rightCount != 1) return false;
      h = {leftFirst, leftCount, rightFirst + 1, 0};
      break;
    case 'c':
      h = {leftFirst, leftCount, rightFirst, rightCount};
      break;
    default:
      return false;
  }
  if (h.leftStart < 1 || h.rightStart < 1) return false;
  *hunk = h;
  return true;
}

bool ReadNormalDiff(const char* dosPath, std::vector<DiffHunk>* hunks) {
  hunks->clear();
  const int handle = dos::Open(dosPath);
  if (handle < 0) return false;
  LineStream lines(handle);
  bool sound = true;
  // The lines each side of the hunk still has to show, and where the previous hunk ended.
  int64_t leftLeft = 0, rightLeft = 0;
  int64_t leftEnd = 1, rightEnd = 1;
  bool divided = false;  // the "---" between a change's two sides was seen
  for (std::string_view line; sound && lines.Next(line);) {
    if (line.empty()) {
      sound = false;
    } else if (line[0] == '<' && leftLeft > 0) {
      --leftLeft;
    } else if (line[0] == '>' && rightLeft > 0 && leftLeft == 0) {
      --rightLeft;
    } else if (line == "---" && leftLeft == 0 && rightLeft > 0 && !divided) {
      divided = true;
    } else if (line[0] == '\\') {
      // "\ No newline at end of file": about the line before it.
    } else {
      DiffHunk hunk;
      // A new header only once the lines of the last one are all there, and below it.
      sound = leftLeft == 0 && rightLeft == 0 && ParseHunkHeader(line, &hunk) && hunk.leftStart >= leftEnd &&
              hunk.rightStart >= rightEnd &&
              hunk.leftStart - leftEnd == hunk.rightStart - rightEnd;  // as many same lines each side
      if (sound) {
        hunks->push_back(hunk);
        leftLeft = hunk.leftCount;
        rightLeft = hunk.rightCount;
        leftEnd = hunk.leftStart + hunk.leftCount;
        rightEnd = hunk.rightStart + hunk.rightCount;
        divided = false;
      }
    }
  }
  sound = sound && lines.Error() == 0 && leftLeft == 0 && rightLeft == 0;
  dos::Close(handle);
  if (!sound) hunks->clear();
  return sound;
}

std::vector<int64_t> UnifiedChangeStarts(const char* dosPath) {
  std::vector<int64_t> starts;
  const int handle = dos::Open(dosPath);
  if (handle < 0) return starts;
  LineStream lines(handle);
  bool inHunks = false;   // past the "---" and "+++" lines that name the copies
  bool inChange = false;  // the line before was a removed or added one
  int64_t at = 0;
  for (std::string_view line; lines.Next(line); at = lines.Consumed()) {
    const char first = line.empty() ? ' ' : line[0];
    if (first == '@') {
      inHunks = true;
      inChange = false;
    } else if (!inHunks || first == '\\') {
      // The heading, or "\ No newline at end of file".
    } else if (first == '-' || first == '+') {
      if (!inChange) starts.push_back(at);
      inChange = true;
    } else {
      inChange = false;
    }
  }
  dos::Close(handle);
  return starts;
}
