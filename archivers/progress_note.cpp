// Writing the count of bytes read into the program's progress file (see progress_note.h).
#include "archivers/progress_note.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "archivers/dos_access.h"

namespace dosarc {

void NoteProgress(std::uint64_t bytesRead) {
  static int fd = -2;  // -2: not opened yet; -1: no progress file
  static std::chrono::steady_clock::time_point last{};
  if (fd == -1) return;
  const auto now = std::chrono::steady_clock::now();
  if (fd >= 0 && now - last < std::chrono::milliseconds(50)) return;
  if (fd == -2) {
    const char* dosPath = std::getenv(kProgressVariable);
    std::optional<std::string> path;
    if (dosPath != nullptr && dosPath[0] != 0) path = HostPathOf(dosPath);
    fd = path ? open(path->c_str(), O_WRONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
      fd = -1;
      return;
    }
  }
  last = now;
  // One fixed-width line, written over the last: a reader never sees half of two counts.
  char line[24];
  int n = std::snprintf(line, sizeof line, "%20llu\n", static_cast<unsigned long long>(bytesRead));
  if (n > 0) (void)!pwrite(fd, line, std::size_t(n), 0);
}

}  // namespace dosarc
