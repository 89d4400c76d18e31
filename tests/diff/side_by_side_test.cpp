// Side by side: how a line shows in its half (width by characters, tabs, the cut mark, what
// is no text), the hunks read from diff's normal output, and the rows laid out from two real
// copies and the hunks real diff finds, with the offsets of the changes and the failures of
// reading and writing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "viewer/diff_hunks.h"
#include "viewer/line_stream.h"
#include "viewer/side_by_side.h"

namespace {

TEST(HalfText, ShowsEachCharacterInItsCellsAndCutsWhatIsWiderThanTheHalf) {
  struct Case {
    const char* what;
    std::string line;
    bool utf8;
    int width;
    std::string shown;
    int cells;
  } cases[] = {
      {"short", "abc", true, 10, "abc", 3},
      {"exactly the half", "0123456789", true, 10, "0123456789", 10},
      {"one more: cut to one cell less and marked", "0123456789X", true, 10, "012345678\xC2\xBB", 10},
      {"tab to the next multiple of 8", "a\tb", true, 20, "a       b", 9},
      {"tab past the half", "abc\tx", true, 6, "abc  \xC2\xBB", 6},
      {"carriage return of a DOS line", "dos line\r", true, 20, "dos line", 8},
      {"control characters as their glyph", "a\x1b[1m", true, 10, "a\xE2\x86\x90[1m", 5},
      {"wide characters take two cells", "\xE6\x97\xA5\xE6\x9C\xAC", true, 10, "\xE6\x97\xA5\xE6\x9C\xAC", 4},
      {"the last wide character does not fit", "ab\xE6\x97\xA5\xE6\x9C\xAC", true, 5, "ab\xE6\x97\xA5\xC2\xBB", 5},
      // The first one would take the mark's cell: a blank before the mark.
      {"a wide character on the mark's cell", "ab\xE6\x97\xA5\xE6\x9C\xAC", true, 4, "ab \xC2\xBB", 4},
      {"a mark with nothing before it", "\xCC\x81" "a", true, 10, "\\xcc\\x81a", 9},
      {"a combining mark joins its letter", "e\xCC\x81t\xC3\xA9", true, 10, "e\xCC\x81t\xC3\xA9", 3},
      {"a byte that is no UTF-8", "a\xFF" "b", true, 10, "a\\xffb", 6},
      {"escapes are cut whole", "abcdef\xFF", true, 8, "abcdef \xC2\xBB", 8},
      {"CP437 bytes as their characters", "caf\x82", false, 10, "caf\xC3\xA9", 4},
      {"empty", "", true, 10, "", 0},
  };
  for (const Case& c : cases) {
    int cells = -1;
    EXPECT_EQ(HalfText(c.line, c.utf8, c.width, &cells), c.shown) << c.what;
    EXPECT_EQ(cells, c.cells) << c.what;
  }
}

TEST(SideBySideRow, PadsTheLeftHalfByCellsSoTheMarkerAndTheRightHalfStayInTheirColumn) {
  // Four cells of wide characters and four of ASCII take the same room.
  EXPECT_EQ(SideBySideRow("\xE6\x97\xA5\xE6\x9C\xAC", "x", true, true, '|', 6), "\xE6\x97\xA5\xE6\x9C\xAC   | x");
  EXPECT_EQ(SideBySideRow("abcd", "x", true, true, '|', 6), "abcd   | x");
  EXPECT_EQ(SideBySideRow("", "added", true, true, '>', 6), "       > added");
  EXPECT_EQ(SideBySideRow("gone", "", true, true, '<', 6), "gone   <");
  EXPECT_EQ(SideBySideRow("same", "same", true, true, ' ', 6), "same     same");
}

TEST(DiffHunks, HeadersOfEveryKindAndWhatIsNoHeader) {
  struct Case {
    const char* line;
    bool ok;
    DiffHunk hunk;
  } cases[] = {
      {"3,5c3,4", true, {3, 3, 3, 2}},
      {"7c9", true, {7, 1, 9, 1}},
      {"7a8,9", true, {8, 0, 8, 2}},
      {"0a1,2", true, {1, 0, 1, 2}},
      {"12,13d10", true, {12, 2, 11, 0}},
      {"1d0", true, {1, 1, 1, 0}},
      {"5,3c1", false, {}},
      {"3,5a4", false, {}},  // an addition follows one line
      {"3d4,5", false, {}},
      {"3x4", false, {}},
      {"3,c4", false, {}},
      {"3c4 ", false, {}},
      {"< 3c4", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    DiffHunk hunk;
    EXPECT_EQ(ParseHunkHeader(c.line, &hunk), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(hunk, c.hunk) << c.line;
    }
  }
}

class SideBySide : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    root = std::string(base && *base ? base : "/tmp") + "/tevsbs-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    ASSERT_EQ(dos::InitFromTable("D=" + root), 0);
  }
  void TearDown() override {
    dos::SetReadFault(-1, 0);
    dos::SetWriteFault(-1, 0);
    dos::InitFromTable("");
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(root + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The hunks real diff finds between two files of the fixture.
  std::vector<DiffHunk> Diff(const std::string& a, const std::string& b) {
    std::string command = "diff '" + root + "/" + a + "' '" + root + "/" + b + "' > '" + root + "/diff.out'";
    EXPECT_LE(WEXITSTATUS(system(command.c_str())), 1);
    std::vector<DiffHunk> hunks;
    EXPECT_TRUE(ReadNormalDiff("D:\\DIFF.OUT", &hunks)) << Read("diff.out");
    return hunks;
  }
  std::string root;
};

// A row of halves of 5 cells: the left line padded, the marker between blanks, the right
// line, trailing blanks cut.
std::string Row(const std::string& left, char marker, const std::string& right) {
  std::string row = left + std::string(5 - left.size(), ' ') + " " + marker + " " + right;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Every kind of change, at the start, in the middle and at the end, against the rows they
// give and where each change's first row begins.
TEST_F(SideBySide, RowsOfRealDiffsWithTheirMarkersAndTheChangesOffsets) {
  struct Case {
    const char* what;
    std::string left, right;
    std::vector<std::string> rows;
  } cases[] = {
      {"identical", "a\nb\n", "a\nb\n", {Row("a", ' ', "a"), Row("b", ' ', "b")}},
      {"one copy empty", "", "x\ny\n", {Row("", '>', "x"), Row("", '>', "y")}},
      {"the other empty", "x\ny\n", "", {Row("x", '<', ""), Row("y", '<', "")}},
      {"added at the start", "b\nc\n", "a\nb\nc\n", {Row("", '>', "a"), Row("b", ' ', "b"), Row("c", ' ', "c")}},
      {"removed at the end", "a\nb\nc\n", "a\nb\n", {Row("a", ' ', "a"), Row("b", ' ', "b"), Row("c", '<', "")}},
      {"a change with more lines on the right", "a\nold\nz\n", "a\nnew\nnewer\nz\n",
       {Row("a", ' ', "a"), Row("old", '|', "new"), Row("", '>', "newer"), Row("z", ' ', "z")}},
      {"a change with more lines on the left", "a\nold\nolder\nz\n", "a\nnew\nz\n",
       {Row("a", ' ', "a"), Row("old", '|', "new"), Row("older", '<', ""), Row("z", ' ', "z")}},
      {"no line feed at the end", "a\nb", "a\nc", {Row("a", ' ', "a"), Row("b", '|', "c")}},
  };
  for (const Case& c : cases) {
    Write("left.txt", c.left);
    Write("right.txt", c.right);
    const std::vector<DiffHunk> hunks = Diff("left.txt", "right.txt");
    std::vector<int64_t> changes;
    int error = -1;
    std::string failed;
    ASSERT_EQ(LayOutSideBySide({"D:\\LEFT.TXT", "D:\\RIGHT.TXT", true, true, 5}, hunks, "D:\\ROWS.TXT", &changes,
                               &error, &failed),
              LayOutcome::kDone)
        << c.what;
    std::string expected;
    for (const std::string& row : c.rows) expected += row + "\n";
    const std::string rows = Read("ROWS.TXT");
    EXPECT_EQ(rows, expected) << c.what;
    // Each change begins at a row that carries a marker, after a row without one.
    std::vector<int64_t> starts;
    char before = ' ';
    for (std::size_t at = 0; at < rows.size();) {
      const std::size_t end = rows.find('\n', at);
      const char marker = end - at > 6 ? rows[at + 6] : ' ';
      if (marker != ' ' && (before == ' ' || starts.empty())) starts.push_back(int64_t(at));
      before = marker;
      at = end + 1;
    }
    EXPECT_EQ(changes, starts) << c.what;
  }
}

// A change is where diff says it is, even where the lines around it would pair otherwise.
TEST_F(SideBySide, TwoChangesApartEachGetTheirOffset) {
  std::string left, right;
  for (int i = 0; i < 100; ++i) {
    left += "line " + std::to_string(i) + "\n";
    right += (i == 10 ? "changed\n" : i == 90 ? "" : "line " + std::to_string(i) + "\n");
  }
  Write("left.txt", left);
  Write("right.txt", right);
  std::vector<int64_t> changes;
  int error = 0;
  std::string failed;
  ASSERT_EQ(LayOutSideBySide({"D:\\LEFT.TXT", "D:\\RIGHT.TXT", true, true, 10}, Diff("left.txt", "right.txt"),
                             "D:\\ROWS.TXT", &changes, &error, &failed),
            LayOutcome::kDone);
  const std::string rows = Read("ROWS.TXT");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(rows.substr(std::size_t(changes[0]), rows.find('\n', std::size_t(changes[0])) - std::size_t(changes[0])),
            "line 10    | changed");
  EXPECT_EQ(rows.substr(std::size_t(changes[1]), rows.find('\n', std::size_t(changes[1])) - std::size_t(changes[1])),
            "line 90    <");
}

// A copy that fails part way, and a disk that fills, are failures that name the file; a copy
// that cannot be opened too.
TEST_F(SideBySide, AFailedReadOrWriteIsReportedWithItsFile) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "a line of the copies " + std::to_string(i) + "\n";
  Write("left.txt", text);
  Write("right.txt", text + "one more\n");
  const std::vector<DiffHunk> hunks = Diff("left.txt", "right.txt");
  struct Case {
    const char* what;
    const char* left;
    int readFault, writeFault;
    int error;
    const char* failed;
  } cases[] = {
      {"the left copy is missing", "D:\\NONE.TXT", -1, -1, 2, "D:\\NONE.TXT"},
      {"a read error part way", "D:\\LEFT.TXT", 3 << 20, -1, 23, "D:\\LEFT.TXT"},
      {"the disk fills", "D:\\LEFT.TXT", -1, 1 << 20, 28, "D:\\ROWS.TXT"},
  };
  for (const Case& c : cases) {
    if (c.readFault >= 0) dos::SetReadFault(c.readFault, EIO);
    if (c.writeFault >= 0) dos::SetWriteFault(c.writeFault, ENOSPC);
    std::vector<int64_t> changes;
    int error = 0;
    std::string failed;
    EXPECT_EQ(LayOutSideBySide({c.left, "D:\\RIGHT.TXT", true, true, 40}, hunks, "D:\\ROWS.TXT", &changes, &error,
                               &failed),
              LayOutcome::kFailed)
        << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(failed, c.failed) << c.what;
    dos::SetReadFault(-1, 0);
    dos::SetWriteFault(-1, 0);
  }
}

TEST_F(SideBySide, OutputOfDiffThatIsNotNormalDiffIsRefused) {
  const char* outputs[] = {
      "3c3\n< a\n---\n> b\n2c2\n< x\n---\n> y\n",  // out of order
      "3c3\n< a\n",                              // lines missing
      "Binary files a and b differ\n",
      "1c1\n< a\n---\n> b\n> c\n",  // more lines than the header says
  };
  for (const char* output : outputs) {
    Write("DIFF.OUT", output);
    std::vector<DiffHunk> hunks;
    EXPECT_FALSE(ReadNormalDiff("D:\\DIFF.OUT", &hunks)) << output;
    EXPECT_TRUE(hunks.empty()) << output;
  }
}

TEST_F(SideBySide, UnifiedChangesBeginAfterContextAndHunkHeaders) {
  // A removed line that reads "--x" shows as "---x": still a change, not a heading.
  const std::string unified =
      "--- old\n+++ new\n@@ -1,4 +1,4 @@\n same\n--x\n+y\n same\n@@ -9,2 +9,2 @@\n-a\n\\ No newline at end of file\n+b\n";
  Write("U.OUT", unified);
  const std::vector<int64_t> starts = UnifiedChangeStarts("D:\\U.OUT");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(unified.substr(std::size_t(starts[0]), 4), "--x\n");
  EXPECT_EQ(unified.substr(std::size_t(starts[1]), 3), "-a\n");
}

// Lines across the ends of the blocks, a last line without a line feed, a line longer than
// what is kept (its start, and the next line whole).
TEST_F(SideBySide, LineStreamFindsEveryLineWhateverTheBlocks) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    expected.push_back(std::string(std::size_t(i % 97), char('a' + i % 26)));
    bytes += expected.back() + "\n";
  }
  const std::string longLine(LineStream::kKept * 3 + 5, 'L');
  bytes += longLine + "\n";
  expected.push_back(longLine.substr(0, LineStream::kKept));
  bytes += "last";
  expected.push_back("last");
  Write("LINES.TXT", bytes);
  const int handle = dos::Open("D:\\LINES.TXT");
  ASSERT_GE(handle, 0);
  LineStream lines(handle, 4096);
  std::vector<std::string> got;
  for (std::string_view line; lines.Next(line);) got.emplace_back(line);
  dos::Close(handle);
  EXPECT_EQ(lines.Error(), 0);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(lines.Consumed(), int64_t(bytes.size()));
}

}  // namespace
