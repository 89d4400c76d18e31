// Drives, current directories and the resolution of DOS paths onto the host tree.
#include <unistd.h>

#include <climits>
#include <set>

#include "dos_fixture.h"
#include "platform/names83/names83.h"

namespace {

// Gives "" when getcwd fails, which matches none of the paths compared below.
std::string HostCwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

using DosPaths = DosDriveTest;

TEST_F(DosPaths, DrivesFromTheMountTable) {
  MakeDir("sub");
  MakeFile("sub/file.txt", "d");
  EXPECT_EQ(dos::ToHostPath("D:\\SUB\\FILE.TXT"), Host("sub/file.txt"));
  // The fixture's table names only D and E, yet C resolves too, onto the host's own root. F has no
  // mount and gives error 15.
  EXPECT_EQ(dos::ToHostPath("C:\\TMP"), std::optional<std::string>("/tmp"));
  EXPECT_EQ(dos::FromHostPath(Host("sub/file.txt")), "D:\\SUB\\FILE.TXT");
  EXPECT_EQ(dos::FromHostPath(root_), "D:\\");
  EXPECT_EQ(dos::FromHostPath(root2_ + "/"), "E:\\");
  EXPECT_EQ(dos::DriveRoot('d'), root_);
  EXPECT_FALSE(dos::ToHostPath("F:\\X"));
  EXPECT_EQ(dos::LastError(), 15);
  // Children see the same table.
  std::string table = getenv("DOSDRIVES");
  EXPECT_NE(table.find("D=" + root_), std::string::npos);
}

TEST_F(DosPaths, StartupTranslatesTheWorkingDirectory) {
  MakeDir("work");
  MakeDir("work/My Stuff");
  // The working directory has to be set before the table is read, since InitFromTable works out
  // the current drive and directory from it.
  ASSERT_EQ(chdir(Host("work/My Stuff").c_str()), 0);
  dos::InitFromTable("D=" + root_);
  EXPECT_EQ(dos::GetDrive(), 3);
  std::string dir;
  // Two numberings meet here. GetDrive counts from 0, so D is 3 and G is 6, while
  // GetCurrentDirectory counts from 1, so G is 7 and 0 stands for the current drive. The result
  // has neither drive letter nor leading backslash.
  ASSERT_EQ(dos::GetCurrentDirectory(0, dir), 0);
  EXPECT_EQ(dir, "WORK\\" + names83::Alias("My Stuff"));
  // Longest mount wins: a drive on a subdirectory of D's root.
  dos::InitFromTable("D=" + root_ + ";G=" + Host("work"));
  // Both D and G cover the host directory, and G wins because its root is the longer match.
  EXPECT_EQ(dos::GetDrive(), 6);
  ASSERT_EQ(dos::GetCurrentDirectory(7, dir), 0);
  EXPECT_EQ(dir, names83::Alias("My Stuff"));
}

TEST_F(DosPaths, ProcessFollowsTheCurrentDriveAndDirectory) {
  MakeDir("a");
  MakeDir("a/b");
  // Each drive remembers its own directory, so A\B is only noted here and takes effect on the
  // process once D is selected.
  ASSERT_EQ(dos::ChangeDirectory("D:\\A\\B"), 0);  // D is not current: the process stays
  EXPECT_NE(HostCwd(), Host("a/b"));
  ASSERT_EQ(dos::SelectDrive(3), 0);
  EXPECT_EQ(HostCwd(), Host("a/b"));
  ASSERT_EQ(dos::ChangeDirectory(".."), 0);
  EXPECT_EQ(HostCwd(), Host("a"));
  std::string dir;
  dos::GetCurrentDirectory(4, dir);
  EXPECT_EQ(dir, "A");
  // A failed change must leave both the remembered directory and the process where they were.
  EXPECT_EQ(dos::ChangeDirectory("D:\\NOSUCH"), -1);
  EXPECT_EQ(dos::LastError(), 3);
  EXPECT_EQ(HostCwd(), Host("a"));
  ASSERT_EQ(dos::SelectDrive(2), 0);
  // Number 25 would be drive Z, which is not mounted.
  EXPECT_EQ(dos::SelectDrive(25), -1);
  EXPECT_EQ(dos::LastError(), 15);
}

TEST_F(DosPaths, AliasAndHostNameBothResolve) {
  MakeFile("My Documents", "docs");
  MakeFile("longfilename.txt", "long");
  std::string alias = names83::Alias("My Documents");
  EXPECT_EQ(dos::ToHostPath("D:\\" + alias), Host("My Documents"));
  EXPECT_EQ(dos::ToHostPath("D:\\MY DOCUMENTS"), Host("My Documents"));
  EXPECT_EQ(dos::ToHostPath("d:\\" + names83::UpperCase(alias)), Host("My Documents"));
  EXPECT_EQ(ReadDos("D:\\" + names83::Alias("longfilename.txt")), "long");
  EXPECT_EQ(ReadDos("D:\\LONGFILENAME.TXT"), "long");
}

TEST_F(DosPaths, CaseTwinsResolveToTheirOwnFiles) {
  MakeFile("README", "upper");
  MakeFile("readme", "lower");
  MakeFile("ReadMe", "mixed");
  dos::FindData f;
  std::vector<std::string> names;
  for (int r = dos::FindFirst("D:\\*.*", 0, f); r == 0; r = dos::FindNext(f)) names.push_back(f.name);
  ASSERT_EQ(names.size(), 3u);
  std::set<std::string> contents;
  for (const std::string& n : names) contents.insert(ReadDos("D:\\" + n));
  EXPECT_EQ(contents, (std::set<std::string>{"upper", "lower", "mixed"}));
  // When several host names differ only in case, the one spelled exactly as asked wins, so README
  // reaches "upper".
  EXPECT_EQ(ReadDos("D:\\README"), "upper");
}

TEST_F(DosPaths, DotDotNeverLeavesTheDrive) {
  // Surplus ".." steps are dropped at the drive's root. None of these names exist, so the rest of
  // the path is passed on as typed.
  EXPECT_EQ(dos::ToHostPath("D:\\..\\..\\ETC\\PASSWD"), Host("ETC/PASSWD"));
  EXPECT_EQ(dos::ToHostPath("D:\\A\\..\\..\\B"), Host("B"));
  EXPECT_EQ(dos::ToHostPath("D:/./x/../Y"), Host("Y"));
  // Under /tmp the root lies two levels deep, so the path climbs to /x. That is outside D and
  // falls to C.
  EXPECT_EQ(dos::FromHostPath(root_ + "/../../x"), "C:\\X");
}

TEST_F(DosPaths, CommandLineArguments) {
  MakeDir("work");
  MakeDir("work/My Documents");
  MakeFile("work/data.zip");
  MakeFile("work/Other.zip");
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  ASSERT_EQ(dos::SelectDrive(3), 0);
  std::string alias = names83::Alias("My Documents");
  struct Case { std::string arg, dos; };
  const Case cases[] = {
      {"My Documents", "D:\\WORK\\" + alias},
      {"./My Documents/../data.zip", "D:\\WORK\\DATA.ZIP"},
      {"../work/Other.zip[.ZIP]", "D:\\WORK\\OTHER.ZIP[.ZIP]"},
      {"data.zip[.zip]", "D:\\WORK\\DATA.ZIP[.zip]"},
      {"nosuch/Sub Dir", "D:\\WORK\\NOSUCH\\SUB DIR"},
      {".", "D:\\WORK"},
      {"..", "D:\\"},
      {"D:\\WORK\\MY DOCUMENTS", "D:\\WORK\\" + alias},
      {"e:", "E:\\"},
      {root_ + "/work/My Documents", "D:\\WORK\\" + alias},
      {"/", "C:\\"},
  };
  // Relative arguments start from D:\WORK, names that exist turn into their DOS names and missing
  // ones are only upper-cased. A suffix in brackets stays exactly as typed: data.zip[.zip] becomes
  // DATA.ZIP[.zip].
  for (const Case& c : cases) EXPECT_EQ(dos::ArgumentToDosPath(c.arg), c.dos) << c.arg;
}

TEST_F(DosPaths, PathsInsideTheTemporaryDirectory) {
  // No MakeDirectory comes first: resolving a path inside the temporary directory is enough to
  // create it.
  std::optional<std::string> file = dos::ToHostPath("C:\\TEVTMP.$$$\\TMP3.$$$");
  ASSERT_TRUE(file);
  std::optional<std::string> dir = dos::TemporaryHostDirectory();
  ASSERT_TRUE(dir);
  EXPECT_EQ(*file, *dir + "/TMP3.$$$");
  struct stat st;
  // lstat does not follow links, so a link standing in for the directory would fail the check.
  // Mode 0700 keeps other users out.
  ASSERT_EQ(lstat(dir->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(dos::FromHostPath(*dir + "/TMP3.$$$"), "C:\\TEVTMP.$$$\\TMP3.$$$");
  dos::RemoveTemporaryDirectory();
  EXPECT_NE(lstat(dir->c_str(), &st), 0);
}

}  // namespace
