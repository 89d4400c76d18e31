// What the write operations say when they do not succeed: which way it went (refused before
// anything changed, declined by the user, failed), the system's error and the path, for a
// caller that must tell these apart or name the failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "writes/copy_tree.h"
#include "writes/delete_tree.h"
#include "foundation/result.h"
#include "platform/dos/dos_errors.h"
#include "tree_ops_fixture.h"

namespace {

class WriteResults : public TreeOpsTest {};

TEST_F(WriteResults, EachFailureSaysItsKindErrorAndPath) {
  using Kind = Result::Kind;
  struct Case {
    const char* label;
    std::function<Result()> run;
    Kind kind;
    int error;
    std::string path;
  } cases[] = {
      {"rename onto a taken name", [] { return RenameEntry(Path("D:\\T").get(), "A.TXT", "B.TXT"); },
       Kind::kFailed, dos::kFileExists, "D:\\T\\A.TXT"},
      {"rename to ..", [] { return RenameEntry(Path("D:\\T").get(), "A.TXT", ".."); }, Kind::kRefused, 0,
       "D:\\T\\.."},
      {"directory over a file", [] { return EnsureDirectory(Path("D:\\T\\A.TXT\\SUB").get()); },
       Kind::kRefused, 0, "D:\\T\\A.TXT"},
      {"copy from a missing directory", [] { return CopyTree(Path("D:\\NOSUCH").get(), Path("D:\\T").get(), "*.*", 1); },
       Kind::kFailed, dos::kPathNotFound, "D:\\NOSUCH"},
      {"copy into a missing directory", [] { return CopyTree(Path("D:\\T").get(), Path("D:\\NOSUCH").get(), "*.*", 1); },
       Kind::kFailed, dos::kPathNotFound, "D:\\NOSUCH"},
      {"copy with a blank mask", [] { return CopyTree(Path("D:\\T").get(), Path("D:\\U").get(), "  ", 1); },
       Kind::kRefused, 0, ""},
      {"copy of nothing that matches", [] { return CopyTree(Path("D:\\T").get(), Path("D:\\U").get(), "*.DOC", 1); },
       Kind::kFailed, 0, "D:\\T"},
      {"delete of the drive's root", [] { return DeleteTree(Path("D:\\").get(), nullptr, 1); }, Kind::kRefused, 0,
       "D:\\"},
      {"delete of nothing that matches", [] { return DeleteTree(Path("D:\\T").get(), "*.DOC", 1); },
       Kind::kFailed, 0, "D:\\T"},
  };
  MakeDir("T");
  MakeDir("U");
  MakeFile("T/A.TXT", "a");
  MakeFile("T/B.TXT", "b");
  const std::string before = Snapshot(root_);
  for (const Case& c : cases) {
    Result result = c.run();
    EXPECT_FALSE(result.ok()) << c.label;
    EXPECT_EQ(result.kind, c.kind) << c.label;
    EXPECT_EQ(result.error, c.error) << c.label;
    EXPECT_EQ(result.path, c.path) << c.label;
    EXPECT_NE(result.what, nullptr) << c.label;
    EXPECT_EQ(Snapshot(root_), before) << c.label;  // nothing changed on the way
  }
}

TEST_F(WriteResults, ADirectoryTheUserWouldNotHaveCreatedIsDeclined) {
  log_.answers = {2};  // the notice that it must be created is abandoned
  Result result = EnsureDirectory(Path("D:\\NEW").get());
  EXPECT_EQ(result.kind, Result::Kind::kDeclined);
  EXPECT_FALSE(Exists("NEW"));
  EXPECT_TRUE(EnsureDirectory(Path("D:\\NEW").get()).ok());  // continued: made
  EXPECT_TRUE(Exists("NEW"));
}

}  // namespace
