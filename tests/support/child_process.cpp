/*
 * Forks to run a test body with its output redirected into two pipes, then gathers the text and
 * the exit status. Code that ends the process can thus be checked without ending the test program.
 * ExpectFatal compares such a result with the text composed by FatalReport.
 */
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  return text;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  // Unflushed text would be copied by fork and appear again in the captured output.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    body();
    std::fflush(nullptr);
    // _exit skips exit handlers and stdio flushing, hence the explicit flush before it.
    _exit(0);
  }
  // While the parent held these write ends, ReadAll would never see end of file.
  close(out[1]);
  close(err[1]);
  ChildResult result;
  // Read standard error after standard output; the reports here are small enough for pipes.
  result.standardOutput = ReadAll(out[0]);
  result.standardError = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::string FatalReport(const char* message) {
  std::string report = "\n\aFatal Error: ";
  if (message != nullptr) report += std::string(message) + "\n";
  return report + "Abnormal program termination\r\n";
}

void ExpectFatal(const std::function<void()>& body, const char* message, const std::string& label) {
  ChildResult r = RunInChild(body);
  EXPECT_EQ(r.exitCode, 3) << label;
  EXPECT_EQ(r.standardError, FatalReport(message)) << label;
}
