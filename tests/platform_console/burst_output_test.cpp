// A burst of keys is shown once: keyecho on a pseudo-terminal of the test's own.
//
// The keys are written into the terminal before keyecho starts, so all of them are waiting
// when it reads the first one. Everything keyecho writes to the terminal is collected until
// it exits. Had the screen been written out after every key, the text keyecho shows for the
// first key alone ("#1 0x5000 Down" on its key row) would be in the output; written once for
// the burst, only the last screen is, with every key of the burst in it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace {

const std::string kKeyecho = TEV_BINARY_DIR "/tests/programs/keyecho";

struct TerminalRun {
  std::string output;  // every byte the program wrote to its terminal
  int status = -1;
};

// Runs keyecho on a new pseudo-terminal of 60 x 20 whose input already holds `typed`.
TerminalRun RunWithTypeAhead(const std::string& typed, const std::string& frameMs) {
  TerminalRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) return run;
  struct termios modes;
  tcgetattr(slave, &modes);
  cfmakeraw(&modes);  // no echo, no line editing: the keys wait as they are
  tcsetattr(slave, TCSANOW, &modes);
  struct winsize size{};
  size.ws_col = 60;
  size.ws_row = 20;
  ioctl(slave, TIOCSWINSZ, &size);
  if (write(master, typed.data(), typed.size()) != ssize_t(typed.size())) return run;

  pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("TERM", "xterm", 1);
    const std::string frame = "--frame-ms=" + frameMs;
    execl(kKeyecho.c_str(), kKeyecho.c_str(), frame.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd out{master, POLLIN, 0};
    if (poll(&out, 1, 100) > 0) {
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        run.output.append(buffer, std::size_t(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;  // EIO: the terminal's last user has gone
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      break;
    }
  }
  waitpid(child, &run.status, 0);
  close(master);
  return run;
}

TEST(BurstOutput, KeysWaitingTogetherAreShownOnceAfterTheLast) {
  struct stat st;
  if (stat(kKeyecho.c_str(), &st) != 0) GTEST_SKIP() << "build keyecho first: " << kKeyecho;
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += "\x1b[B";  // Down
  typed += "\x11";                                   // Ctrl-Q ends keyecho
  // A frame interval far beyond the burst: only the burst's end may show the screen.
  TerminalRun run = RunWithTypeAhead(typed, "60000");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_NE(run.output.find("#300 0x5000 Down"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("#301 0x0011"), std::string::npos);
  EXPECT_EQ(run.output.find("#1 0x5000 Down"), std::string::npos)
      << "the screen was written out after the first key of the burst";
}

TEST(BurstOutput, AFrameIntervalOfZeroShowsEveryKey) {
  // The other side of the same switch: with no frame interval, every key is shown as it
  // comes, so the first key's text does reach the terminal.
  struct stat st;
  if (stat(kKeyecho.c_str(), &st) != 0) GTEST_SKIP() << "build keyecho first: " << kKeyecho;
  std::string typed = "\x1b[B\x1b[B\x1b[B\x11";
  TerminalRun run = RunWithTypeAhead(typed, "0");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_NE(run.output.find("#1 0x5000 Down"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Ctrl-Q"), std::string::npos);
}

}  // namespace
