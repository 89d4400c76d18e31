// The places of the program's own files, found from its executable (/proc/self/exe).
#include "platform/dos/dos_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

// The build gives these relative to the bin directory of the installation.
#ifndef TEV_HELPERS_FROM_BIN
#define TEV_HELPERS_FROM_BIN "../libexec/tev"
#endif
#ifndef TEV_MANUAL_FROM_BIN
#define TEV_MANUAL_FROM_BIN "../share/doc/tev"
#endif

namespace dos {
namespace {

// The host directory of the running executable; empty when it cannot be found.
std::string ExecutableHostDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (std::size_t(n) < buffer.size()) {
      std::string exe(buffer.data(), std::size_t(n));
      std::size_t slash = exe.rfind('/');
      if (slash == std::string::npos) return std::string();
      return slash == 0 ? std::string("/") : exe.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Beside the executable, then the installation's place relative to it.
std::vector<std::string> BesideAndInstalled(const char* fromBin) {
  const std::string beside = ExecutableHostDirectory();
  if (beside.empty()) return {};
  std::vector<std::string> dirs{beside};
  std::string installed = (std::filesystem::path(beside) / fromBin).lexically_normal().string();
  while (installed.size() > 1 && installed.back() == '/') installed.pop_back();
  if (installed != beside) dirs.push_back(installed);
  return dirs;
}

}  // namespace

std::vector<std::string> ManualDirectories() { return BesideAndInstalled(TEV_MANUAL_FROM_BIN); }

std::vector<std::string> HelperDirectories() { return BesideAndInstalled(TEV_HELPERS_FROM_BIN); }

bool IsHostFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace dos
