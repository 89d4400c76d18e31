// Files of /proc say 0 bytes and hold more: they are read to their end (up to a limit) into
// a copy whose lines the cursor finds; files of a real size, and empty ones, are left alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/generated_file.h"
#include "files/line_cursor.h"
#include "files/open_file.h"
#include "files_fixture.h"
#include "foundation/ref.h"

namespace {

using GeneratedFile = FilesTest;

std::vector<std::string> AllLines(LineCursor* c) {
  std::vector<std::string> lines;
  std::vector<char> buffer(4096);
  for (; c->Current() != nullptr; c->Forward(1)) {
    const int n = ReadLine(c, buffer.data(), int(buffer.size()));
    lines.emplace_back(buffer.data(), std::size_t(n < 0 ? 0 : n));
  }
  return lines;
}

TEST_F(GeneratedFile, OnlyAFileOfSizeZeroThatReadsBytesIsGenerated) {
  MakeFile("EMPTY.TXT", "");
  MakeFile("TEXT.TXT", "some text\n");
  struct Case {
    const char* path;
    bool generated;
  } cases[] = {{"C:\\PROC\\SELF\\STATUS", true}, {"D:\\EMPTY.TXT", false}, {"D:\\TEXT.TXT", false}};
  for (const Case& c : cases) {
    Ref<OpenFile> file(OpenLocalPath(c.path));
    ASSERT_TRUE(file) << c.path;
    EXPECT_EQ(IsGeneratedFile(file.get()), c.generated) << c.path;
  }
  EXPECT_TRUE(log_.entries.empty());
}

TEST_F(GeneratedFile, ReadToItsEndOrToTheLimit) {
  Ref<OpenFile> status(OpenLocalPath("C:\\PROC\\SELF\\STATUS"));
  ASSERT_TRUE(status);
  ASSERT_EQ(status->size, 0);
  bool cut = true;
  Ref<OpenFile> whole(SnapshotOfGeneratedFile(status.get(), kGeneratedLimit, &cut));
  ASSERT_TRUE(whole);
  EXPECT_FALSE(cut);
  EXPECT_GT(whole->size, 100);
  std::unique_ptr<LineCursor> cursor(MakeLineCursor(whole, nullptr));
  std::vector<std::string> lines = AllLines(cursor.get());
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("Name:", 0), 0u) << lines[0];
  EXPECT_EQ(lines.back().back(), '\n');

  // A limit below the file's length keeps that many bytes and says the file went on.
  Ref<OpenFile> first(SnapshotOfGeneratedFile(status.get(), 10, &cut));
  ASSERT_TRUE(first);
  EXPECT_TRUE(cut);
  EXPECT_EQ(first->size, 10);
  // A limit above the file's length is not cut.
  Ref<OpenFile> exact(SnapshotOfGeneratedFile(status.get(), whole->size + 4096, &cut));
  ASSERT_TRUE(exact);
  EXPECT_FALSE(cut);
  EXPECT_TRUE(log_.entries.empty());
}

}  // namespace
