// The block search: matches across block boundaries and on the last byte, no match, both
// directions, case, regular expressions, line numbers, and an abandoned search.
#include <gtest/gtest.h>

#include <string>

#include "files/open_file.h"
#include "files/text_search.h"
#include "files_fixture.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"

namespace {

// Writes small files to drive D:, searches them with TextSearch and compares the outcome, start
// and length with fixed values. A search test opens a file, calls Prepare with the text and
// options, then Forward or Backward over a range of offsets; without a successful Prepare nothing
// is found. The block size is one setting shared by all searches, so tests shrink it to make
// matches span blocks, and the fixture puts it back afterwards.
class TextSearchTest : public FilesTest {
 protected:
  void TearDown() override {
    TextSearch::SetBlockSize(oldBlock_);
    FilesTest::TearDown();
  }
  Ref<OpenFile> Open(const std::string& name, const std::string& content) {
    MakeFile(name, content);
    return OpenLocalPath(("D:\\" + name).c_str());
  }
  // SetBlockSize returns the size it replaces, so this initializer saves the old size and also
  // starts each test, which gets a new fixture object, at 1 MB.
  std::size_t oldBlock_ = TextSearch::SetBlockSize(std::size_t(1) << 20);
};

// One row of the table. Going backward, `from` limits where a match starts, not where it ends: in
// "xx needle" limit 4 admits the match at 3, which runs on to 9.
struct Case {
  const char* what;
  std::string content;
  std::string text;
  SearchOptions options;
  int direction;      // 1 forward from `from`, -1 backward before `from`
  int64_t from;       // -1: the file's size
  int64_t start;      // -1: no match
  int64_t length;
};

TEST_F(TextSearchTest, FindsWhatIsThereInEveryBlockSize) {
  const std::string tail = std::string(40, 'x') + "needle";
  const Case cases[] = {
      {"forward", "hay needle hay needle", "needle", {}, 1, 0, 4, 6},
      {"forward from past the first", "hay needle hay needle", "needle", {}, 1, 5, 15, 6},
      {"last byte", tail, "needle", {}, 1, 0, 40, 6},
      {"last byte, one character", "abcdefz", "z", {}, 1, 0, 6, 1},
      {"no match", "hay hay hay", "needle", {}, 1, 0, -1, 0},
      {"text longer than the file", "ab", "abc", {}, 1, 0, -1, 0},
      {"case matters", "NEEDLE needle", "needle", {}, 1, 0, 7, 6},
      {"case ignored", "hay NeEdLe", "needle", {true, false}, 1, 0, 4, 6},
      {"backward", "needle hay needle hay", "needle", {}, -1, -1, 11, 6},
      {"backward before the second", "needle hay needle hay", "needle", {}, -1, 11, 0, 6},
      {"backward, a match may end past the limit", "xx needle", "needle", {}, -1, 4, 3, 6},
      {"backward, none before", "hay needle", "needle", {}, -1, 4, -1, 0},
      {"backward, case ignored", "NEEDLE x", "needle", {true, false}, -1, -1, 0, 6},
      {"regex", "one\ntwo 42 three\n", "[0-9]+", {false, true}, 1, 0, 8, 2},
      {"regex anchored at line starts", "xab\nab\n", "^ab", {false, true}, 1, 0, 4, 2},
      {"regex from inside a line is not at its start", "abab\n", "^ab", {false, true}, 1, 1, -1, 0},
      {"regex does not cross lines", "foo\nbar\n", "foo.bar", {false, true}, 1, 0, -1, 0},
      {"regex ignoring case", "x HELLO\n", "hel+o", {true, true}, 1, 0, 2, 5},
      {"regex backward", "a1\nb2\nc3\n", "[0-9]", {false, true}, -1, -1, 7, 1},
      {"regex backward before a line", "a1\nb2\nc3\n", "[0-9]", {false, true}, -1, 6, 4, 1},
      {"regex on the last byte", tail, "needle$", {false, true}, 1, 0, 40, 6},
  };
  // A block of 4 bytes puts every match across boundaries; 1 MB holds each file whole.
  for (std::size_t block : {std::size_t(4), std::size_t(7), std::size_t(1) << 20}) {
    TextSearch::SetBlockSize(block);
    int serial = 0;
    for (const Case& c : cases) {
      Ref<OpenFile> file = Open("S" + std::to_string(serial++) + ".TXT", c.content);
      ASSERT_TRUE(file) << c.what;
      TextSearch search;
      std::string error;
      ASSERT_TRUE(search.Prepare(c.text, c.options, &error)) << c.what << ": " << error;
      TextSearch::Match m;
      const int64_t from = c.from < 0 ? file->size : c.from;
      // Both calls take the lower and then the upper offset for a match's start, and Backward
      // picks the last start in that range. With a1, b2 and c3 on three lines the digits lie at 1,
      // 4 and 7: a limit of 6 gives 4, the file's size of 9 gives 7.
      const TextSearch::Outcome outcome = c.direction > 0 ? search.Forward(file.get(), from, file->size, &m)
                                                          : search.Backward(file.get(), 0, from, &m);
      if (c.start < 0) {
        EXPECT_EQ(outcome, TextSearch::kNotFound) << c.what << " block " << block;
      } else {
        ASSERT_EQ(outcome, TextSearch::kFound) << c.what << " block " << block;
        EXPECT_EQ(m.start, c.start) << c.what << " block " << block;
        EXPECT_EQ(m.length, c.length) << c.what << " block " << block;
      }
    }
  }
}

// The word covers offsets 4 to 9: limit 4 shuts its start out, while limit 5 admits it although
// five of its six bytes lie at or past the limit.
TEST_F(TextSearchTest, ForwardLimitKeepsStartsBelowIt) {
  Ref<OpenFile> file = Open("LIMIT.TXT", "aaa needle");
  TextSearch search;
  std::string error;
  ASSERT_TRUE(search.Prepare("needle", {}, &error));
  TextSearch::Match m;
  // A match that starts at the limit is not taken; one starting just below it is, whole.
  EXPECT_EQ(search.Forward(file.get(), 0, 4, &m), TextSearch::kNotFound);
  ASSERT_EQ(search.Forward(file.get(), 0, 5, &m), TextSearch::kFound);
  EXPECT_EQ(m.start, 4);
}

TEST_F(TextSearchTest, RefusesAnEmptyTextAndABadExpression) {
  TextSearch search;
  std::string error;
  EXPECT_FALSE(search.Prepare("", {}, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(search.Prepare("a(b", {false, true}, &error));
  EXPECT_NE(error.find("regular expression"), std::string::npos) << error;
  // A failed preparation finds nothing rather than an old pattern.
  Ref<OpenFile> file = Open("BAD.TXT", "a(b");
  TextSearch::Match m;
  // The file holds the very characters of the bad expression, so falling back to a literal search
  // would find them at 0 and fail here.
  EXPECT_EQ(search.Forward(file.get(), 0, file->size, &m), TextSearch::kNotFound);
}

TEST_F(TextSearchTest, LongLinesUnderARegularExpression) {
  // A line of many blocks is read whole, so an anchored match at its end is found.
  TextSearch::SetBlockSize(8);
  // 5 + 60 + 3 = 68 bytes stand before the newline, more than eight blocks of 8. The pattern needs
  // both ends of the line, so no single block can decide it.
  const std::string line = "start" + std::string(60, '-') + "end\nnext\n";
  Ref<OpenFile> file = Open("LONGLINE.TXT", line);
  TextSearch search;
  std::string error;
  ASSERT_TRUE(search.Prepare("^start-*end$", {false, true}, &error)) << error;
  TextSearch::Match m;
  ASSERT_EQ(search.Forward(file.get(), 0, file->size, &m), TextSearch::kFound);
  EXPECT_EQ(m.start, 0);
  EXPECT_EQ(m.length, 68);
  ASSERT_EQ(search.Backward(file.get(), 0, file->size, &m), TextSearch::kFound);
  EXPECT_EQ(m.start, 0);
}

TEST_F(TextSearchTest, AbandonedSearchStops) {
  TextSearch::SetBlockSize(16);
  // The x bytes fill 256 blocks of 16 ahead of the word, so the search has many blocks to pass,
  // with Esc already waiting, before it could succeed.
  Ref<OpenFile> file = Open("BIG.TXT", std::string(4096, 'x') + "needle");
  TextSearch search;
  std::string error;
  ASSERT_TRUE(search.Prepare("needle", {}, &error));
  // The delay and the console are global. Their old values are kept and put back before the final
  // checks, and the assertion that could leave early stands above this line.
  const int delay = SetLongWorkDelay(0);
  console::MemoryConsole screen(80, 25);
  console::Console* previous = console::Install(&screen);
  auto* backdrop = new panetest::ScriptPane;
  FillParent(backdrop);
  ShowPane(backdrop);
  screen.PushKeys({keys::kEsc});
  TextSearch::Outcome outcome;
  bool abandoned;
  {
    LongWorkSession work;
    TextSearch::Match m;
    outcome = search.Forward(file.get(), 0, file->size, &m);
    abandoned = work.Abandoned();
  }
  // The pane goes while the memory console is still installed, and that console is replaced before
  // `screen` leaves scope.
  DestroyPane(backdrop);
  console::Install(previous);
  SetLongWorkDelay(delay);
  EXPECT_EQ(outcome, TextSearch::kStopped);
  EXPECT_TRUE(abandoned);
}

TEST_F(TextSearchTest, LineNumbersToOffsets) {
  TextSearch::SetBlockSize(3);
  Ref<OpenFile> file = Open("LINES.TXT", "one\ntwo\n\nfour");
  EXPECT_EQ(OffsetOfLine(file.get(), 1), 0);
  EXPECT_EQ(OffsetOfLine(file.get(), 2), 4);
  EXPECT_EQ(OffsetOfLine(file.get(), 3), 8);
  EXPECT_EQ(OffsetOfLine(file.get(), 4), 9);
  EXPECT_EQ(OffsetOfLine(file.get(), 99), file->size);  // past the last line: the end
}

}  // namespace
