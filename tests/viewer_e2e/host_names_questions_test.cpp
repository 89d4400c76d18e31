// The host-names view names files by their host names everywhere it speaks of them: the
// headers of compare two copies, and the copy and delete questions, whose mask is matched
// against host names and shown as typed; and the path list, also for a tree that lacks the
// directory walked into.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

class HostNamesQuestions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tree.TextFile("d/A/longfilename.py", "x\n", "1999-01-01 00:00:00");
    tree.TextFile("d/B/longfilename.py", "yy\n", "1998-01-01 00:00:00");
    tree.TextFile("d/A/other.py", "o\n", "1999-01-01 00:00:00");
    tree.TextFile("d/A/LongDirName/inner.txt", "i\n", "1999-01-01 00:00:00");
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tev = StartTev(tree, {"-l", "A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(MoveCursorTo(*tev, "longfilename.py")) << Dump(*tev);
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }

  tevtest::TreeFixture tree{"hostquestions"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(HostNamesQuestions, TheDiffHeadersNameTheCopiesByHostPath) {
  tev->Keys({"M-w"});
  // The older copy (in B) first.
  ASSERT_TRUE(tev->WaitFor("--- " + tree.Host("d/B") + "/longfilename.py")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "+++ " + tree.Host("d/A") + "/longfilename.py"), -1) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "longfilename.py and")) << Dump(*tev);
}

TEST_F(HostNamesQuestions, TheDeleteQuestionShowsTheMaskAsTyped) {
  tev->Keys({"M-d"});
  ASSERT_TRUE(tev->WaitFor("Path from which to delete")) << Dump(*tev);
  tev->Keys({"BTab", "C-u"});
  tev->Type("*.py");
  tev->Keys({"Tab", "Enter"});  // from A
  ASSERT_TRUE(tev->WaitFor("will be destroyed!")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), tree.Host("d/A") + "/*.py"), -1) << Dump(*tev);
  tev->Type("n");
  ASSERT_TRUE(WaitGone(*tev, "will be destroyed!")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Path from which to delete")) << Dump(*tev);
}

TEST_F(HostNamesQuestions, TheCopyQuestionNamesTheFileByItsHostName) {
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("Destination Path Templates")) << Dump(*tev);
  // Source A (the row the list stands on); destination B from the templates.
  tev->Keys({"BTab", "Down", "Enter", "Enter"});
  ASSERT_TRUE(tev->WaitFor("will be overwritten!")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), tree.Host("d/B") + "/longfilename.py"), -1) << Dump(*tev);
  tev->Type("n");
  ASSERT_TRUE(WaitGone(*tev, "will be overwritten!")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Destination Path Templates")) << Dump(*tev);
}

// Walking into a directory that B lacks: the path list names B's missing directory by the
// row's host name, as it will be named when it is made, not by its alias.
TEST_F(HostNamesQuestions, ThePathListNamesAMissingDirectoryByTheRowsHostName) {
  tev->Keys({"Home"});
  ASSERT_TRUE(MoveCursorTo(*tev, "LongDirName")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor(tree.Host("d/A") + "/LongDirName *.*")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor(tree.Host("d/B") + "/LongDirName [DOES")) << Dump(*tev);  // the row wraps there
}

// A write refused inside an archive names the archive's path as the view does.
TEST(HostNamesArchiveMessage, TheArchiveMessageNamesTheHostPath) {
  tevtest::TreeFixture tree("hostarchive");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/plain.txt", "p\n", "1999-01-01 00:00:00");
  tree.Zip("d/A/ARCH.ZIP", {{"M.TXT", "member", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  auto tev = StartTev(tree, {"-l", "A", "A\\ARCH.ZIP"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(MoveCursorTo(*tev, "plain.txt")) << Dump(*tev);
  // Rename plain.txt in the archive's path: refused, by the archive's host path.
  tev->Keys({"M-n"});
  ASSERT_TRUE(tev->WaitFor("reName a file")) << Dump(*tev);
  tev->Keys({"Down", "Tab"});
  tev->Type("other.txt");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("is in an archive.")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), tree.Host("d/A/ARCH.ZIP") + " is in an archive."), -1) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "is in an archive.")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "reName a file")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
