// ParseCommandLine: getopt_long over the arguments, the paths in their order.
#include "shell/command_line.h"

#include <getopt.h>

#include <cstring>

// Turns the arguments into a CommandLine and holds the text that --help prints. ParseCommandLine
// walks the arguments once from left to right: an option sets its own fields, a path is appended
// in the order typed, and help, version or a bad option ends the walk at once with its action set.
// Nothing is printed here except getopt_long's own error messages; RunTev prints kUsageText or the
// error and chooses the exit status. The values of --heap and --choose-dir are stored unchecked,
// and RunTev tests them later.
const char kUsageText[] =
    "Usage: tev [OPTION...] [PATH...]\n"
    "Shows the directories or archives named (the current directory when none is)\n"
    "as one merged list: every name once, with each of its versions and the paths\n"
    "that hold it.\n"
    "\n"
    "  -h, --help         show this text and leave\n"
    "      --version      show the program's version and leave\n"
    "  -l, --long-names   show the names as they are on disk, not in their 8.3 form\n"
    "                     (Alt-H switches between the two)\n"
    "      --heap SIZE    the most memory for what TEV reads, 16M to 4G (512M, 2G);\n"
    "                     by default a quarter of the machine's memory, at least\n"
    "                     256M and at most 4G\n"
    "      --choose-dir FILE\n"
    "                     on \"Exit to directory\" (Alt-X), write that directory to\n"
    "                     FILE (which is emptied at the start), for a shell to follow\n"
    "      --no-mouse     leave the mouse to the terminal (its selection and paste)\n"
    "  --                 what follows are paths, even when they begin with \"-\"\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/tev/settings (by default ~/.config/tev/settings)\n"
    "holds lines NAME = VALUE: view = dos or host (the names to start with),\n"
    "drives = a table as in DOSDRIVES, colours = yes or no. The command line and\n"
    "the environment come first.\n"
    "\n"
    "Environment:\n"
    "  DOSDRIVES        drives beyond C: (which is /): D=/srv/mirror;E=/mnt/stick\n"
    "  TEV_HEAP         the heap's limit when --heap is not given\n"
    "  TMPDIR           where the private temporary directory is made (/tmp)\n"
    "  TERM             the terminal type (required; \"dumb\" cannot show TEV)\n"
    "  ESCDELAY         milliseconds to wait after Esc for the key it begins (50)\n"
    "  NO_COLOR         set and not empty: no colours (unless the settings say yes)\n"
    "  XDG_CONFIG_HOME  where the settings are looked for (~/.config)\n"
    "  PATH             searched for the archivers after TEV's own directories\n"
    "  PAGER            the File Viewer's pager, F3 (less)\n"
    "  EDITOR           the File Viewer's editor, F4 (vi)\n"
    "  RCLONE_CONFIG    the rclone configuration of remote trees (REMOTE:path)\n"
    "  RCLONE_CONTIMEOUT, RCLONE_TIMEOUT  rclone's time-outs there (15s, 30s)\n"
    "  LANG, LC_ALL, LC_CTYPE  the terminal's character set\n"
    "\n"
    "F10: the commands where you are. F1: the manual. Esc: quit (TEV asks first).\n"
    "\"Exit to directory\" (Alt-X) ends TEV and, when standard output is not a\n"
    "terminal, prints the directory there; to make it your shell's current directory,\n"
    "put this function in your shell's start-up file:\n"
    "  tevcd() { local d; d=$(tev \"$@\") && [ -n \"$d\" ] && cd \"$d\"; }\n"
    "or source the one for your shell (bash, zsh, fish) from share/tev/ of the\n"
    "installation, which uses --choose-dir. Exit status: 0 normally, 1 when a path\n"
    "named cannot be shown or there is no usable terminal, 2 for a bad command line,\n"
    "environment or settings file, 3 for a fatal error.\n";

namespace {

// Starting at 256 keeps these codes above every character getopt_long can return, such as 'h', 'l'
// or '?', and above the code 1 used for paths.
enum LongOnly { kVersionOption = 256, kHeapOption, kChooseDirOption, kNoMouseOption };

// With a null flag pointer getopt_long returns the last field, so --help and -h arrive as the same
// 'h'. The all-zero entry ends the table.
const struct option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {"long-names", no_argument, nullptr, 'l'},
    {"heap", required_argument, nullptr, kHeapOption},
    {"choose-dir", required_argument, nullptr, kChooseDirOption},
    {"no-mouse", no_argument, nullptr, kNoMouseOption},
    {nullptr, 0, nullptr, 0},
};

constexpr const char kTryHelp[] = "Try 'tev --help' for more information.\n";

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  // getopt_long reorders what it is given and names the program by argv[0] in its messages:
  // it works on a copy that names the program "tev", whatever path started it.
  std::vector<char*> args(argv, argv + argc);
  static char name[] = "tev";
  // An empty argv (argc 0) would leave no element for args[0] to replace.
  if (args.empty()) args.push_back(name);
  args[0] = name;
  args.push_back(nullptr);
  const int count = static_cast<int>(args.size()) - 1;
  optind = 0;  // a full new scan
  opterr = 1;  // the GNU texts, written by getopt_long itself
  // The leading "-" returns each path in its place (code 1), so a lone "-" before "--" is
  // seen where it stands; the leading ":"-less string lets getopt_long report errors.
  for (;;) {
    // A shortened long name must fit one entry only: "--hel" is help, but "--he" fits both help
    // and heap and comes back as '?'.
    const int c = getopt_long(count, args.data(), "-hl", kOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 1:
        if (std::strcmp(optarg, "-") == 0) {
          line.action = CommandLine::kBadOption;
          line.error = std::string("tev: invalid argument '-': TEV cannot read standard input "
                                   "(a path named \"-\" goes after \"--\")\n") + kTryHelp;
          return line;
        }
        line.paths.emplace_back(optarg);
        break;
      case 'h':
        // Leaving at once means the first such option decides: in "--help --bad" the bad one is
        // never reached, in "--bad --help" it wins.
        line.action = CommandLine::kHelp;
        return line;
      case kVersionOption:
        line.action = CommandLine::kVersion;
        return line;
      case 'l':
        line.longNames = true;
        break;
      case kHeapOption:
        // The flag tells an empty value ("--heap=") from no option at all, and makes the option
        // win over TEV_HEAP. When the option is repeated, the last value stays.
        line.heapGiven = true;
        line.heap = optarg;
        break;
      case kChooseDirOption:
        // Only the name is kept; RunTev opens, and so empties, the file after the whole line has
        // parsed, so a bad option leaves its contents alone.
        line.chooseDirGiven = true;
        line.chooseDir = optarg;
        break;
      case kNoMouseOption:
        line.noMouse = true;
        break;
      default:  // '?': getopt_long has written what is wrong
        line.action = CommandLine::kBadOption;
        line.error = kTryHelp;
        return line;
    }
  }
  // Only arguments after "--" are left by now, since earlier paths came through code 1. "a -- -b
  // -" gives the paths a, -b and -, the last two added here without the test for a lone "-".
  for (int i = optind; i < count; ++i) line.paths.emplace_back(args[i]);
  return line;
}
