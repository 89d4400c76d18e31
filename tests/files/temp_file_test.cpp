// Temporary files: the counter, deletion on release, and more open files than handles.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/child_process.h"
#include "files/line_cursor.h"
#include "files/local_file.h"
#include "files/open_file.h"
#include "files/temp_file.h"
#include "files_fixture.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace {

using TempFileTest = FilesTest;

int NumberOf(const LocalFile* file) {
  std::string path = file->path;
  std::size_t at = path.rfind("\\TMP");
  return std::stoi(path.substr(at + 4));
}

TEST_F(TempFileTest, TwoCallsGiveConsecutiveNamesAndReleaseDeletes) {
  Ref<LocalFile> a(NewTempFile());
  Ref<LocalFile> b(NewTempFile());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(NumberOf(b.get()), NumberOf(a.get()) + 1);
  EXPECT_EQ(std::string(a->path).rfind("C:\\TEVTMP.$$$\\TMP", 0), 0u);
  Ref<OpenFile> written(CreateListFile(a));
  ASSERT_TRUE(written);
  written.Reset();
  dos::FindData found;
  EXPECT_EQ(dos::FindFirst(a->path, 0, found), 0);
  std::string path = a->path;
  a.Reset();
  EXPECT_NE(dos::FindFirst(path, 0, found), 0);  // the temporary file went with its item
}

TEST_F(TempFileTest, FirstNamesOfARunAreTmp1AndTmp2) {
  ChildResult r = RunInChild([] {
    // A fresh run's package: earlier tests in this process have counted on. The temporary
    // directory inherited from this process stays the parent's: clearing it here would pull
    // it from under the tests that run after this one in the same process.
    dos::detail::ForgetTemporaryDirectory();
    TheTempFilePackage().counter = 0;
    TheTempFilePackage().directoryMade = false;
    bool named;
    {
      Ref<LocalFile> a(NewTempFile());
      Ref<LocalFile> b(NewTempFile());
      named = std::string(a->path) == "C:\\TEVTMP.$$$\\TMP1.$$$" && std::string(b->path) == "C:\\TEVTMP.$$$\\TMP2.$$$";
    }
    dos::RemoveTemporaryDirectory();  // the child's own
    if (!named) _exit(1);
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
}

TEST_F(TempFileTest, MoreFilesThanHandlesByClosingOlderOnes) {
#if defined(TEV_ASAN)
  // The sanitizers probe memory through a pipe, which needs free descriptors exactly when
  // this test has used them all; the plain build runs it.
  GTEST_SKIP() << "needs every descriptor, which the sanitizers' memory probes also need";
#endif
  const int files = 40;
  for (int i = 0; i < files; ++i) MakeFile("F" + std::to_string(i) + ".TXT", "line " + std::to_string(i) + "\n");
  std::string root = root_;
  ChildResult r = RunInChild([files] {
    struct rlimit limit = {24, 24};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(10);
    MessageLog log;
    for (int i = 0; i < files; ++i) {
      std::string path = "D:\\F" + std::to_string(i) + ".TXT";
      Ref<OpenFile> file(OpenLocalPath(path.c_str()));
      if (!file) _exit(11);
      std::unique_ptr<LineCursor> cursor(MakeLineCursor(file, nullptr));
      char line[32];
      if (ReadLine(cursor.get(), line, 32) < 0) _exit(12);
      if (std::string(line) != "line " + std::to_string(i) + "\n") _exit(13);
    }
    if (!log.entries.empty()) _exit(14);
    DrainCaches();
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
}

}  // namespace
