// The copy command's question on a real terminal: asked only when the copy really replaces
// something, and then saying what (a change of kind with what it destroys); the answer no
// leaves the destination as it was, yes lets exactly the named change happen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

using Names = std::vector<std::string>;

class CopyQuestion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tree.Dir("d/A", "1995-02-03 04:05:06");
    tree.TextFile("d/A/Http", "the source's Http\n", "1994-05-01 12:30:44");
    tree.Dir("d/SHARED", "1995-02-03 04:05:06");
    ASSERT_EQ(symlink("../SHARED", tree.Host("d/A/LOGS").c_str()), 0);
    tree.Dir("d/B", "1995-02-03 04:05:06");
    tree.TextFile("d/B/HTTP", "another file\n", "1994-05-01 12:30:44");
    tree.Dir("d/B/LOGS", "1995-02-03 04:05:06");
    tree.TextFile("d/B/LOGS/one.log", "12345", "1994-05-01 12:30:44");
    tree.TextFile("d/B/LOGS/two.log", "1234567890", "1994-05-01 12:30:44");
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  void Start(const std::vector<std::string>& args) {
    tev = StartTev(tree, args, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("FILE-NAME----")) << Dump(*tev);
  }
  // Replaces the text of the field that has the keyboard.
  void Retype(const std::string& text) {
    for (int i = 0; i < 40; ++i) tev->Keys({"BSpace"});
    tev->Type(text);
  }
  // Opens the copy dialog, types the destination and the mask, and starts the copy.
  void Copy(const std::string& destination, const std::string& mask) {
    tev->Keys({"M-c"});
    ASSERT_TRUE(tev->WaitFor("Destination Path Templates")) << Dump(*tev);
    Retype(destination);
    tev->Keys({"Tab", "Tab", "Tab"});
    Retype(mask);
    tev->Keys({"Enter"});
  }
  bool LogsIsADirectory() {
    struct stat st;
    return lstat(tree.Host("d/B/LOGS").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  tevtest::TreeFixture tree{"copyquestion"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(CopyQuestion, ACopyThatReplacesNothingAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  // The source's Http shows as HTTP, but lands beside B's HTTP: nothing is overwritten.
  ASSERT_NO_FATAL_FAILURE(Copy("D:\\B", "HTTP"));
  ASSERT_TRUE(WaitGone(*tev, "Destination Path")) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "will be overwritten!"), -1) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/B")), (Names{"HTTP", "Http", "LOGS"}));
  EXPECT_TRUE(StillRunning(*tev));
}

TEST_F(CopyQuestion, AChangeOfKindIsNamedWithWhatItDestroysAndHappensOnlyOnYes) {
  ASSERT_NO_FATAL_FAILURE(Start({"A"}));
  for (const char* answer : {"n", "y"}) {
    ASSERT_NO_FATAL_FAILURE(Copy("D:\\B", "LOGS"));
    ASSERT_TRUE(tev->WaitFor("will be overwritten!")) << Dump(*tev);
    const auto screen = tev->Screen();
    EXPECT_NE(FindContaining(screen, "Regular or directory files"), -1) << Dump(*tev);
    EXPECT_NE(FindContaining(screen, "D:\\B\\LOGS: a directory (2 entries, 15 bytes) becomes a"), -1) << Dump(*tev);
    tev->Type(answer);
    ASSERT_TRUE(WaitGone(*tev, "will be overwritten!")) << Dump(*tev);
    if (std::string(answer) == "n") {
      EXPECT_TRUE(LogsIsADirectory());
      EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/B/LOGS")), (Names{"one.log", "two.log"}));
      tev->Keys({"Escape"});
      ASSERT_TRUE(WaitGone(*tev, "Destination Path")) << Dump(*tev);
    }
  }
  ASSERT_TRUE(WaitGone(*tev, "Destination Path")) << Dump(*tev);
  EXPECT_FALSE(LogsIsADirectory());
  char target[64] = {};
  EXPECT_GT(readlink(tree.Host("d/B/LOGS").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), "../SHARED");
  EXPECT_TRUE(StillRunning(*tev));
}

TEST_F(CopyQuestion, TheHostNamesViewNamesHostPaths) {
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "A"}));
  ASSERT_NO_FATAL_FAILURE(Copy(tree.Host("d/B"), "logs"));
  ASSERT_TRUE(tev->WaitFor("will be overwritten!")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "/B/LOGS: a directory (2 entries, 15 bytes)"), -1) << Dump(*tev);
  tev->Type("n");
  ASSERT_TRUE(WaitGone(*tev, "will be overwritten!")) << Dump(*tev);
  EXPECT_TRUE(LogsIsADirectory());
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Destination Path")) << Dump(*tev);
}

