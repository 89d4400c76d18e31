// The command line: help and version leave at once with code 0, a bad option is refused with
// the GNU texts and code 2, short options bundle, and "--" lets a path begin with "-".
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

// Runs the tev binary in two ways: through the shell with its streams sent to files, and in a
// terminal session for a path that starts with a dash. RunTevWith gathers the exit code and both
// streams into one TevRun, which the table test compares with the expected row. The two output
// files have fixed names, so each run overwrites the last one's text, and a result has to be read
// back before the next run starts.
struct TevRun {
  int code;
  std::string out, err;
};

// Runs tev without a terminal, its output captured; `env` is put before the command
// ("DOSDRIVES=... ").
TevRun RunTevWith(const std::string& args, const std::string& env = "") {
  // Named after the process: ctest runs the tests of this file side by side.
  const std::string tag = std::to_string(getpid());
  std::string out = testing::TempDir() + "/tev-cl-out-" + tag, err = testing::TempDir() + "/tev-cl-err-" + tag;
  std::string command = "XDG_CONFIG_HOME=/nonexistent " + env + std::string(TEV_BINARY_DIR) + "/tev " + args + " >" + out + " 2>" + err + " </dev/null";
  int status = std::system(command.c_str());
  auto read = [](const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  };
  return TevRun{WEXITSTATUS(status), read(out), read(err)};
}

#define kTryHelp "Try 'tev --help' for more information.\n"
#define kDumbTerminal "The terminal type dumb cannot show TEV's screen: it cannot move the cursor (TERM)\n"
#define kLoneDash \
  "tev: invalid argument '-': TEV cannot read standard input (a path named \"-\" goes after \"--\")\n" kTryHelp

