// Remote trees on a real terminal: a tree served by rclone on 127.0.0.1 beside its copy on
// disk, shown in its own form in the path list, merged row by row, walked in step; a wrong
// password and a server that never answers told in a message while the program goes on; Esc
// ending a listing that hangs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/rclone_server.h"
#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

class RemoteTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    for (const std::string side : {"d/LOCAL", "d/SERVED"}) {
      tree.Dir(side + "/SUB", "1995-01-01 00:00:00");
      tree.Dir(side + "/KEPT", "1995-01-01 00:00:00");
      tree.TextFile(side + "/KEPT/K.TXT", "kept\n", "1998-01-01 00:00:00");
      tree.TextFile(side + "/SAME.TXT", "same\n", "1998-01-01 00:00:00");
    }
    // The same bytes, touched on the server since.
    tree.TextFile("d/LOCAL/TOUCHED.TXT", "touched\n", "1998-01-01 00:00:00");
    tree.TextFile("d/SERVED/TOUCHED.TXT", "touched\n", "1999-01-01 00:00:00");
    tree.TextFile("d/LOCAL/SUB/CHANGED.TXT", "one\n", "1998-01-01 00:00:00");
    tree.TextFile("d/SERVED/SUB/CHANGED.TXT", "two!\n", "1999-01-01 00:00:00");
    tree.TextFile("d/SERVED/ONLY.TXT", "only on the server\n", "1998-01-01 00:00:00");
  }
  void TearDown() override {
    if (tev) ExpectCleanEnd(tev.get());
  }
  void Start(const tevtest::RcloneServer& server, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {TEV_BINARY_DIR "/tev"};
    argv.insert(argv.end(), args.begin(), args.end());
    tevtest::TmuxOptions options = tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d"));
    options.Env(server.ConfigEntry());
    for (const std::string& entry : env) options.Env(entry);
    tev = std::make_unique<tevtest::TmuxSession>(argv, tree.Options(options, {{'D', "d"}}));
    ASSERT_TRUE(tev->Started()) << tev->Error();
  }

  // Alt-I with the path typed over the field's text.
  void Include(const std::string& path) {
    tev->Keys({"M-i"});
    ASSERT_TRUE(tev->WaitFor("Path to Include")) << Dump(*tev);
    for (int i = 0; i < 12; ++i) tev->Keys({"BSpace"});
    tev->Type(path);
    tev->Keys({"Enter"});
  }
  // Enter on every message until the local tree alone is shown again.
  void BackToTheLocalTree() {
    for (int i = 0; i < 3 && FindContaining(tev->Screen(), "Press the <Enter> key") >= 0; ++i) {
      tev->Keys({"Enter"});
      WaitGone(*tev, "Press the <Enter> key");
    }
    EXPECT_TRUE(WaitGone(*tev, "Press the <Enter> key")) << Dump(*tev);
    // The dialog stays open with the path typed, to be mended or left.
    ASSERT_TRUE(tev->WaitFor("Path to Include")) << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "Path to Include")) << Dump(*tev);
    ASSERT_TRUE(tev->WaitFor(" D:\\LOCAL *.*")) << Dump(*tev);
  }

  tevtest::TreeFixture tree{"remote"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(RemoteTree, ServedTreeIsMergedWithItsLocalCopyAndWalkedInStep) {
  tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, tree.Host("d/SERVED"));
  ASSERT_TRUE(server.Ready());
  Start(server, {"LOCAL", "srv:"});
  ASSERT_TRUE(tev->WaitFor("ONLY.TXT")) << Dump(*tev);
  const std::vector<std::string> rows = tev->Screen();
  // The remote in its own form; the local path as always.
  EXPECT_GE(FindContaining(rows, "srv: *.*"), 0) << Dump(*tev);
  EXPECT_GE(FindContaining(rows, "D:\\LOCAL *.*"), 0) << Dump(*tev);
  EXPECT_GE(FindContaining(rows, "ONLY.TXT ---- -2 ------- 19 1998-01-01 00:00:00 A---"), 0) << Dump(*tev);
  EXPECT_GE(FindContaining(rows, "SAME.TXT ---- 12 -------- 5 1998-01-01 00:00:00 A---"), 0) << Dump(*tev);
  // A file only the remote holds is fetched and browsed.
  ASSERT_TRUE(MoveCursorTo(*tev, "ONLY.TXT")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("srv:\\ONLY.TXT")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "SUB")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("srv:\\SUB *.*")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor("D:\\LOCAL\\SUB *.*")) << Dump(*tev);
  const std::vector<std::string> below = tev->Screen();
  EXPECT_GE(FindContaining(below, "CHANGED.TXT - -2 -------- 5 1999-01-01 00:00:00 A---"), 0) << Dump(*tev);
  EXPECT_GE(FindContaining(below, "              1-          4 1998-01-01 00:00:00 A---"), 0) << Dump(*tev);
}