// In the host-names view the copy's mask starts as the row's own name, which names that row
// there (its 8.3 alias would name nothing, for the mask matches host names in this view).
TEST_F(CopyQuestion, TheRowsNameCopiesThatRowInTheHostNamesView) {
  tree.TextFile("d/A/a long name.txt", "long\n", "1994-05-01 12:30:44");
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "A"}));
  tev->Keys({"Down"});
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("Destination Path Templates")) << Dump(*tev);
  EXPECT_NE(FindContaining(tev->Screen(), "a long name.txt"), -1) << Dump(*tev);
  Retype(tree.Host("d/B"));
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Destination Path Templates")) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/B")), (Names{"HTTP", "LOGS", "a long name.txt"}));
}

// A copy that failed is no copy that was done, however its message is left: neither Enter
// (the dialog stays for another try) nor Esc (the command is over) adds the destination to
// the shown paths, and the read-only file it could not replace keeps its bytes.
TEST_F(CopyQuestion, AFailedCopyDoesNotShowItsDestinationHoweverItsMessageIsLeft) {
  tree.TextFile("d/A/SAME.TXT", "the new bytes\n", "1994-05-01 12:30:44");
  tree.TextFile("d/B/SAME.TXT", "the old bytes\n", "1994-05-01 12:30:44");
  tree.ReadOnly("d/B/SAME.TXT");
  // A read-only file is one only for a user who is not root.
  constexpr int kNobody = 65534;
  if (geteuid() == 0) tree.GiveTo(kNobody);
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (const char* leave : {"Enter", "Escape"}) {
    SCOPED_TRACE(leave);
    tev = StartTev(tree, {"A"}, "d", {{'D', "d"}}, kNobody);
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("FILE-NAME----")) << Dump(*tev);
    ASSERT_NO_FATAL_FAILURE(Copy("D:\\B", "SAME.TXT"));
    ASSERT_TRUE(tev->WaitFor("will be overwritten!")) << Dump(*tev);
    tev->Type("y");
    ASSERT_TRUE(tev->WaitFor("couldn't open for writing")) << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor("Copy failed.")) << Dump(*tev);
    tev->Keys({leave});
    ASSERT_TRUE(WaitGone(*tev, "Copy failed.")) << Dump(*tev);
    if (std::string(leave) == "Enter") {
      EXPECT_NE(FindContaining(tev->Screen(), "Destination Path Templates"), -1) << Dump(*tev);
      tev->Keys({"Escape"});
    }
    ASSERT_TRUE(WaitGone(*tev, "Destination Path Templates")) << Dump(*tev);
    EXPECT_EQ(FindContaining(tev->Screen(), "D:\\B *.*"), -1) << Dump(*tev);
    EXPECT_NE(FindContaining(tev->Screen(), "D:\\A *.*"), -1) << Dump(*tev);
    EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/B")), (Names{"HTTP", "LOGS", "SAME.TXT"}));
    std::ifstream kept(tree.Host("d/B/SAME.TXT"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the old bytes\n");
    ExpectCleanEnd(tev.get());
    tev.reset();
  }
}

}  // namespace
}  // namespace viewertest
