// Rows other than whole lines: long lines cut into pieces at multiples of the piece length,
// and the fixed rows of the hex view. Every row found forwards, backwards and from any
// offset is the row a plain model of the rule gives, across the scan window's edges, and a
// file that grows at the end of a cut line shows its new bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "files/line_cursor.h"
#include "files/open_file.h"
#include "files/scan_window.h"
#include "files_fixture.h"
#include "foundation/ref.h"

namespace {

using LinePieces = FilesTest;
using Rows = std::vector<std::pair<int64_t, int64_t>>;

// The rule, written plainly: a line of at most n bytes is one row; a longer one is cut at
// every multiple of n inside it. With fixed rows, every row is n bytes from a multiple of n.
Rows ModelRows(const std::string& content, int64_t n, bool fixed) {
  Rows rows;
  const int64_t size = int64_t(content.size());
  if (fixed) {
    for (int64_t p = 0; p < size; p += n) rows.push_back({p, std::min(p + n, size)});
    return rows;
  }
  for (int64_t a = 0; a < size;) {
    const std::size_t lf = content.find('\n', std::size_t(a));
    const int64_t b = lf == std::string::npos ? size : int64_t(lf) + 1;
    if (b - a <= n) {
      rows.push_back({a, b});
    } else {
      for (int64_t p = a; p < b;) {
        const int64_t q = std::min(b, (p / n + 1) * n);
        rows.push_back({p, q});
        p = q;
      }
    }
    a = b;
  }
  return rows;
}

Rows Here(LineCursor* c) { return {{c->Start(), c->End()}}; }

Rows Forwards(LineCursor* c) {
  Rows rows;
  for (; c->Current() != nullptr; c->Forward(1)) rows.push_back({c->Start(), c->End()});
  return rows;
}

Rows Backwards(LineCursor* c) {
  Rows rows;
  c->Reset(-1);
  while (c->Back(1) == 1 && c->Current() != nullptr) rows.insert(rows.begin(), {c->Start(), c->End()});
  return rows;
}

TEST_F(LinePieces, RowsForwardsBackwardsAndFromAnyOffsetFollowTheRule) {
  const int64_t window = ScanWindow::kFirstSize;
  struct Case {
    const char* name;
    std::string content;
    int64_t n;
    bool fixed;
  } cases[] = {
      {"short and long", "ab\n" + std::string(300, 'x') + "\ncd", 64, false},
      {"exactly n", std::string(63, 'a') + "\n" + std::string(64, 'b') + "\n", 64, false},
      {"exactly n, not aligned", "x\n" + std::string(63, 'b') + "\n" + std::string(65, 'c'), 64, false},
      {"n and one", std::string(64, 'a') + "\nz\n", 64, false},
      {"feed at n - 1", std::string(100, 'a') + std::string(27, 'b') + "\n" + std::string(80, 'c'), 64, false},
      {"feed at n", std::string(128, 'a') + "\n" + std::string(70, 'c') + "\n", 64, false},
      {"last line of exactly n, no feed", "x\n" + std::string(64, 'y'), 64, false},
      {"last line ends on a multiple", "x\n" + std::string(190, 'y'), 64, false},
      {"one long line", std::string(1000, 'q'), 64, false},
      {"only a feed", "\n", 64, false},
      {"empty", "", 64, false},
      {"past the windows", std::string(std::size_t(3 * window + 5), 'w') + "\n" +
                               std::string(std::size_t(ScanWindow::kLargestSize + 3), 'v') + "\nend\n",
       4096, false},
      {"hex rows", "0123456789abcdef\n" + std::string(40, '\0') + "\n", 16, true},
      {"hex, one byte", "!", 16, true},
  };
  for (const Case& c : cases) {
    MakeFile("P.TXT", c.content);
    Ref<OpenFile> file(OpenLocalPath("D:\\P.TXT"));
    ASSERT_TRUE(file) << c.name;
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
    if (c.fixed) {
      cursor->FixedRows(c.n);
    } else {
      cursor->CutLongLines(c.n);
    }
    cursor->Reset(0);
    cursor->Forward(1);
    const Rows model = ModelRows(c.content, c.n, c.fixed);
    EXPECT_EQ(Forwards(cursor.get()), model) << c.name;
    EXPECT_EQ(Backwards(cursor.get()), model) << c.name;
    // From any offset (sampled in the large case): the row that holds it.
    const std::size_t stride = c.content.size() > 10000 ? 97 : 1;
    std::size_t k = 0;
    for (std::size_t x = 0; x < c.content.size(); x += stride) {
      while (model[k].second <= int64_t(x)) ++k;
      cursor->StandOnLineAt(int64_t(x));
      ASSERT_EQ(std::make_pair(cursor->Start(), cursor->End()), model[k]) << c.name << " at " << x;
    }
    cursor->StandOnLineAt(int64_t(c.content.size()) + 5);  // past the end: the last row
    if (!model.empty()) EXPECT_EQ(std::make_pair(cursor->Start(), cursor->End()), model.back()) << c.name;
  }
  EXPECT_TRUE(log_.entries.empty());
}

// Seeded random files (line feeds sparse or dense, pieces of 1 byte to a few hundred) against
// the model, every offset included.
TEST_F(LinePieces, RandomFilesFollowTheRule) {
  std::mt19937 random(20270103);
  for (int round = 0; round < 40; ++round) {
    const std::size_t size = random() % 6000;
    const unsigned feedsIn = 1 + random() % 400;  // one byte in this many is a line feed
    std::string content(size, 'a');
    for (char& c : content) c = random() % feedsIn == 0 ? '\n' : char('a' + random() % 26);
    const int64_t n = 1 + int64_t(random() % 300);
    const bool fixed = random() % 5 == 0;
    MakeFile("R.TXT", content);
    Ref<OpenFile> file(OpenLocalPath("D:\\R.TXT"));
    ASSERT_TRUE(file);
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
    if (fixed) {
      cursor->FixedRows(n);
    } else {
      cursor->CutLongLines(n);
    }
    cursor->Reset(0);
    cursor->Forward(1);
    const Rows model = ModelRows(content, n, fixed);
    ASSERT_EQ(Forwards(cursor.get()), model) << "round " << round << " n " << n;
    ASSERT_EQ(Backwards(cursor.get()), model) << "round " << round << " n " << n;
    std::size_t k = 0;
    for (std::size_t x = 0; x < size; ++x) {
      while (model[k].second <= int64_t(x)) ++k;
      cursor->StandOnLineAt(int64_t(x));
      ASSERT_EQ(Here(cursor.get()), Rows{model[k]}) << "round " << round << " n " << n << " at " << x;
    }
  }
}

// Switching the kind of rows keeps the place: the row of the new kind holds the first byte
// of the row the cursor stood on.
TEST_F(LinePieces, SwitchingRowsKeepsThePlace) {
  MakeFile("T.TXT", "first line\nsecond line, a little longer\nthird\n");
  Ref<OpenFile> file(OpenLocalPath("D:\\T.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  cursor->Forward(1);  // "second line..." at 11
  cursor->FixedRows(16);
  EXPECT_EQ(std::make_pair(cursor->Start(), cursor->End()), std::make_pair(int64_t(0), int64_t(16)));
  cursor->Forward(1);  // bytes 16..31, inside the second line
  cursor->CutLongLines(64);
  EXPECT_EQ(std::make_pair(cursor->Start(), cursor->End()), std::make_pair(int64_t(11), int64_t(40)));
  char line[64];
  EXPECT_EQ(ReadLine(cursor.get(), line, sizeof line), 29);
  EXPECT_STREQ(line, "second line, a little longer\n");
}

// The end of a line of megabytes is its last piece, found from the bytes near the end.
TEST_F(LinePieces, TheEndOfAHugeLineIsItsLastPiece) {
  const std::string content = "head\n" + std::string(20u << 20, 'z') + "tail";
  MakeFile("H.TXT", content);
  Ref<OpenFile> file(OpenLocalPath("D:\\H.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr, 1000));
  cursor->Reset(-1);
  ASSERT_EQ(cursor->Back(1), 1);
  const int64_t size = int64_t(content.size());
  EXPECT_EQ(cursor->Start(), (size - 1) / 1000 * 1000);
  EXPECT_EQ(cursor->End(), size);
  char line[1024];
  const int n = ReadLine(cursor.get(), line, sizeof line);
  ASSERT_GT(n, 4);
  EXPECT_EQ(std::string(line + n - 4), "tail");
}

// A watched cursor on the last row of a line that grows (the last piece of a cut line, the
// last hex row): the next step shows the bytes added, and the step back the row before.
TEST_F(LinePieces, AGrowingLineShowsItsNewRows) {
  const struct {
    const char* name;
    int64_t n;
    bool fixed;
    Rows last, next, before;
  } cases[] = {
      {"pieces", 64, false, {{256, 300}}, {{320, 384}}, {{256, 320}}},
      {"hex rows", 16, true, {{288, 300}}, {{304, 320}}, {{288, 304}}},
  };
  for (const auto& c : cases) {
    MakeFile("G.TXT", std::string(300, 'x'));
    Ref<OpenFile> file(OpenLocalPath("D:\\G.TXT"));
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
    if (c.fixed) {
      cursor->FixedRows(c.n);
    } else {
      cursor->CutLongLines(c.n);
    }
    cursor->WatchFile();
    cursor->Reset(-1);
    cursor->Back(1);
    EXPECT_EQ(Here(cursor.get()), c.last) << c.name;
    std::ofstream(root_ + "/G.TXT", std::ios::app | std::ios::binary) << std::string(100, 'y') << "\n";
    EXPECT_EQ(cursor->Forward(1), 1) << c.name;
    EXPECT_EQ(cursor->Reloads(), 1) << c.name;
    EXPECT_EQ(Here(cursor.get()), c.next) << c.name;
    cursor->Back(1);
    EXPECT_EQ(Here(cursor.get()), c.before) << c.name;
  }
}

}  // namespace
