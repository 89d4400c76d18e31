// Deleting and renaming: whole trees with hidden files, the root refused, masks that match
// nothing, the current directory moved out, read-only files, links removed as links (their
// targets survive), failing removals reported, the directory model told, renames that never
// replace an existing entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dirmodel/file_dir.h"
#include "names/name_entry.h"
#include "names/path_text.h"
#include "files/default_directory.h"
#include "writes/delete_tree.h"
#include "foundation/collection.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using DeleteTreeTest = TreeOpsTest;

// Passing nullptr asks about the current drive; a letter such as "D" asks about that drive whether
// or not it is current.
std::string CurrentOf(const char* drive) { return TakeText(CurrentDirectoryOf(drive)); }

// The names of a FileDir's file list.
Texts NamesOf(FileDir* d) {
  Texts names;
  ForEachItem(d->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    // A std::string cannot be built from a null pointer, so an entry without a name is left out of
    // the result.
    if (entry->name != nullptr) names.push_back(entry->name);
  });
  return names;
}

// The last argument decides whether the refusal is shown: with 0 there is one message, with 1 the
// call fails silently. A.TXT must survive both runs.
TEST_F(DeleteTreeTest, RootIsNeverDeleted) {
  MakeFile("A.TXT", "a");
  EXPECT_FALSE(DeleteTree(Path("D:\\").get(), nullptr, 0).ok());
  EXPECT_EQ(Shown(), (Texts{"Can't delete root directory: D:"}));
  log_.entries.clear();
  EXPECT_FALSE(DeleteTree(Path("D:\\").get(), nullptr, 1).ok());
  EXPECT_TRUE(log_.entries.empty());
  EXPECT_TRUE(Exists("A.TXT"));
}

// The null mask means the directory T itself goes, not just its content.
TEST_F(DeleteTreeTest, WholeTreeGoesWithHiddenFilesAndProgressNotices) {
  MakeDir("T");
  MakeDir("T/SUB");
  MakeDir("T/SUB/DEEP");
  MakeFile("T/A.TXT", "a");
  MakeFile("T/.hidden", "h");
  MakeFile("T/SUB/DEEP/B.TXT", "b");
  MakeFile("KEEP.TXT", "k");
  EXPECT_TRUE(DeleteTree(Path("D:\\T").get(), nullptr, 0).ok());
  EXPECT_FALSE(Exists("T"));
  EXPECT_TRUE(Exists("KEEP.TXT"));
  // One notice per directory, the outer one before those inside it, and none for single files.
  EXPECT_EQ(Shown(), (Texts{"notice: Deleting D:\\T", "notice: Deleting D:\\T\\SUB",
                            "notice: Deleting D:\\T\\SUB\\DEEP"}));
  EXPECT_EQ(log_.openNotices, 0);
}

// The cases share one tree and run in table order. No case may log anything, although quiet is 0:
// a failure to match or to search shows only in the result.
TEST_F(DeleteTreeTest, MasksSelectEntriesAndNothingMatchedIsFailure) {
  MakeDir("T");
  MakeDir("T/EMPTY");
  MakeFile("T/A.TXT", "a");
  MakeFile("T/B.DOC", "b");
  struct Case {
    const char* directory;
    const char* mask;
    int result;
  } cases[] = {
      {"D:\\T", "*.XYZ", 1},    // nothing matched
      {"D:\\T\\EMPTY", "*.*", 0},  // an empty directory searched with "*.*" succeeds
      {"D:\\T", "*.TXT", 0},
      {"D:\\NOSUCH", "*.*", 1},  // cannot be searched: not an empty success
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeleteTree(Path(c.directory).get(), c.mask, 0).ok(), c.result == 0) << c.directory << " " << c.mask;
  EXPECT_TRUE(log_.entries.empty());
  EXPECT_FALSE(Exists("T/A.TXT"));
  EXPECT_TRUE(Exists("T/B.DOC"));
  EXPECT_TRUE(Exists("T/EMPTY"));
}

