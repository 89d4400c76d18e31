// SetDefaultDirectory: the drive and directory made current, failures reported.
#include "files/default_directory.h"

#include <string>

#include "files/error_report.h"
#include "platform/dos/dos.h"

namespace {

// The drive a path text names (0 = A), the current drive when it names none.
int DriveOf(const char* text) {
  if (text[0] != 0 && text[1] == ':') {
    char c = text[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
  }
  return dos::GetDrive();
}

}  // namespace

int SetDefaultDirectory(const char* path) {
  if (path == nullptr) path = "";
  std::string target = path;
  if (target.size() == 2 && target[1] == ':') target += '\\';
  int entryDrive = dos::GetDrive();
  int drive = DriveOf(target.c_str());
  if (drive != entryDrive && dos::SelectDrive(drive) != 0) {
    ReportFailure(dos::LastError(), "setting default directory to", path);
    return 1;
  }
  std::string current;
  if (target.size() >= 3 && target[1] == ':' &&
      dos::GetCurrentDirectory(drive + 1, current) == 0 && current == target.substr(3)) {
    return 0;
  }
  if (dos::ChangeDirectory(target) != 0) {
    int error = dos::LastError();
    dos::SelectDrive(entryDrive);
    ReportFailure(error, "setting default directory to", path);
    return 1;
  }
  return 0;
}
