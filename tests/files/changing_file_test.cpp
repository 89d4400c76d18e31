// A file that changes while a watched line cursor is on it: cut, grown, replaced under its
// name, rewritten with its time restored. The cursor reads it anew (once per change) and
// stands on the line the file has now, or on the new last line when its own is gone; a file
// that did not change is never opened again, and copies of the cursor do not watch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/line_cursor.h"
#include "files/open_file.h"
#include "files_fixture.h"
#include "foundation/ref.h"

namespace {

class ChangingFile : public FilesTest {
 public:
  // For the changes of the table below.
  using FilesTest::Host;
  using FilesTest::MakeFile;
};

std::string CurrentLine(LineCursor* c) {
  std::vector<char> buffer(4096);
  int n = ReadLine(c, buffer.data(), int(buffer.size()));
  return n < 0 ? "<none>" : std::string(buffer.data(), std::size_t(n));
}

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The movements that look at the file.
void End(LineCursor* c) {
  c->Reset(-1);
  c->Back(1);
}
void Down(LineCursor* c) { c->Forward(1); }
void Look(LineCursor* c) { c->ReadAnewIfChanged(); }

TEST_F(ChangingFile, TheWatchedCursorReadsTheFileAsItIsNow) {
  struct Case {
    const char* what;
    std::string before;
    int line;  // the cursor's line (0 first) when the file changes
    std::function<void(ChangingFile*)> change;
    std::function<void(LineCursor*)> move;
    std::string expected;  // the cursor's line afterwards
    int reloads;
  };
  auto rewrite = [](std::string content) {
    return [content](ChangingFile* t) { t->MakeFile("A.TXT", content); };
  };
  // Another file of the same size and modification time takes the name (a new inode).
  auto replace = [](std::string content) {
    return [content](ChangingFile* t) {
      struct stat old;
      ASSERT_EQ(stat(t->Host("A.TXT").c_str(), &old), 0);
      t->MakeFile("NEW.TMP", content);
      struct timespec times[2] = {old.st_atim, old.st_mtim};
      ASSERT_EQ(utimensat(AT_FDCWD, t->Host("NEW.TMP").c_str(), times, 0), 0);
      ASSERT_EQ(rename(t->Host("NEW.TMP").c_str(), t->Host("A.TXT").c_str()), 0);
    };
  };
  // The same file rewritten with bytes of the same length, its modification time set back:
  // only the change time tells.
  auto restoreTime = [](std::string content) {
    return [content](ChangingFile* t) {
      struct stat old;
      ASSERT_EQ(stat(t->Host("A.TXT").c_str(), &old), 0);
      usleep(20000);  // past the file system's clock step, so the change time moves
      t->MakeFile("A.TXT", content);
      struct timespec times[2] = {old.st_atim, old.st_mtim};
      ASSERT_EQ(utimensat(AT_FDCWD, t->Host("A.TXT").c_str(), times, 0), 0);
    };
  };
  const Case cases[] = {
      {"cut below the cursor: the new last line", Lines(0, 199), 150, rewrite("a\nb\nc\n"), Look, "c\n", 1},
      {"cut below the cursor, then End", Lines(0, 199), 150, rewrite("a\nb\nc\n"), End, "c\n", 1},
      {"cut to nothing", Lines(0, 199), 150, rewrite(""), End, "<none>", 1},
      {"grown: Down on the old last line", Lines(0, 9), 9, rewrite(Lines(0, 12)), Down, "line 10\n", 1},
      {"grown: End goes to the new end", Lines(0, 9), 3, rewrite(Lines(0, 500)), End, "line 500\n", 1},
      {"the last line grew without a line feed", "one\ntwo", 1, rewrite("one\ntwo three\n"), Look,
       "two three\n", 1},
      {"the cursor's offset now inside another line", "aaaa\nbbbb\ncccc\n", 1, rewrite("aaaaaaa\nbbbb\n"),
       Look, "aaaaaaa\n", 1},
      {"replaced under its name, same size and time", "old1\nold2\n", 0, replace("new1\nnew2\n"), End,
       "new2\n", 1},
      {"rewritten, its time set back", "old1\nold2\n", 0, restoreTime("new1\nnew2\n"), End, "new2\n", 1},
      {"unchanged", Lines(0, 9), 3, [](ChangingFile*) {}, End, "line 9\n", 0},
  };
  for (const Case& c : cases) {
    MakeFile("A.TXT", c.before);
    Ref<OpenFile> file(OpenLocalPath("D:\\A.TXT"));
    ASSERT_TRUE(file) << c.what;
    std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
    cursor->WatchFile();
    // Every line read once, so the steps and blocks of the old file are all cached.
    End(cursor.get());
    cursor->Reset(1);
    ASSERT_EQ(cursor->Forward(c.line + 1), c.line + 1) << c.what;
    c.change(this);
    c.move(cursor.get());
    EXPECT_EQ(CurrentLine(cursor.get()), c.expected) << c.what;
    EXPECT_EQ(cursor->Reloads(), c.reloads) << c.what;
    // Read once per change: the next look finds nothing new.
    Look(cursor.get());
    EXPECT_EQ(cursor->Reloads(), c.reloads) << c.what;
    cursor.reset();
    file = nullptr;
    DrainCaches();
  }
  EXPECT_TRUE(log_.entries.empty());
}

TEST_F(ChangingFile, CopiesDoNotWatchButRememberTheFile) {
  MakeFile("A.TXT", Lines(0, 9));
  Ref<OpenFile> file(OpenLocalPath("D:\\A.TXT"));
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
  cursor->WatchFile();
  std::unique_ptr<LineCursor> copy(static_cast<LineCursor*>(cursor->Clone()));
  MakeFile("A.TXT", Lines(0, 20));
  End(copy.get());
  EXPECT_EQ(copy->Reloads(), 0);  // a copy draws rows; it never opens the file again
  // Watched again (a list puts a copy back in its place), it sees the change made meanwhile.
  copy->WatchFile();
  End(copy.get());
  EXPECT_EQ(copy->Reloads(), 1);
  EXPECT_EQ(CurrentLine(copy.get()), "line 20\n");
  EXPECT_TRUE(log_.entries.empty());
}

}  // namespace
