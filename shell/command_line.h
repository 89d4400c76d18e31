// The command line: options first, then the paths to show.
//
//   tev [-h | --help] [--version] [-l | --long-names] [--heap SIZE | --heap=SIZE] [--] [PATH...]
//
// "--" ends the options, so a path may begin with "-"; before it, every argument that begins
// with "-" (a lone "-" too) is an option, and one not listed is refused.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
  enum Action { kShow, kHelp, kVersion, kBadOption };
  Action action = kShow;
  std::vector<std::string> paths;  // as typed; none: the current directory
  std::string badOption;           // for kBadOption
  bool longNames = false;          // -l, --long-names: start in the host-names view
  bool heapGiven = false;          // --heap: the block heap's limit ("512M", "2G")
  std::string heap;
};

CommandLine ParseCommandLine(int argc, char** argv);

// What `tev --help` prints.
extern const char kUsageText[];
