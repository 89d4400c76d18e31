// Environment variables and the host's reasons for an unreadable path.
#include "platform/dos/dos_environment.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_paths.h"

namespace dos {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to empty text is still a value; only an unset one gives nothing.
  if (value == nullptr) return std::nullopt;
  // The text is copied because a later setenv may change or move what getenv points at.
  return std::string(value);
}

void SetEnvironmentValue(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

std::string WhyUnreadable(std::string_view dosPath, bool directory) {
  std::optional<std::string> host = ToHostPath(dosPath);
  // LastError still holds the reason ToHostPath failed; an unknown drive has its own text, any
  // other failure reads as ENOENT.
  if (!host) return LastError() == kNoSuchDevice ? "No such drive" : std::strerror(ENOENT);
  if (directory) {
    DIR* dir = opendir(host->c_str());
    if (dir == nullptr) return std::strerror(errno);
    closedir(dir);
    return std::string();
  }
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here.
  const int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  return std::string();
}

}  // namespace dos
