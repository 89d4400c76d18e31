// tev without a usable terminal: TERM unset, unknown or dumb, no /dev/tty at all. The program
// says why in one line on standard error and ends with exit code 1, with no shutdown report
// after the message and no temporary directory left behind.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/tmux_harness.h"

namespace {

// A private TMPDIR for the run, so a temporary directory left behind would show.
class NoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/tev-noterm-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    tmp = templ;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
  }
  bool TmpIsEmpty() const { return std::filesystem::is_empty(tmp); }

  std::string tmp;
};

TEST_F(NoTerminal, AnUnusableTerminalTypeEndsWithItsMessageAndCodeOne) {
  const struct {
    const char* name;
    std::vector<std::string> env;
    std::string message;
  } cases[] = {
      {"unset", {"-u", "TERM"}, "The terminal type is not set (TERM)\n"},
      {"unknown", {"TERM=no-such-terminal"}, "Unknown terminal type: no-such-terminal\n"},
      // A known type that cannot place the cursor would show nothing while taking keys.
      {"dumb", {"TERM=dumb"}, "The terminal type dumb cannot show TEV's screen: it cannot move the cursor (TERM)\n"},
  };
  for (const auto& c : cases) {
    tevtest::TmuxOptions options;
    options.env = c.env;
    options.env.push_back("TMPDIR=" + tmp);
    tevtest::TmuxSession tev({TEV_BINARY_DIR "/tev", "/"}, options);
    ASSERT_TRUE(tev.Started()) << tev.Error();
    ASSERT_TRUE(tev.WaitForExit()) << c.name << "\n" << tev.ScreenText();
    EXPECT_EQ(tev.ExitStatus(), 1) << c.name;
    EXPECT_EQ(tev.Stderr(), c.message) << c.name;
    EXPECT_EQ(tev.Stdout(), "") << c.name;
    EXPECT_TRUE(tev.TerminalModesNormal()) << c.name << "\n" << tev.TtyModes();
    EXPECT_TRUE(TmpIsEmpty()) << c.name;
  }
}

TEST_F(NoTerminal, WithoutAControllingTerminalTheMessageIsAlone) {
  const std::string tmpdir = tmp;
  ChildResult r = RunInChild([&] {
    setsid();  // a new session has no controlling terminal: /dev/tty cannot be opened
    setenv("TMPDIR", tmpdir.c_str(), 1);
    setenv("TERM", "xterm", 1);
    execl(TEV_BINARY_DIR "/tev", "tev", "/", static_cast<char*>(nullptr));
    _exit(99);
  });
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.standardError.rfind("Cannot open the terminal /dev/tty: ", 0), 0u) << r.standardError;
  EXPECT_EQ(r.standardError.find('\n'), r.standardError.size() - 1) << r.standardError;
  EXPECT_EQ(r.standardError.find("Fatal"), std::string::npos) << r.standardError;
  EXPECT_EQ(r.standardOutput, "");
  EXPECT_TRUE(TmpIsEmpty());
}

}  // namespace
