// The settings file: what a user wants every run to start with.
//
// $XDG_CONFIG_HOME/tev/settings, or ~/.config/tev/settings when XDG_CONFIG_HOME is not set
// (or not an absolute path). Lines of NAME = VALUE; blank lines and lines beginning with "#"
// are skipped:
//
//   view = host                          # or dos: the names to start with (-l is host)
//   drives = D=/srv/mirror;E=/mnt/stick  # as DOSDRIVES, which wins when it is set
//   colours = no                         # or yes (which wins over NO_COLOR)
//
// A missing file is no fault. Anything else that cannot be used is, and names the file, the
// line and what is wrong with it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct Settings {
  int view = -1;            // -1 not given, 0 the 8.3 names, 1 the host names
  bool drivesGiven = false;
  std::string drives;       // DOSDRIVES syntax
  int colours = -1;         // -1 not given, 0 no, 1 yes
  std::vector<std::string> faults;  // "FILE:LINE: what is wrong", one per bad line
};

// The settings file's path from the environment; empty when neither XDG_CONFIG_HOME nor
// HOME gives one.
std::string SettingsPath(const char* xdgConfigHome, const char* home);

// The settings in the text of a file named `name` (for the faults).
Settings ParseSettings(std::string_view text, const std::string& name);

// Reads and parses the file at `path`; no settings and no fault when it does not exist.
Settings ReadSettings(const std::string& path);
