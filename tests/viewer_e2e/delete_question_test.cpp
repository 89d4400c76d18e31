// The delete command on a real terminal: the question counts what will go, the mask means the
// names of the view the user is in, and what appears while the question is open stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

using Names = std::vector<std::string>;
const std::string kStamp = "1994-05-01 12:30:44";

class DeleteQuestion : public ::testing::Test {
 protected:
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  void Start(const std::vector<std::string>& args) {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tev = StartTev(tree, args, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("FILE-NAME----")) << Dump(*tev);
  }
  // Opens the delete dialog and types the mask into its field (which has the keyboard).
  void AskToDelete(const std::string& mask) {
    tev->Keys({"M-d"});
    ASSERT_TRUE(tev->WaitFor("Mask of files to delete")) << Dump(*tev);
    for (int i = 0; i < 20; ++i) tev->Keys({"BSpace"});
    tev->Type(mask);
    tev->Keys({"Enter"});
  }

  tevtest::TreeFixture tree{"delq"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

// In the host-names view "*." shows Makefile and README, and deletes those two: the dot-files,
// whose 8.3 names have no extension either, stay.
TEST_F(DeleteQuestion, StarDotInTheHostNamesViewDeletesWhatTheViewShows) {
  tree.Dir("d/A", kStamp);
  tree.TextFile("d/A/.bashrc", "alias l=ls\n", kStamp);
  tree.TextFile("d/A/.profile", "umask 022\n", kStamp);
  tree.Dir("d/A/.config", kStamp);
  tree.TextFile("d/A/.config/settings", "s\n", kStamp);
  tree.TextFile("d/A/Makefile", "all:\n", kStamp);
  tree.TextFile("d/A/README", "read me\n", kStamp);
  tree.TextFile("d/A/notes.txt", "notes\n", kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "A"}));
  ASSERT_NO_FATAL_FAILURE(AskToDelete("*."));
  ASSERT_TRUE(tev->WaitFor("will be destroyed!")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "2 files and 0 directories, 13 bytes in all."), -1) << Dump(*tev);
  tev->Type("y");
  ASSERT_TRUE(WaitGone(*tev, "will be destroyed!")) << Dump(*tev);
  ASSERT_TRUE(WaitGone(*tev, "Mask of files to delete")) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/A")), (Names{".bashrc", ".config", ".profile", "notes.txt"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/A/.config")), (Names{"settings"}));
}

// Files made while the question is on the screen were not counted: they stay, with the
// directory that holds them, and one message says so.
TEST_F(DeleteQuestion, WhatAppearsWhileTheQuestionIsOpenStays) {
  tree.Dir("d/A", kStamp);
  tree.TextFile("d/A/A.TXT", "aaaa\n", kStamp);
  tree.TextFile("d/A/B.TXT", "bb\n", kStamp);
  tree.Dir("d/A/SUB", kStamp);
  tree.TextFile("d/A/SUB/C.TXT", "c\n", kStamp);
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  ASSERT_NO_FATAL_FAILURE(AskToDelete("*.*"));
  ASSERT_TRUE(tev->WaitFor("will be destroyed!")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "D:\\A\\*.*"), -1) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "3 files and 1 directory, 10 bytes in all."), -1) << Dump(*tev);
  tree.TextFile("d/A/NEW.TXT", "new\n", kStamp);
  tree.TextFile("d/A/SUB/LATE.TXT", "late\n", kStamp);
  tev->Type("y");
  ASSERT_TRUE(tev->WaitFor("appeared or changed after the count")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "D:\\A\\NEW.TXT"), -1) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "appeared or changed after the count")) << Dump(*tev);
  ASSERT_TRUE(WaitGone(*tev, "Mask of files to delete")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Delete failed."), -1) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/A")), (Names{"NEW.TXT", "SUB"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/A/SUB")), (Names{"LATE.TXT"}));
}

}  // namespace
}  // namespace viewertest
