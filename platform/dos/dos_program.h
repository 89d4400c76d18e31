// The program's own files: where the manual and the archivers are looked for, found from
// the directory its executable file lies in.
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

// The host directories, in the order they are searched, that may hold the user manual, and
// those that may hold the archivers. Lexically normal absolute paths; none when the
// executable cannot be found.
std::vector<std::string> ManualDirectories();
std::vector<std::string> HelperDirectories();

// Whether the host path names a regular file (following links).
bool IsHostFile(const std::string& hostPath);

}  // namespace dos
