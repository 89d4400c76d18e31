// ParseCommandLine: the options, and the paths after them.
#include "shell/command_line.h"

#include <cstring>

const char kUsageText[] =
    "Usage: tev [OPTION...] [PATH...]\n"
    "Shows the directories or archives named (the current directory when none is) as one\n"
    "merged list: every name once, with each of its versions and the paths that hold it.\n"
    "\n"
    "  -h, --help   show this text and leave\n"
    "  --version    show the program's version and leave\n"
    "  -l, --long-names\n"
    "               show the names as they are on disk, not in their 8.3 form\n"
    "               (Alt-H switches between the two)\n"
    "  --heap SIZE  the most memory for what TEV reads, 16M to 4G (512M, 2G; also\n"
    "               TEV_HEAP); by default a quarter of the machine's memory, at\n"
    "               least 256M and at most 4G\n"
    "  --           what follows are paths, even when they begin with \"-\"\n"
    "\n"
    "F10 lists the commands where you are, F1 shows the manual, Esc asks before quitting.\n"
    "\"Exit to directory\" (Alt-X) ends TEV and, when standard output is not a\n"
    "terminal, prints the directory there; to make it your shell's current directory,\n"
    "put this function in your shell's start-up file:\n"
    "  tevcd() { local d; d=$(tev \"$@\") && [ -n \"$d\" ] && cd \"$d\"; }\n";

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // A lone "-" is no path either (it would read as "standard input" elsewhere): refused
    // like any other argument that looks like an option.
    if (options && a[0] == '-') {
      if (std::strcmp(a, "--") == 0) {
        options = false;
      } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
        line.action = CommandLine::kHelp;
        return line;
      } else if (std::strncmp(a, "--heap=", 7) == 0) {
        line.heapGiven = true;
        line.heap = a + 7;
      } else if (std::strcmp(a, "--heap") == 0) {
        line.heapGiven = true;
        line.heap = i + 1 < argc ? argv[++i] : "";
      } else if (std::strcmp(a, "-l") == 0 || std::strcmp(a, "--long-names") == 0) {
        line.longNames = true;
      } else if (std::strcmp(a, "--version") == 0) {
        line.action = CommandLine::kVersion;
        return line;
      } else {
        line.action = CommandLine::kBadOption;
        line.badOption = a;
        return line;
      }
      continue;
    }
    line.paths.emplace_back(a);
  }
  return line;
}
