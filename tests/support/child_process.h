// Runs a piece of a test in a child process and captures how it ended: its exit code and
// everything it wrote to standard error. Fatal errors end the process, so their exact
// reports and exit codes are checked this way.
//
//   ChildResult r = RunInChild([] { FatalError(nullptr); });
//   EXPECT_EQ(r.exitCode, 3);
//   EXPECT_EQ(r.standardError, "\n\aFatal Error: Abnormal program termination\r\n");
#pragma once
#include <functional>
#include <string>

struct ChildResult {
  int exitCode = -1;  // -1 when the child was killed by a signal
  std::string standardOutput;
  std::string standardError;
};

// The body runs in a forked child; returning from it exits with code 0.
ChildResult RunInChild(const std::function<void()>& body);

// The exact text FatalError writes on standard error for a message (null: none).
std::string FatalReport(const char* message);

// Runs body in a child and expects it to end through FatalError with exactly this message
// and exit code 3; label names the case in a failure.
void ExpectFatal(const std::function<void()>& body, const char* message,
                 const std::string& label = "");
