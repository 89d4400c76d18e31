// Starting a program and waiting for it.
//
// The program is looked for among the program's own helpers first (beside the running
// executable, then the installation's libexec/tev: dos_program.h), then in each PATH
// directory in order. In a directory, a host file matches when its name equals
// the DOS program name ignoring case ("PKUNZIP.EXE" finds pkunzip.exe); failing that, a name
// with the extension .EXE or .COM also finds the file without it ("PKUNZIP.EXE" finds
// pkunzip), and a name without extension finds it with either ("LHA" finds LHA.EXE). Only
// executable regular files count. No shell ever sees the arguments; the child gets the
// environment (with the drive table and the temporary-directory mapping), the current
// directory of the current drive, and the handles 0-2 as they are (redirect them with
// Dup/Dup2 before, as on DOS). Signals a console may catch are back at their defaults in the
// child.
//
//   int code = dos::Spawn({"PKUNZIP.EXE", "-v", "C:\\WORK\\A.ZIP"});
//   if (code == -1) report(dos::LastError());
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The host path of the program `name` found as above, or nothing (error 2). A name holding
// "\" or ":" is a DOS path and is taken as it stands.
std::optional<std::string> FindProgram(std::string_view name);

// Runs argv[0] (found with FindProgram) with the arguments `argv` exactly as given, and waits.
// The child's exit code (128 + signal number when a signal ended it), or -1 with the error
// number when it could not be started (2 not found, 8 no memory, 21 not executable ...).
// While it waits, `keepWaiting` (when given) is asked about every 50 ms; once it answers
// false the child is asked to stop (SIGTERM) and waited for, so long work can be abandoned.
int Spawn(const std::vector<std::string>& argv, const std::function<bool()>& keepWaiting = {});

// Sets a variable of the environment the children get from now on.
void SetChildVariable(const char* name, const char* value);

}  // namespace dos
