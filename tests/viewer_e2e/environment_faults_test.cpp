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
