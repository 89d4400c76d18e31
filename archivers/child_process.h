// Running a helper program (lsar, unar) with its output collected, never through a shell.
//
//   ChildResult r = RunChild({"lsar", "-j", path});
//   if (r.started && r.exitCode == 0) Parse(r.output);
#pragma once
#include <string>
#include <vector>

namespace dosarc {

struct ChildResult {
  bool started = false;  // false: the program could not be started (see startError)
  int startError = 0;    // errno of the failed start
  int exitCode = -1;     // exit code, or -1 when the child died of a signal
  std::string output;    // its standard output
  std::string errors;    // its standard error
};

// Runs `argv` (argv[0] searched in PATH) with standard input from /dev/null and waits.
ChildResult RunChild(const std::vector<std::string>& argv);

}  // namespace dosarc
