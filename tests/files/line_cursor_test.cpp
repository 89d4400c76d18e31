// Lines of a file through cached blocks: last lines without a line feed, empty files, lines
// longer than a block, stepping both ways, the end jump, ReadLine's cut lines, file changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/line_cursor.h"
#include "files/line_span.h"
#include "files/open_file.h"
#include "files_fixture.h"
#include "foundation/ref.h"

namespace {

using LineCursorTest = FilesTest;

std::string CurrentLine(LineCursor* c) {
  std::vector<char> buffer(4096);
  int n = ReadLine(c, buffer.data(), int(buffer.size()));
  return n < 0 ? "<none>" : std::string(buffer.data(), std::size_t(n));
}

std::vector<std::string> AllLines(LineCursor* c) {
  std::vector<std::string> lines;
  for (; c->Current() != nullptr; c->Forward(1)) lines.push_back(CurrentLine(c));
  return lines;
}

std::vector<std::string> AllLinesBackwards(LineCursor* c) {
  std::vector<std::string> lines;
  c->Reset(-1);
  while (c->Back(1) == 1 && c->Current() != nullptr) lines.insert(lines.begin(), CurrentLine(c));
  return lines;
}

TEST_F(LineCursorTest, LinesForwardsAndBackwardsAgree) {
  std::string longLine(1300, 'x');  // crosses two block boundaries
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"NOLF.TXT", "one\ntwo\nlast", {"one\n", "two\n", "last"}},
      {"LF.TXT", "one\n\ntwo\n", {"one\n", "\n", "two\n"}},
      {"EMPTY.TXT", "", {}},
      {"ONLYLF.TXT", "\n", {"\n"}},
      {"LONG.TXT", "a\n" + longLine + "\nb\n", {"a\n", longLine + "\n", "b\n"}},
      {"EDGE.TXT", std::string(511, 'y') + "\n" + std::string(512, 'z'),
       {std::string(511, 'y') + "\n", std::string(512, 'z')}},
  };
  for (const Case& c : cases) {
    MakeFile(c.name, c.content);
    Ref<OpenFile> file(OpenLocalPath(("D:\\" + std::string(c.name)).c_str()));
    ASSERT_TRUE(file) << c.name;
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
    EXPECT_EQ(AllLines(cursor.get()), c.lines) << c.name;
    EXPECT_EQ(AllLinesBackwards(cursor.get()), c.lines) << c.name;
  }
  EXPECT_TRUE(log_.entries.empty());
}