// D:'s current directory lies one level below the deleted tree, so stepping up a single level
// would still leave it inside. It has to land on P, the parent of what was deleted.
TEST_F(DeleteTreeTest, CurrentDirectoryIsMovedToTheParentOfTheDeletedTree) {
  MakeDir("P");
  MakeDir("P/T");
  MakeDir("P/T/SUB");
  int before = dos::GetDrive();
  ASSERT_EQ(dos::ChangeDirectory("D:\\P\\T\\SUB"), 0);
  EXPECT_TRUE(DeleteTree(Path("D:\\P\\T").get(), nullptr, 0).ok());
  EXPECT_FALSE(Exists("P/T"));
  EXPECT_EQ(CurrentOf("D"), "D:\\P");
  EXPECT_EQ(dos::GetDrive(), before);  // the drive current before stays current

  // The same on the current drive: the process follows.
  MakeDir("P/U");
  ASSERT_EQ(SetDefaultDirectory("D:\\P\\U"), 0);
  // Here the directory is named by a mask inside its parent rather than by its own path with no
  // mask; the current directory must move out just the same.
  EXPECT_TRUE(DeleteTree(Path("D:\\P").get(), "U", 0).ok());
  EXPECT_FALSE(Exists("P/U"));
  EXPECT_EQ(CurrentOf(nullptr), "D:\\P");
  char here[4096];
  // getcwd fails when the process still stands in a removed directory, and the assertion stops the
  // test before a string is built from null.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(std::string(here), Host("P"));
}

TEST_F(DeleteTreeTest, ReadOnlyFileStopsTheDeletionWithoutAMessageOfItsOwn) {
  MakeDir("T");
  MakeFile("T/A.TXT", "a");
  MakeFile("T/B.TXT", "read-only");
  MakeFile("T/C.TXT", "c");
  // The host lets a file of mode 0444 be unlinked as long as its directory is writable, so the
  // refusal has to come from the delete code itself.
  ASSERT_EQ(chmod(Host("T/B.TXT").c_str(), 0444), 0);
  std::string out = RunUnprivileged([] {
    MessageLog log;
    int r = (DeleteTree(ParsePath("D:\\T").get(), "*.*", 0).ok() ? 0 : 1);
    std::printf("%d %zu", r, log.entries.size());
  });
  EXPECT_EQ(out, "1 0");
  EXPECT_FALSE(Exists("T/A.TXT"));  // entries before it stay deleted
  EXPECT_TRUE(Exists("T/B.TXT"));
  // C.TXT shows that the deletion stops at the first refusal instead of skipping B.TXT and going
  // on.
  EXPECT_TRUE(Exists("T/C.TXT"));
}

TEST_F(DeleteTreeTest, FailingDirectoryRemovalIsReportedUnlessQuiet) {
  MakeDir("T");
  MakeDir("T/SUB");
  // Without write permission on T the host refuses to remove SUB. Root would not be held back by
  // the mode, hence the unprivileged run. SUB survives the first pass, so the quiet pass meets the
  // same failure.
  ASSERT_EQ(chmod(Host("T").c_str(), 0555), 0);
  std::string out = RunUnprivileged([] {
    for (int quiet : {0, 1}) {
      MessageLog log;
      int r = (DeleteTree(ParsePath("D:\\T").get(), "*.*", quiet).ok() ? 0 : 1);
      // An entry whose question is -1 prints as nothing. The cut at 40 characters keeps exactly
      // the first line with its newline, so the text after it does not matter.
      std::printf("%d|%s\n", r, log.entries.empty() || log.entries.back().question == -1 ? "" : log.entries.back().text.substr(0, 40).c_str());
    }
  });
  EXPECT_EQ(out, "1|Failure in removing directory D:\\T\\SUB.\n\n1|\n");
  EXPECT_TRUE(Exists("T/SUB"));
}

TEST_F(DeleteTreeTest, LinksAreRemovedAsLinksAndTheirTargetsSurvive) {
  std::string outside = MakeHostTempDir("outside");
  ASSERT_FALSE(outside.empty());
  ASSERT_EQ(mkdir((outside + "/DATA").c_str(), 0755), 0);
  {
    std::FILE* f = std::fopen((outside + "/DATA/PRECIOUS.TXT").c_str(), "w");
    std::fputs("precious", f);
    std::fclose(f);
  }
  MakeDir("T");
  Link(outside + "/DATA", "T/DIRLINK");
  Link(outside + "/DATA/PRECIOUS.TXT", "T/FILELINK.TXT");
  // A link to nothing must go too: left behind, it would keep T from being empty and T could not
  // be removed.
  Link(outside + "/NOWHERE", "T/DANGLING");
  EXPECT_TRUE(DeleteTree(Path("D:\\T").get(), nullptr, 0).ok());
  EXPECT_FALSE(Exists("T"));
  struct stat st;
  EXPECT_EQ(stat((outside + "/DATA").c_str(), &st), 0);
  EXPECT_EQ(ReadHost(outside + "/DATA/PRECIOUS.TXT"), "precious");
  // A link named directly goes itself.
  MakeDir("U");
  Link(outside + "/DATA", "U/L");
  EXPECT_TRUE(DeleteTree(Path("D:\\U\\L").get(), nullptr, 0).ok());
  EXPECT_FALSE(Exists("U/L"));
  EXPECT_EQ(ReadHost(outside + "/DATA/PRECIOUS.TXT"), "precious");
  RemoveHostTree(outside);
}

