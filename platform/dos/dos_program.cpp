// The program's directory, from /proc/self/exe.
#include "platform/dos/dos_program.h"

#include <unistd.h>

#include <vector>

#include "platform/dos/dos_paths.h"

namespace dos {

// Reads the /proc/self/exe link, doubling a 4096-byte buffer until the result is shorter than it,
// since readlink cuts a long target silently; the part before the last slash then goes through
// FromHostPath.
std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (std::size_t(n) < buffer.size()) {
      std::string exe(buffer.data(), std::size_t(n));
      std::size_t slash = exe.rfind('/');
      if (slash == std::string::npos) return std::string();
      return FromHostPath(slash == 0 ? std::string("/") : exe.substr(0, slash));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace dos
