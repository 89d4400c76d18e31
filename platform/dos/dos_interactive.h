// Programs the user runs on the terminal (a pager, an editor), and the variables that name
// them.
//
// Unlike the archivers (dos_process.h), such a program is a host program named as the
// user would name it to a shell: "less", "/usr/local/bin/ed.sh". It is found on PATH as
// the shell finds it, gets its arguments exactly as given (never through a shell), and has
// the terminal while it runs. Meanwhile Ctrl-C and Ctrl-\ typed to it must not end this
// program, which ignores them until the child is gone, as system(3) does.
//
//   int code = dos::SpawnOnTerminal({"less", "-R", "/home/ann/notes.txt"});
#pragma once
#include <string>
#include <vector>

namespace dos {

// Runs argv[0] (found on PATH when it holds no "/") with the arguments and waits for it.
// The child's exit code (128 + signal number when a signal ended it), or -1 with the error
// number when it could not be started (2 not found ...).
int SpawnOnTerminal(const std::vector<std::string>& argv);

}  // namespace dos
