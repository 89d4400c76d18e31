// The program's own place in the DOS view: the directory its executable file lies in.
//
// The program looks for the files it ships with (the user manual) beside its own file, the
// way a DOS program looks beside argv[0]. On Linux the running executable is found through
// /proc/self/exe, which holds whatever path the program was started by.
#pragma once
#include <string>

namespace dos {

// The DOS form of the directory holding the running executable ("C:\USR\LOCAL\BIN");
// empty when it cannot be found.
std::string ProgramDirectory();

}  // namespace dos
