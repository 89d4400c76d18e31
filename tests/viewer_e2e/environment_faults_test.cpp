// A hostile environment on a real terminal: few file handles, a temporary directory that
// cannot be made, no terminal type, and signals while an archiver is still being waited for.
// Each run leaves the terminal's modes as they were and no temporary directory behind.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

namespace fs = std::filesystem;

const std::string kFileHeading = "FILE-NAME----";
const std::string kEnterPrompt = "Press the <Enter> key to continue.";

class EnvironmentFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    BuildTwoTrees(tree);
    BuildArchiveTrees(tree);
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
  // tev started through the shell command `shell` ("$TEV" is the program) in d/.
  std::unique_ptr<tevtest::TmuxSession> StartShell(const std::string& shell,
                                                   const std::vector<std::string>& env = {},
                                                   const std::string& program = TEV_BINARY_DIR "/tev") {
    tevtest::TmuxOptions options =
        tree.Options(tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d")), {{'D', "d"}});
    options.Env("TEV=" + program);
    for (const std::string& e : env) options.Env(e);  // after the fixture's, so these win
    return std::make_unique<tevtest::TmuxSession>(std::vector<std::string>{"sh", "-c", shell}, options);
  }
  void ExpectCleanEnd(tevtest::TmuxSession& tev, int status) {
    ASSERT_TRUE(tev.WaitForExit(10000)) << Dump(tev);
    EXPECT_EQ(tev.ExitStatus(), status) << Dump(tev);
    EXPECT_TRUE(tev.TerminalModesNormal()) << tev.TtyModes();
    EXPECT_FALSE(tev.AlternateScreen());
    EXPECT_EQ(tevtest::TreeFixture::Entries(tree.TempDir()), std::vector<std::string>{});
  }

  tevtest::TreeFixture tree{"envfaults"};
};

// With 20 file handles the program still lists an archive, shows a member and ends normally.
TEST_F(EnvironmentFaults, FewFileHandlesStillListAndShowAnArchive) {
  auto tev = StartShell("ulimit -n 20 && exec \"$TEV\" A B");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "ARCH.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\B\\ARCH.ZIP *.*")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "M2.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("01234567890123456789")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
  ExpectCleanEnd(*tev, 0);
}

// A TMPDIR that is a file: no temporary directory can be made, so an archive cannot be
// listed; that is reported, and the viewer goes on and ends normally.
TEST_F(EnvironmentFaults, AnUnusableTemporaryDirectoryIsReportedAndTheViewerGoesOn) {
  std::string notADirectory = tree.Host("tmpfile");
  std::ofstream(notADirectory) << "x";
  auto tev = StartShell("exec \"$TEV\" A B", {"TMPDIR=" + notADirectory});
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "ARCH.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor(kEnterPrompt)) << Dump(*tev);
  for (int i = 0; i < 5 && FindContaining(tev->Screen(), kEnterPrompt) >= 0; ++i) {
    tev->Keys({"Enter"});
    tev->WaitStable(200, 3000);
  }
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
  ASSERT_TRUE(tev->WaitForExit(10000)) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 0) << Dump(*tev);
  EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.TempDir()), std::vector<std::string>{});
}

// A heap too small for a directory that is added later: that path is reported unreadable with
// the reason, and the user goes on working in what is shown: a long file browsed to its end and
// back, a directory copied, a normal end. Nothing of this may end the run with a heap error.
TEST_F(EnvironmentFaults, AFullHeapMakesAPathUnreadableAndTheWorkGoesOn) {
  std::string lines;
  for (int i = 1; i <= 200000; ++i) lines += "line " + std::to_string(i) + "\n";
  tree.TextFile("d/A/LONG.TXT", lines, "1994-01-01 00:00:00");
  tree.Dir("d/MANY");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (int i = 0; i < 30000; ++i)
    std::ofstream(tree.Host("d/MANY") + "/a_rather_long_file_name_" + std::to_string(i) + ".txt");
  auto tev = StartShell("exec \"$TEV\" --heap 6M A");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  tev->Keys({"M-i"});
  ASSERT_TRUE(tev->WaitFor("Path to Include")) << Dump(*tev);
  tev->Keys({"C-u"});
  tev->Type("D:\\MANY");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("Path D:\\MANY is unreadable: the heap is full", 20000)) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "the heap is full")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Path to Include")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "D:\\MANY"), 0) << Dump(*tev);

  ASSERT_TRUE(MoveCursorTo(*tev, "LONG.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("line 1 ")) << Dump(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitFor("line 200000", 20000)) << Dump(*tev);
  tev->Keys({"Home"});
  ASSERT_TRUE(tev->WaitFor("line 2 ", 20000)) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);

  ASSERT_TRUE(MoveCursorTo(*tev, "SUB ")) << Dump(*tev);
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("Destination Path Templates")) << Dump(*tev);
  tev->Keys({"C-u"});
  tev->Type("D:\\COPY");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("does not exist.  It must be created.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor(" D:\\COPY *.*", 20000)) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/COPY/SUB")), std::vector<std::string>{"INNER.TXT"});
  EXPECT_TRUE(StillRunning(*tev));
  EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
  ExpectCleanEnd(*tev, 0);
}

// Without a terminal type the program cannot draw: it says so and ends, the terminal as it was.
TEST_F(EnvironmentFaults, NoTerminalTypeEndsWithAMessage) {
  auto tev = StartShell("unset TERM; exec \"$TEV\" A");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitForExit(10000)) << Dump(*tev);
  EXPECT_NE(tev->ExitStatus(), 0) << Dump(*tev);
  EXPECT_FALSE(tev->Stderr().empty());
  EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
  EXPECT_FALSE(tev->AlternateScreen());
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.TempDir()), std::vector<std::string>{});
}

// A hang-up or an interrupt while the program waits for an archiver's listing: the terminal
// is given back, the temporary directory removed, and the run ends by that signal.
TEST_F(EnvironmentFaults, ASignalDuringALongReadRestoresTheTerminalAndRemovesTheTemporaryFiles) {
  // A copy of the program beside an archiver that takes its time (archivers are looked for
  // beside the program first).
  std::string bin = tree.Host("bin");
  fs::create_directories(bin);
  fs::copy_file(TEV_BINARY_DIR "/tev", bin + "/tev");
  std::ofstream(bin + "/PKUNZIP.EXE") << "#!/bin/sh\nexec sleep 20\n";
  fs::permissions(bin + "/PKUNZIP.EXE", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  for (int sig : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    auto tev = StartShell("exec \"$TEV\" A B", {}, bin + "/tev");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
    ASSERT_TRUE(MoveCursorTo(*tev, "ARCH.ZIP ")) << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor("PKUNZIP.EXE")) << Dump(*tev);
    ASSERT_FALSE(tevtest::TreeFixture::Entries(tree.TempDir()).empty());
    ASSERT_TRUE(tev->Signal(sig));
    ExpectCleanEnd(*tev, 128 + sig);
  }
}

}  // namespace
}  // namespace viewertest