TEST(CommandLine, HelpVersionAndUnknownOptions) {
  struct Case {
    const char* args;
    int code;
    const char* outStart;  // what standard output begins with
    const char* errText;   // what standard error holds
  } cases[] = {
      {"--help", 0, "Usage: tev [OPTION...] [PATH...]\n", ""},
      {"-h /no/such/path", 0, "Usage: tev [OPTION...] [PATH...]\n", ""},
      {"--version", 0, "TEV (Varno Utility Program) Version 1.02\n", ""},
      {"-x", 2, "", "tev: invalid option -- 'x'\n" kTryHelp},
      {"--long-nonsense .", 2, "", "tev: unrecognized option '--long-nonsense'\n" kTryHelp},
      {". --heap", 2, "", "tev: option '--heap' requires an argument\n" kTryHelp},
      {"--version=2", 2, "", "tev: option '--version' doesn't allow an argument\n" kTryHelp},
      {"--he", 2, "", "tev: option '--he' is ambiguous; possibilities: '--help' '--heap'\n" kTryHelp},
      {"--heap=1x .", 2, "", "tev: --heap needs a heap size such as 512M or 2G, not \"1x\"\n"},
      {"--heap 2G --version", 0, "TEV (Varno Utility Program) Version 1.02\n", ""},
      {"-l --version", 0, "TEV (Varno Utility Program) Version 1.02\n", ""},
      {"--long-names --help", 0, "Usage: tev [OPTION...] [PATH...]\n", ""},
      {"--vers", 0, "TEV (Varno Utility Program) Version 1.02\n", ""},
      {"--no-mouse --choose-dir=/dev/null --version", 0, "TEV (Varno Utility Program) Version 1.02\n", ""},
      {"--no-mouse=yes", 2, "", "tev: option '--no-mouse' doesn't allow an argument\n" kTryHelp},
      // Short options bundle; an option after a path is still an option.
      {"-lh", 0, "Usage: tev [OPTION...] [PATH...]\n", ""},
      {"-lx", 2, "", "tev: invalid option -- 'x'\n" kTryHelp},
      {"/no/such/path --help", 0, "Usage: tev [OPTION...] [PATH...]\n", ""},
      // A lone "-" would be standard input elsewhere: refused before any path is read.
      {"- .", 2, "", kLoneDash},
      {". -", 2, "", kLoneDash},
      {"--choose-dir", 2, "", "tev: option '--choose-dir' requires an argument\n" kTryHelp},
      {"--choose-dir /no/such/dir/f .", 2, "", "tev: --choose-dir '/no/such/dir/f': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    TevRun r = RunTevWith(c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << c.args << ": " << r.out;
    EXPECT_EQ(r.err, c.errText) << c.args;
  }
  const std::string help = RunTevWith("--help").out;
  EXPECT_NE(help.find("tevcd() { local d; d=$(tev \"$@\")"), std::string::npos);
  // The directory is printed only where a shell can take it.
  EXPECT_NE(help.find("when standard output is not a\nterminal, prints the directory"), std::string::npos) << help;
}

// A heap size outside what the heap can be is used at the nearest end, and standard error
// says so; a size within it, 4G included, is taken without a word.
TEST(CommandLine, AHeapSizeRaisedOrCappedIsToldOnStandardError) {
  tevtest::TreeFixture tree("heapsize");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/X.TXT", "x\n", "1994-05-01 12:30:44");
  struct Case {
    std::vector<std::string> args;
    const char* env;  // TEV_HEAP, or null
    const char* err;
  } cases[] = {
      {{"--heap=1K", "A"}, nullptr, "tev: --heap 1K is less than the smallest heap: the heap is 16M\n"},
      {{"--heap", "100G", "A"}, nullptr, "tev: --heap 100G is more than the largest heap: the heap is 4G\n"},
      {{"A"}, "TEV_HEAP=0", "tev: TEV_HEAP 0 is less than the smallest heap: the heap is 16M\n"},
      {{"--heap=99999999999999999999", "A"}, nullptr,
       "tev: --heap 99999999999999999999 is more than the largest heap: the heap is 4G\n"},
      {{"--heap=4G", "A"}, nullptr, ""},
      {{"--heap=16M", "A"}, "TEV_HEAP=1K", ""},  // --heap wins, and is within the bounds
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {TEV_BINARY_DIR "/tev"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    tevtest::TmuxOptions options = tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d"));
    if (c.env != nullptr) options.Env(c.env);
    tevtest::TmuxSession tev(argv, tree.Options(options, {{'D', "d"}}));
    ASSERT_TRUE(tev.Started()) << tev.Error();
    ASSERT_TRUE(tev.WaitFor("X.TXT")) << c.err << Dump(tev);
    ASSERT_TRUE(Quit(tev)) << Dump(tev);
    EXPECT_EQ(tev.ExitStatus(), 0) << c.err;
    EXPECT_EQ(tev.Stderr(), c.err);
  }
}

// A drive table that cannot be used is refused before the screen opens, each bad entry
// quoted with what is wrong with it; harmless empty entries pass.
TEST(CommandLine, ABadDriveTableNamesEachBadEntry) {
  tevtest::TreeFixture tree("drives");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/X.TXT", "x\n", "1994-05-01 12:30:44");
  tree.TextFile("file", "x\n", "1994-05-01 12:30:44");
  const std::string d = tree.Host("d"), file = tree.Host("file");
  struct Case {
    std::string table;
    std::string err;
  } cases[] = {
      {"D" + d, "tev: DOSDRIVES: \"D" + d + "\" is not LETTER=DIRECTORY (as in D=/srv/mirror;E=/mnt/stick)\n"},
      {"D=" + d + ";E", "tev: DOSDRIVES: \"E\" is not LETTER=DIRECTORY (as in D=/srv/mirror;E=/mnt/stick)\n"},
      {"1=" + d, "tev: DOSDRIVES: \"1=" + d + "\" is not LETTER=DIRECTORY (as in D=/srv/mirror;E=/mnt/stick)\n"},
      {"C=" + d, "tev: DOSDRIVES: \"C=" + d + "\": drive C: is always the root directory /\n"},
      {"D=" + d + ";d=/tmp", "tev: DOSDRIVES: \"d=/tmp\": drive D: is named twice\n"},
      {"D=srv", "tev: DOSDRIVES: \"D=srv\": srv is not an absolute path (it must begin with /)\n"},
      {"D=" + d + "/nosuch;E=" + file,
       "tev: DOSDRIVES: \"D=" + d + "/nosuch\": " + d + "/nosuch: No such file or directory\n"
       "tev: DOSDRIVES: \"E=" + file + "\": " + file + ": Not a directory\n"},
  };
  for (const Case& c : cases) {
    TevRun r = RunTevWith(".", "DOSDRIVES='" + c.table + "' ");
    EXPECT_EQ(r.code, 2) << c.table;
    EXPECT_EQ(r.err, c.err) << c.table;
    EXPECT_EQ(r.out, "") << c.table;
  }
  // A usable table with empty entries goes on, up to the terminal (a dumb one, refused).
  TevRun r = RunTevWith(".", "TERM=dumb DOSDRIVES=';D=" + d + ";;' ");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kDumbTerminal) << r.err;
}

TEST(CommandLine, AfterTwoDashesAPathMayBeginWithADash) {
  tevtest::TreeFixture tree("dashes");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.Dir("d/-odd", "1995-02-03 04:05:06");
  tree.TextFile("d/-odd/INSIDE.TXT", "x\n", "1994-05-01 12:30:44");
  tree.Dir("d/-", "1995-02-03 04:05:06");
  // After "--" a lone "-" is a path too.
  auto tev = StartTev(tree, {"--", "-odd", "-"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("D:\\-ODD *.*")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor("D:\\- *.*")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("INSIDE.TXT")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
