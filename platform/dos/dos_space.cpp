// Free room through statvfs.
#include "platform/dos/dos_space.h"

#include <sys/statvfs.h>

#include "platform/dos/dos_paths.h"

namespace dos {

std::optional<std::uint64_t> FreeBytes(std::string_view dosPath) {
  // Resolving the temporary directory's own path makes it if needed, so statvfs finds it.
  std::optional<std::string> host = ToHostPath(dosPath);
  if (!host) return std::nullopt;
  struct statvfs disk {};
  if (statvfs(host->c_str(), &disk) != 0) return std::nullopt;
  // f_bavail counts units of f_frsize, not f_bsize; widened before multiplying.
  return std::uint64_t(disk.f_bavail) * disk.f_frsize;
}

}  // namespace dos