TEST_F(RemoteTree, SubtreeStatusComparesTheRemoteTreeBelowEachFolder) {
  tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, tree.Host("d/SERVED"));
  ASSERT_TRUE(server.Ready());
  Start(server, {"LOCAL", "srv:"});
  // A served folder carries its own stamp: it is one row with its copy on disk.
  const std::string kept = "KEPT -------- 12 <+++DIR++> 1995-01-01 00:00:00 ----";
  const std::string sub = "SUB --------- 12 <+++DIR++> 1995-01-01 00:00:00 ----";
  ASSERT_TRUE(tev->WaitFor(kept)) << Dump(*tev);
  tev->Keys({"M-t"});
  ASSERT_TRUE(tev->WaitFor(kept + " identical below")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor(sub + " different below: 12")) << Dump(*tev);
}

TEST_F(RemoteTree, ContentIdentityReadsTheRemoteBytes) {
  tevtest::RcloneServer server(tevtest::RcloneServer::kWebdav, tree.Host("d/SERVED"));
  ASSERT_TRUE(server.Ready());
  Start(server, {"LOCAL", "srv:"});
  ASSERT_TRUE(tev->WaitFor("TOUCHED.TXT")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "TOUCHED.TXT")) << Dump(*tev);
  tev->Keys({"M-b"});
  ASSERT_TRUE(tev->WaitFor("same content: 12")) << Dump(*tev);
  const std::vector<std::string> rows = tev->Screen();
  const int marked = FindContaining(rows, "same content: 12");
  EXPECT_NE(rows[marked].find("TOUCHED.TXT"), std::string::npos) << Dump(*tev);
  // Below, the copies of CHANGED.TXT differ in size: nothing is marked the same there.
  tev->Keys({"Home"});
  ASSERT_TRUE(MoveCursorTo(*tev, "SUB")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("srv:\\SUB *.*")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "CHANGED.TXT")) << Dump(*tev);
  tev->Keys({"M-b"});
  EXPECT_FALSE(tev->WaitFor("same content", 1500)) << Dump(*tev);
}

TEST_F(RemoteTree, WrongPasswordIsToldAndTheViewGoesOn) {
  tevtest::RcloneServer server(tevtest::RcloneServer::kWebdav, tree.Host("d/SERVED"));
  ASSERT_TRUE(server.Ready());
  Start(server, {"LOCAL"});
  ASSERT_TRUE(tev->WaitFor("SAME.TXT")) << Dump(*tev);
  Include("badpw:");
  ASSERT_TRUE(tev->WaitFor("The remote tree badpw: cannot be read.")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("The server refused the login.")) << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(BackToTheLocalTree());
  // The same server with the right password is included from the dialog.
  Include("srv:");
  ASSERT_TRUE(tev->WaitFor(" srv: *.*")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("ONLY.TXT")) << Dump(*tev);
}

TEST_F(RemoteTree, AServerThatNeverAnswersTimesOutOrIsLeftWithEsc) {
  tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, tree.Host("d/SERVED"));
  ASSERT_TRUE(server.Ready());
  server.Pause();
  {
    SCOPED_TRACE("time-out");
    Start(server, {"LOCAL"}, {"RCLONE_CONTIMEOUT=2s", "RCLONE_TIMEOUT=2s"});
    ASSERT_TRUE(tev->WaitFor("SAME.TXT")) << Dump(*tev);
    Include("srv:");
    ASSERT_TRUE(tev->WaitFor("Listing srv:")) << Dump(*tev);
    ASSERT_TRUE(tev->WaitFor("did not answer in time", 20000)) << Dump(*tev);
    ASSERT_NO_FATAL_FAILURE(BackToTheLocalTree());
    ExpectCleanEnd(tev.get());
  }
  {
    SCOPED_TRACE("Esc");
    Start(server, {"LOCAL"});
    ASSERT_TRUE(tev->WaitFor("SAME.TXT")) << Dump(*tev);
    Include("srv:");
    ASSERT_TRUE(tev->WaitFor("Listing srv:")) << Dump(*tev);
    tev->Keys({"Escape"});
    EXPECT_TRUE(WaitGone(*tev, "Listing srv:")) << Dump(*tev);
    // Nothing is said; the dialog is back with the path typed, and leaving it leaves the
    // view as it was.
    EXPECT_EQ(FindContaining(tev->Screen(), "cannot be read"), -1) << Dump(*tev);
    ASSERT_TRUE(tev->WaitFor("Path to Include")) << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "Path to Include")) << Dump(*tev);
    EXPECT_EQ(FindContaining(tev->Screen(), "srv:"), -1) << Dump(*tev);
  }
}

}  // namespace
}  // namespace viewertest
