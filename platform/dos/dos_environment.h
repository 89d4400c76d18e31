// The environment the program is started in: its variables, and the reasons the host gives
// when a path cannot be read.
//
//   if (std::optional<std::string> term = dos::EnvironmentValue("TERM")) ...
//   dos::SetEnvironmentValue("DOSDRIVES", "D=/srv/mirror");   // children see it too
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The value of an environment variable; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);
// Sets the variable for this program and the programs it starts.
void SetEnvironmentValue(const char* name, const std::string& value);

// The system's reason ("No such file or directory", "Permission denied", "Not a
// directory") why the DOS path cannot be opened as a directory (directory true) or read as a
// file; empty when it can.
std::string WhyUnreadable(std::string_view dosPath, bool directory);

}  // namespace dos
