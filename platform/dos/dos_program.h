// The program's own place: the directory its executable file lies in, and where the files it
// ships with (the user manual, the archivers) are looked for.
//
// The program looks for its own files beside its executable first, the way a DOS program looks
// beside argv[0]; that is where the build tree has them. An installed program has them where
// the installation put them relative to its bin directory (libexec/tev for the archivers,
// share/doc/tev for the manual), so an installed tree works wherever it is unpacked. On
// Linux the running executable is found through /proc/self/exe.
//
//   for (const std::string& dir : dos::ManualDirectories()) ...   // "/usr/bin", "/usr/share/doc/tev"
#pragma once
#include <string>
#include <vector>

namespace dos {

// The DOS form of the directory holding the running executable ("C:\USR\LOCAL\BIN");
// empty when it cannot be found.
std::string ProgramDirectory();

// The host directories, in the order they are searched, that may hold the user manual, and
// those that may hold the archivers. Lexically normal absolute paths; none when the
// executable cannot be found.
std::vector<std::string> ManualDirectories();
std::vector<std::string> HelperDirectories();

// Whether the host path names a regular file (following links).
bool IsHostFile(const std::string& hostPath);

}  // namespace dos
