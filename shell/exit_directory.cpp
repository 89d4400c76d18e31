// ChooseDirFile and TellTheShell.
#include "shell/exit_directory.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_stdout.h"

// Passes the chosen directory to the shell through standard output and the --choose-dir file. Open
// empties the file before the screen starts, TellTheShell writes the line at the end, and the
// destructor closes the file on early returns.
ChooseDirFile::~ChooseDirFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ChooseDirFile::Open(const std::string& path, std::string* why) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) *why = std::strerror(errno);
  return file_ != nullptr;
}

bool ChooseDirFile::WriteAndClose(const std::string& line, std::string* why) {
  if (file_ == nullptr) return true;
  errno = 0;
  bool ok = line.empty() || std::fputs(line.c_str(), file_) >= 0;
  ok = std::fflush(file_) == 0 && ok;
  // Taken before fclose, which may overwrite the errno of a failed write or flush.
  const int error = errno;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) *why = std::strerror(error != 0 ? error : errno);
  return ok;
}

bool TellTheShell(const std::string& dosDirectory, ChooseDirFile& file, std::string* why) {
  std::string line;
  if (!dosDirectory.empty()) {
    if (std::optional<std::string> host = dos::ToHostPath(dosDirectory)) line = *host + "\n";
  }
  if (!line.empty() && !dos::StandardOutputIsTerminal()) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
  // Called even with an empty line, which closes the file and leaves it empty.
  return file.WriteAndClose(line, why);
}
