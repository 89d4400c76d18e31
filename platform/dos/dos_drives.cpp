// The drive table, the current drive and the current directory of each drive.
//
// DOS keeps a current directory per drive and one current drive; the host has one working
// directory. The layer keeps the DOS state and moves the process whenever the current drive's
// directory changes, so the two always agree.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace dos {
namespace detail {

DriveTable& Drives() {
  static DriveTable table;
  return table;
}

void EnsureInit() {
  if (!Drives().initialized) Init();
}

void ExportDriveTable() {
  std::string text;
  const DriveTable& d = Drives();
  for (int i = 0; i < 26; ++i) {
    if (i == 2 || d.root[i].empty()) continue;
    if (!text.empty()) text += ';';
    text += static_cast<char>('A' + i);
    text += '=';
    text += d.root[i];
  }
  if (text.empty())
    unsetenv("DOSDRIVES");
  else
    setenv("DOSDRIVES", text.c_str(), 1);
}

}  // namespace detail

using detail::Drives;

namespace {

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

bool Mount(int index, std::string_view hostRoot) {
  std::string root = detail::NormalizeHostPath(hostRoot);
  struct stat st;
  if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  char real[PATH_MAX];
  detail::DriveTable& d = Drives();
  d.root[index] = root;
  d.realRoot[index] = realpath(root.c_str(), real) ? std::string(real) : root;
  d.cwd[index].clear();
  return true;
}

// Moves the process to the current directory of the current drive.
int FollowCurrentDrive() {
  detail::DriveTable& d = Drives();
  std::string path = detail::DriveRootText(d.current);
  path += d.cwd[d.current];
  detail::Resolved r;
  if (detail::Resolve(path, r) && chdir(r.host.c_str()) == 0) return 0;
  d.cwd[d.current].clear();
  if (chdir(d.root[d.current].c_str()) != 0) return Fail(errno);
  return 0;
}

}  // namespace

int Init() {
  detail::DriveTable& d = Drives();
  d = detail::DriveTable{};
  d.initialized = true;
  d.root[2].assign(1, '/');
  d.realRoot[2].assign(1, '/');
  if (const char* table = getenv("DOSDRIVES")) {
    std::string_view rest = table;
    while (!rest.empty()) {
      std::size_t end = rest.find(';');
      std::string_view entry = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (entry.size() < 3 || entry[1] != '=') continue;
      int index = DriveIndex(entry[0]);
      if (index < 0 || index == 2) continue;
      Mount(index, entry.substr(2));
    }
  }
  detail::InitTemporaryFromEnvironment();
  // A file-size limit is a write error (EFBIG) that the copy reports and cleans up after,
  // never a death that leaves a truncated file and the terminal in full-screen mode.
  signal(SIGXFSZ, SIG_IGN);
  char cwd[PATH_MAX];
  std::string dosCwd = getcwd(cwd, sizeof cwd) ? FromHostPath(cwd) : std::string("C:\\");
  d.current = DriveIndex(dosCwd[0]);
  d.cwd[d.current] = dosCwd.substr(3);
  if (!getcwd(cwd, sizeof cwd)) FollowCurrentDrive();
  return 0;
}

int InitFromTable(std::string_view driveTable) {
  setenv("DOSDRIVES", std::string(driveTable).c_str(), 1);
  return Init();
}

int SetDrive(char letter, std::string_view hostRoot) {
  detail::EnsureInit();
  int index = DriveIndex(letter);
  if (index < 0 || index == 2) return FailWith(kNoSuchDevice);
  detail::DriveTable& d = Drives();
  if (hostRoot.empty()) {
    d.root[index].clear();
    d.realRoot[index].clear();
    d.cwd[index].clear();
    if (d.current == index) {
      d.current = 2;
      FollowCurrentDrive();
    }
  } else if (!Mount(index, hostRoot)) {
    return FailWith(kNoSuchDevice);
  }
  detail::ExportDriveTable();
  return 0;
}

std::optional<std::string> DriveRoot(char letter) {
  detail::EnsureInit();
  int index = DriveIndex(letter);
  if (index < 0 || Drives().root[index].empty()) return std::nullopt;
  return Drives().root[index];
}

int GetDrive() {
  detail::EnsureInit();
  return Drives().current;
}

int SelectDrive(int drive) {
  detail::EnsureInit();
  detail::DriveTable& d = Drives();
  if (drive < 0 || drive >= 26 || d.root[drive].empty()) return FailWith(kNoSuchDevice);
  d.current = drive;
  return FollowCurrentDrive();
}

int GetCurrentDirectory(int drive, std::string& out) {
  detail::EnsureInit();
  detail::DriveTable& d = Drives();
  int index = drive == 0 ? d.current : drive - 1;
  if (index < 0 || index >= 26 || d.root[index].empty()) return FailWith(kNoSuchDevice);
  out = d.cwd[index];
  return 0;
}

int ChangeDirectory(std::string_view path) {
  detail::EnsureInit();
  detail::Resolved r;
  if (!detail::Resolve(path, r)) return -1;
  struct stat st;
  if (!r.exists || stat(r.host.c_str(), &st) != 0) return FailWith(kPathNotFound);
  if (!S_ISDIR(st.st_mode)) return FailWith(kPathNotFound);
  detail::DriveTable& d = Drives();
  if (r.drive == d.current && chdir(r.host.c_str()) != 0) return Fail(errno);
  d.cwd[r.drive] = r.dos.substr(3);
  return 0;
}

}  // namespace dos
