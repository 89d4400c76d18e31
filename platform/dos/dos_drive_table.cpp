// Checking a drive table (the DOSDRIVES syntax) before it is used: Init skips an entry it
// cannot use, so the user is told here which entry that is and why.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"

namespace dos {

std::vector<std::string> DriveTableFaults(std::string_view table) {
  std::vector<std::string> faults;
  bool named[26] = {};
  std::string_view rest = table;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (entry.empty()) continue;  // "D=/a;;E=/b" and a closing ";" are harmless
    const std::string quoted = "\"" + std::string(entry) + "\"";
    const char letter = entry[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (entry.size() < 3 || entry[1] != '=' || !isLetter) {
      faults.push_back(quoted + " is not LETTER=DIRECTORY (as in D=/srv/mirror;E=/mnt/stick)");
      continue;
    }
    const int index = (letter | 0x20) - 'a';
    const std::string root(entry.substr(2));
    const char upper = static_cast<char>('A' + index);
    if (index == 2) {
      faults.push_back(quoted + ": drive C: is always the root directory /");
    } else if (named[index]) {
      faults.push_back(quoted + std::string(": drive ") + upper + ": is named twice");
    } else if (root[0] != '/') {
      faults.push_back(quoted + ": " + root + " is not an absolute path (it must begin with /)");
    } else {
      struct stat st;
      if (stat(root.c_str(), &st) != 0)
        faults.push_back(quoted + ": " + root + ": " + std::strerror(errno));
      else if (!S_ISDIR(st.st_mode))
        faults.push_back(quoted + ": " + root + ": " + std::strerror(ENOTDIR));
    }
    named[index] = true;
  }
  return faults;
}

}  // namespace dos
