// Directory handles opened one from another: each knows where its directory is (for naming an
// entry and for dropping the directory's cached names when it changes through the handle),
// also after the handles it was opened from are closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_fixture.h"
#include "platform/dos/dos.h"

namespace {

using DirectoryHandles = DosDriveTest;

// The DOS names a search of the directory finds, "." and ".." left out.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  dos::FindData f;
  for (int r = dos::FindFirst(directory + "\\*.*", dos::kHidden | dos::kSystem | dos::kDirectory, f); r == 0;
       r = dos::FindNext(f)) {
    if (f.name != "." && f.name != "..") names.push_back(f.name);
  }
  return names;
}

TEST_F(DirectoryHandles, AHandleOpenedFromAnotherNamesItsEntriesAfterTheOtherIsClosed) {
  MakeDir("A");
  MakeDir("A/b dir");
  MakeDir("A/b dir/C");
  int a = dos::OpenDirectory("D:\\A");
  ASSERT_GE(a, 0);
  int b = dos::OpenSubdirectory(a, "b dir");
  ASSERT_GE(b, 0);
  dos::CloseDirectory(a);
  int c = dos::OpenSubdirectory(b, "C");
  ASSERT_GE(c, 0);
  dos::CloseDirectory(b);
  MakeFile("A/b dir/C/f.txt");
  EXPECT_EQ(dos::DosPathOfEntry(c, "f.txt"), dos::FromHostPath(Host("A/b dir/C/f.txt")));
  EXPECT_EQ(dos::DosPathOfEntry(c, "f.txt").substr(0, 5), "D:\\A\\");
  dos::CloseDirectory(c);
}

// A file system whose stamps cannot tell two moments apart shows a changed directory with its
// old stamp: only the change through the handle says that its cached names are stale.
TEST_F(DirectoryHandles, AChangeThroughAHandleDropsTheDirectorysCachedNames) {
  MakeDir("A");
  MakeDir("A/B");
  MakeFile("A/B/old.txt");
  SetMtime("A/B", 1000000000);
  EXPECT_EQ(Names("D:\\A\\B"), (std::vector<std::string>{"OLD.TXT"}));  // cached now
  int a = dos::OpenDirectory("D:\\A");
  ASSERT_GE(a, 0);
  int b = dos::OpenSubdirectory(a, "B");
  ASSERT_GE(b, 0);
  dos::CloseDirectory(a);
  ASSERT_EQ(dos::MakeSubdirectory(b, "NEW"), 0);
  dos::CloseDirectory(b);
  SetMtime("A/B", 1000000000);
  EXPECT_EQ(Names("D:\\A\\B"), (std::vector<std::string>{"NEW", "OLD.TXT"}));
}

}  // namespace
