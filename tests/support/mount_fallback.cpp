// The second run of a mount test in a user and mount namespace, and the count of the tests
// that ran nowhere.
#include "tests/support/mount_fallback.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tevtest {
namespace {

// Set in the child: a test that still cannot mount there is not run again.
constexpr const char* kInNamespace = "TEV_TEST_IN_USER_NAMESPACE";
// The child's exit code when the kernel refused the namespaces (before any test ran).
constexpr int kNoNamespace = 77;

// The tests of this program that did not run, each with its reason; said when the program ends.
class NotRunReport : public ::testing::EmptyTestEventListener {
 public:
  void Add(const std::string& test, const std::string& why) { notRun_.push_back(test + ": " + why); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    if (notRun_.empty()) return;
    std::printf("\n%zu protection test%s did not run (mounting is refused here):\n", notRun_.size(),
                notRun_.size() == 1 ? "" : "s");
    for (const std::string& line : notRun_) std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
  }

 private:
  std::vector<std::string> notRun_;
};

NotRunReport* Report() {
  // Handed to gtest, which owns it from then on.
  static NotRunReport* report = [] {
    auto* r = new NotRunReport;
    ::testing::UnitTest::GetInstance()->listeners().Append(r);
    return r;
  }();
  return report;
}
// Installed at start, so the listener is in place before any test runs.
[[maybe_unused]] NotRunReport* const installed = Report();

std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

bool WriteFile(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

// In the forked child: a user namespace with this user as its root, a mount namespace, and
// the test program again with only this test. Never returns.
[[noreturn]] void ExecInNamespace(const std::string& test, int output) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  dup2(output, 1);
  dup2(output, 2);
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    std::printf("unshare(CLONE_NEWUSER | CLONE_NEWNS): %s", std::strerror(errno));
    std::fflush(stdout);
    _exit(kNoNamespace);
  }
  if (!WriteFile("/proc/self/setgroups", "deny") ||
      !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
      !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
    std::printf("mapping the user into the namespace: %s", std::strerror(errno));
    std::fflush(stdout);
    _exit(kNoNamespace);
  }
  setenv(kInNamespace, "1", 1);
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) _exit(kNoNamespace);
  self[n] = '\0';
  const std::string filter = "--gtest_filter=" + test;
  execl(self, self, filter.c_str(), "--gtest_color=no", static_cast<char*>(nullptr));
  std::printf("starting %s again: %s", self, std::strerror(errno));
  std::fflush(stdout);
  _exit(kNoNamespace);
}

}  // namespace

bool RanWhereMountingIsAllowed(std::string& why) {
  const std::string test = CurrentTestName();
  if (std::getenv(kInNamespace) != nullptr) {
    // Already the second run: mounting is refused even as root of a user namespace.
    why += " (also in a user namespace)";
    Report()->Add(test, why);
    return false;
  }
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    why += std::string(" (no pipe for a second run: ") + std::strerror(errno) + ")";
    Report()->Add(test, why);
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    ExecInNamespace(test, pipeFds[1]);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, std::size_t(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == kNoNamespace) {
    why += " (and no user namespace: " + output + ")";
    Report()->Add(test, why);
    return false;
  }
  if (code == 0 && output.find("[  SKIPPED ] 1 test") != std::string::npos) {
    why += " (also in a user namespace)";
    Report()->Add(test, why);
    return false;
  }
  if (code == 0 && output.find("[  PASSED  ] 1 test.") != std::string::npos) {
    std::printf("[   NOTE   ] mounting is refused here: %s ran in a user and mount namespace\n", test.c_str());
    return true;
  }
  ADD_FAILURE() << test << " in a user and mount namespace (exit code " << code << "):\n" << output;
  return true;
}

}  // namespace tevtest
