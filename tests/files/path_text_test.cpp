// Path texts: joining and normalising, full paths of drives and their current directories,
// and the default-directory switch with its failure.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "names/path_text.h"
#include "files/default_directory.h"
#include "files_fixture.h"
#include "platform/dos/dos.h"

namespace {

struct JoinCase {
  const char* name;  // the case's name in the test list: letters, digits and "_" only
  const char* directory;
  const char* relative;
  const char* expected;
};

// A failing case prints its texts, not the bytes of the struct.
void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << '"' << c.directory << "\" + \"" << c.relative << '"';
}

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, Joins) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(TakeText(JoinPath(c.directory, c.relative)), c.expected)
      << c.directory << " + " << c.relative;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinPathTest,
    ::testing::Values(
        JoinCase{"ParentThenName", "C:\\A\\B", "..\\C", "C:\\A\\C"},
        JoinCase{"ParentOfTheRoot", "C:\\", "..\\X", "C:\\X"},
        JoinCase{"CurrentThenName", "C:\\A", ".\\B", "C:\\A\\B"},
        JoinCase{"UpToTheRoot", "C:\\WORK", "..", "C:"},
        JoinCase{"ParentInsideTheDirectory", "C:\\A\\..\\X", "", "C:\\X"},
        JoinCase{"NeverAboveTheRoot", "C:\\A\\B", "..\\..\\..\\X", "C:\\X"},
        JoinCase{"NameOnADrive", "C:", "x.txt", "C:\\X.TXT"},
        JoinCase{"OneLeadingBackslashSkipped", "C:\\A\\", "\\b", "C:\\A\\B"},
        JoinCase{"NoDirectory", "", "a\\b", "A\\B"},
        JoinCase{"NoRelativePath", "C:\\A", "", "C:\\A"},
        JoinCase{"CurrentAtTheRoot", "C:\\.", "", "C:"},
        // components that only begin with dots are names, not steps
        JoinCase{"NamesBeginningWithDots", "C:\\A", "..X\\.B", "C:\\A\\..X\\.B"},
        JoinCase{"DollarNames", "C:\\TEVTMP.$$$", "TMP1.$$$", "C:\\TEVTMP.$$$\\TMP1.$$$"}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

using PathTextTest = FilesTest;

TEST_F(PathTextTest, FullPathOfDrivesAndTheirCurrentDirectories) {
  MakeDir("WORK");
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  EXPECT_EQ(TakeText(FullPath("D:")), "D:");
  EXPECT_EQ(TakeText(FullPath("D:\\")), "D:");
  EXPECT_EQ(TakeText(FullPath("D:.")), "D:\\WORK");
  EXPECT_EQ(TakeText(FullPath("d:sub\\..\\x")), "D:\\WORK\\X");
  EXPECT_EQ(TakeText(FullPath("D:\\a\\b")), "D:\\A\\B");
  EXPECT_EQ(TakeText(CurrentDirectoryOf("D:")), "D:\\WORK");
  ASSERT_EQ(dos::ChangeDirectory("D:\\"), 0);
  EXPECT_EQ(TakeText(CurrentDirectoryOf("d")), "D:\\");
  EXPECT_EQ(TakeText(FullPath("D:.")), "D:");
}

TEST_F(PathTextTest, FullPathWithoutDriveUsesTheCurrentDrive) {
  MakeDir("WORK");
  ASSERT_EQ(SetDefaultDirectory("D:\\WORK"), 0);
  EXPECT_EQ(TakeText(FullPath("a.txt")), "D:\\WORK\\A.TXT");
  EXPECT_EQ(TakeText(FullPath("\\b")), "D:\\B");
  EXPECT_EQ(TakeText(CurrentDirectoryOf(nullptr)), "D:\\WORK");
}

TEST_F(PathTextTest, SetDefaultDirectorySelectsTheDriveAndItsDirectory) {
  MakeDir("WORK");
  ASSERT_EQ(SetDefaultDirectory("D:\\WORK"), 0);
  EXPECT_EQ(dos::GetDrive(), 3);
  EXPECT_EQ(SetDefaultDirectory("D:\\WORK"), 0);  // already there
  EXPECT_EQ(SetDefaultDirectory("D:"), 0);         // two characters: the root
  EXPECT_EQ(TakeText(CurrentDirectoryOf(nullptr)), "D:\\");
  EXPECT_TRUE(log_.entries.empty());
}

TEST_F(PathTextTest, SetDefaultDirectoryFailureIsReportedAndNeverSuccess) {
  ASSERT_EQ(SetDefaultDirectory("C:\\"), 0);
  log_.answers = {1, 2};  // continued, then abandoned: a failure either way
  EXPECT_NE(SetDefaultDirectory("D:\\MISSING"), 0);
  EXPECT_NE(SetDefaultDirectory("D:\\MISSING"), 0);
  EXPECT_EQ(dos::GetDrive(), 2);  // the drive current on entry again
  ASSERT_EQ(log_.entries.size(), 2u);
  EXPECT_EQ(log_.entries[0].text,
            "Failure in setting default directory to D:\\MISSING.\n\nPath not found\n\nError code : 3");
}

}  // namespace
