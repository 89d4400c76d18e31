// The command line: options, then the paths to show.
//
//   tev [-hl] [--help] [--version] [--long-names] [--heap SIZE] [--choose-dir FILE]
//       [--no-mouse] [--] [PATH...]
//
// Parsed the GNU way (getopt_long): short options may be bundled ("-lh"), a long option may
// be abbreviated while it stays unambiguous, and options may follow paths. "--" ends the
// options, so a path after it may begin with "-". A lone "-" before "--" is refused: it
// looks like the "standard input" of other programs, which TEV cannot show.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
  enum Action { kShow, kHelp, kVersion, kBadOption };
  Action action = kShow;
  std::vector<std::string> paths;  // as typed; none: the current directory
  std::string error;               // for kBadOption: the lines for standard error
  bool longNames = false;          // -l, --long-names: start in the host-names view
  bool heapGiven = false;          // --heap: the block heap's limit ("512M", "2G")
  std::string heap;
  bool chooseDirGiven = false;     // --choose-dir FILE: where "Exit to directory" is written
  std::string chooseDir;
  bool noMouse = false;            // --no-mouse: the terminal's mouse is left to the terminal
};

CommandLine ParseCommandLine(int argc, char** argv);

// What `tev --help` prints.
extern const char kUsageText[];
