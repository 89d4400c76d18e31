// Reading the settings file.
#include "shell/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The result is a view into s, so it is valid only as long as the text behind s. Dropping "\r"
// lets files with CRLF line ends parse like the others.
std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// 1 for yes, 0 for no, -1 for anything else.
int YesOrNo(std::string_view value) {
  // The match is exact and case-sensitive: "Yes" gives -1, which the caller reports as a fault.
  for (const char* yes : {"yes", "on", "true"})
    if (value == yes) return 1;
  for (const char* no : {"no", "off", "false"})
    if (value == no) return 0;
  return -1;
}

}  // namespace

std::string SettingsPath(const char* xdgConfigHome, const char* home) {
  // The XDG base-directory rule: a relative XDG_CONFIG_HOME is ignored.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/tev/settings";
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/tev/settings";
  return std::string();
}

// Lines apply in order, so a later valid line replaces an earlier one; a bad line adds a fault and
// leaves the values set so far.
Settings ParseSettings(std::string_view text, const std::string& name) {
  Settings settings;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0, text would stay whole and the loop would
    // never end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so faults give the line's real place in
    // the file.
    ++number;
    const std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = name + ":" + std::to_string(number) + ": ";
    // Only the first "=" splits: "drives = D=/srv/mirror" gives the key "drives" and the value
    // "D=/srv/mirror".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      settings.faults.push_back(where + "\"" + std::string(line) + "\" is not NAME = VALUE");
      continue;
    }
    const std::string key(Trim(line.substr(0, equals)));
    const std::string value(Trim(line.substr(equals + 1)));
    if (key == "view") {
      if (value == "host") {
        settings.view = 1;
      } else if (value == "dos" || value == "8.3") {
        settings.view = 0;
      } else {
        settings.faults.push_back(where + "view is dos or host, not \"" + value + "\"");
      }
    } else if (key == "drives") {
      // Set even for an empty value, which tells "drives =" from no such line.
      settings.drivesGiven = true;
      settings.drives = value;
    } else if (key == "colours" || key == "colors") {
      const int yes = YesOrNo(value);
      if (yes < 0)
        settings.faults.push_back(where + "colours is yes or no, not \"" + value + "\"");
      else
        settings.colours = yes;
    } else {
      settings.faults.push_back(where + "unknown setting \"" + key + "\" (there are view, drives and colours)");
    }
  }
  return settings;
}

Settings ReadSettings(const std::string& path) {
  // SettingsPath returns an empty path when the environment names no place.
  if (path.empty()) return Settings();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    Settings none;
    if (errno != ENOENT) none.faults.push_back(path + ": " + std::strerror(errno));
    return none;
  }
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int why = errno;
  std::fclose(file);
  // After a read error the part already read is dropped, so a truncated file never sets anything.
  if (failed) {
    Settings none;
    none.faults.push_back(path + ": " + std::strerror(why));
    return none;
  }
  return ParseSettings(text, path);
}