// Lines longer than the cached reach are searched in chunks read past the cache: every
// length around the reach and the chunk size gives the same spans forwards and backwards.
TEST_F(LineCursorTest, LinesLongerThanTheCachedReachAgreeBothWays) {
  const int64_t reach = ByteReader::kCachedReach;
  const int64_t chunk = int64_t(ByteReader::kChunk);
  const int64_t lengths[] = {1,         reach - 1, reach,     reach + 1,       chunk - 1, chunk,
                             chunk + 1, 2,         3 * chunk + 17, reach + chunk, 1};
  std::string content;
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (int64_t n : lengths) {
    const int64_t start = int64_t(content.size());
    content += std::string(std::size_t(n - 1), char('a' + spans.size() % 26)) + "\n";
    spans.push_back({start, int64_t(content.size())});
  }
  content += std::string(std::size_t(2 * chunk + 5), 'z');  // a last line without a line feed
  spans.push_back({spans.back().second, int64_t(content.size())});
  MakeFile("LONG.TXT", content);
  Ref<OpenFile> file(OpenLocalPath("D:\\LONG.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  std::vector<std::pair<int64_t, int64_t>> forwards, backwards;
  for (; cursor->Current() != nullptr; cursor->Forward(1))
    forwards.push_back({cursor->Span()->start, cursor->Span()->end});
  EXPECT_EQ(forwards, spans);
  DrainCaches();  // the way back finds every line anew, not from the steps remembered
  Ref<OpenFile> again(OpenLocalPath("D:\\LONG.TXT"));
  std::unique_ptr<LineCursor> up(MakeLineCursor(again, nullptr));
  up->Reset(-1);
  while (up->Back(1) == 1 && up->Current() != nullptr)
    backwards.insert(backwards.begin(), {up->Span()->start, up->Span()->end});
  EXPECT_EQ(backwards, spans);
  EXPECT_TRUE(log_.entries.empty());
}

TEST_F(LineCursorTest, EmptyFileHasNoRowAtAll) {
  MakeFile("EMPTY.TXT", "");
  Ref<OpenFile> file(OpenLocalPath("D:\\EMPTY.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  EXPECT_EQ(cursor->Current(), nullptr);
  EXPECT_EQ(cursor->Forward(1), 0);
  cursor->Reset(-1);
  EXPECT_EQ(cursor->Back(5), 1);  // only to before the first line
  EXPECT_EQ(cursor->Current(), nullptr);
  char buffer[8] = "garbage";
  EXPECT_EQ(ReadLine(cursor.get(), buffer, 8), -1);
  EXPECT_STREQ(buffer, "");
}

TEST_F(LineCursorTest, StepsCountPositionsAndTheEndJump) {
  std::string content;
  for (int i = 0; i < 1000; ++i) content += "line " + std::to_string(i) + "\n";
  MakeFile("MANY.TXT", content);
  Ref<OpenFile> file(OpenLocalPath("D:\\MANY.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  EXPECT_EQ(cursor->Position(), 0);
  EXPECT_EQ(cursor->Forward(10), 10);
  EXPECT_EQ(CurrentLine(cursor.get()), "line 10\n");
  std::unique_ptr<Cursor> clone(cursor->Clone());
  EXPECT_EQ(cursor->Back(3), 3);
  EXPECT_EQ(CurrentLine(cursor.get()), "line 7\n");
  EXPECT_EQ(clone->Position(), cursor->Position() + 3 * 7);  // the clone stayed on line 10
  cursor->Reset(-1);
  EXPECT_EQ(cursor->Back(1), 1);
  EXPECT_EQ(CurrentLine(cursor.get()), "line 999\n");
  EXPECT_EQ(cursor->Forward(5), 1);  // to after the last line, then no further
  EXPECT_EQ(cursor->Current(), nullptr);
  cursor->Reset(0);
  EXPECT_EQ(cursor->Position(), -1);
  EXPECT_EQ(cursor->Forward(2000), 1001);
}

TEST_F(LineCursorTest, ReadLineCutsLongLinesAndSaysSo) {
  MakeFile("A.TXT", "abcdef\nxy\n");
  Ref<OpenFile> file(OpenLocalPath("D:\\A.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  char buffer[8];
  EXPECT_EQ(ReadLine(cursor.get(), buffer, 8), 7);  // "abcdef\n" fits exactly
  EXPECT_STREQ(buffer, "abcdef\n");
  EXPECT_EQ(ReadLine(cursor.get(), buffer, 5), -1);
  EXPECT_STREQ(buffer, "abcd");
  cursor->Forward(1);
  EXPECT_EQ(ReadLine(cursor.get(), buffer, 8), 3);
}

TEST_F(LineCursorTest, SameLineReachedBothWaysIsOneSpan) {
  MakeFile("A.TXT", "1\n22\n333\n");
  Ref<OpenFile> file(OpenLocalPath("D:\\A.TXT"));
  std::unique_ptr<LineCursor> down(MakeLineCursor(file, nullptr));
  down->Forward(1);
  std::unique_ptr<LineCursor> up(MakeLineCursor(file, nullptr));
  up->Reset(-1);
  up->Back(2);
  EXPECT_EQ(down->Span(), up->Span());
  EXPECT_EQ(down->Current(), up->Current());
}

TEST_F(LineCursorTest, ChangedFileIsReadAgain) {
  MakeFile("A.TXT", "old\n");
  Ref<OpenFile> first(OpenLocalPath("D:\\A.TXT"));
  Ref<OpenFile> again(OpenLocalPath("D:\\A.TXT"));
  EXPECT_EQ(first.get(), again.get());  // cached
  MakeFile("A.TXT", "new and longer\n");
  Ref<OpenFile> changed(OpenLocalPath("D:\\A.TXT"));
  EXPECT_NE(changed.get(), first.get());
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(changed, nullptr));
  EXPECT_EQ(CurrentLine(cursor.get()), "new and longer\n");
  InvalidateUnder("D:\\");
  Ref<OpenFile> forgotten(OpenLocalPath("D:\\A.TXT"));
  EXPECT_NE(forgotten.get(), changed.get());
}

// Blocks are read a chunk at a time and the rest of the chunk waits for the next miss: a
// file opened after another was closed (its object may take the closed one's place) or after
// a change the program made must be read from disk, not from the chunk of the old one.
TEST_F(LineCursorTest, ChunkReadAheadNeverOutlivesItsFile) {
  auto lines = [](char fill) {
    std::string content;
    for (int i = 0; i < 200; ++i) content += std::string(40, fill) + "\n";  // several blocks
    return content;
  };
  auto secondBlockLine = [](OpenFile* file) {
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(Ref<OpenFile>::Obligated(file), nullptr));
    cursor->Forward(20);  // past the first block
    return CurrentLine(cursor.get());
  };
  // Each file is closed before the next is opened, so an open file may take the place of
  // one closed before.
  for (char fill : {'a', 'b', 'c', 'd'}) {
    MakeFile("A.TXT", lines(fill));
    Ref<OpenFile> file(OpenLocalPath("D:\\A.TXT"));
    ASSERT_TRUE(file);
    EXPECT_EQ(secondBlockLine(file.get()), std::string(40, fill) + "\n");
    file.Reset(nullptr);
    DrainCaches();
  }
  // The same open file, its blocks dropped, after a change the program announces.
  Ref<OpenFile> held(OpenLocalPath("D:\\A.TXT"));
  EXPECT_EQ(secondBlockLine(held.get()), std::string(40, 'd') + "\n");
  DrainCaches();
  MakeFile("A.TXT", lines('g'));
  InvalidateUnder("D:\\A.TXT");
  EXPECT_EQ(secondBlockLine(held.get()), std::string(40, 'g') + "\n");
  EXPECT_TRUE(log_.entries.empty());
}

TEST_F(LineCursorTest, MissingFileIsReportedAsOpenFailure) {
  EXPECT_FALSE(OpenLocalPath("D:\\NONE.TXT"));
  ASSERT_EQ(log_.entries.size(), 1u);
  EXPECT_EQ(log_.entries[0].text,
            "Failure in open().\n\nNo such file or directory\n\nError code : 2");
}

}  // namespace