TEST_F(DeleteTreeTest, TheDirectoryModelForgetsWhatWent) {
  MakeDir("T");
  MakeDir("T/SUB");
  MakeFile("T/A.TXT", "a");
  MakeFile("T/B.TXT", "b");
  MakeFile("T/SUB/C.TXT", "c");
  Ref<FileDir> top(FileDirFor(Adopt(Single(ParsePath("D:\\T").Take())), 0, nullptr));
  // Both views are read before anything is deleted, so that there is something to forget. Holding
  // sub to the end also keeps its address from being reused, which the pointer comparison below
  // relies on.
  Ref<FileDir> sub(FileDirFor(Adopt(Single(ParsePath("D:\\T\\SUB").Take())), 0, nullptr));
  ASSERT_TRUE(top && sub);
  EXPECT_EQ(NamesOf(top.get()), (Texts{"A.TXT", "B.TXT", "SUB"}));
  EXPECT_TRUE(DeleteTree(Path("D:\\T").get(), "A.TXT", 0).ok());
  EXPECT_EQ(NamesOf(top.get()), (Texts{"B.TXT", "SUB"}));  // taken out without reading
  EXPECT_TRUE(DeleteTree(Path("D:\\T").get(), "SUB", 0).ok());
  EXPECT_EQ(NamesOf(top.get()), (Texts{"B.TXT"}));
  Ref<FileDir> again(FileDirFor(Adopt(Single(ParsePath("D:\\T\\SUB").Take())), 0, nullptr));
  EXPECT_NE(again.get(), sub.get());  // the view below the deleted tree is read again
}

TEST_F(DeleteTreeTest, RenameMovesAndNeverReplaces) {
  MakeDir("T");
  MakeDir("T/SUB");
  MakeFile("T/A.TXT", "a");
  MakeFile("T/B.TXT", "b");
  Ref<PathName> t = Path("D:\\T");
  Ref<FileDir> before(FileDirFor(Adopt(Single(ParsePath("D:\\T").Take())), 0, nullptr));
  EXPECT_TRUE(RenameEntry(t.get(), "A.TXT", "C.TXT").ok());
  EXPECT_EQ(ReadHost(Host("T/C.TXT")), "a");
  EXPECT_FALSE(Exists("T/A.TXT"));
  Ref<FileDir> after(FileDirFor(Adopt(Single(ParsePath("D:\\T").Take())), 0, nullptr));
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(NamesOf(after.get()), (Texts{"B.TXT", "C.TXT", "SUB"}));

  log_.entries.clear();
  // The new name may carry a path, which is taken from the directory given and not from the root:
  // the file ends up in T\SUB.
  EXPECT_TRUE(RenameEntry(t.get(), "B.TXT", "SUB\\B.TXT").ok());  // a move within the drive
  EXPECT_EQ(ReadHost(Host("T/SUB/B.TXT")), "b");
  EXPECT_TRUE(log_.entries.empty());

  MakeFile("T/D.TXT", "d");
  // C.TXT exists since the first rename. The host's plain rename would replace it without a word,
  // so RenameEntry has to refuse by itself.
  EXPECT_FALSE(RenameEntry(t.get(), "D.TXT", "C.TXT").ok());
  ASSERT_EQ(log_.entries.size(), 1u);
  // Only the start of the message is compared; what follows the blank line is left open.
  EXPECT_EQ(log_.entries[0].text.rfind("Failure in D:\\T\\D.TXT \nbeing renamed to\n D:\\T\\C.TXT.\n\n", 0), 0u)
      << log_.entries[0].text;
  EXPECT_EQ(ReadHost(Host("T/C.TXT")), "a");
  EXPECT_EQ(ReadHost(Host("T/D.TXT")), "d");
}

}  // namespace
