// The command line: help and version leave at once with code 0, an unknown option is a clear
// error with code 2, and "--" lets a path begin with "-".
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

struct TevRun {
  int code;
  std::string out, err;
};

// Runs tev without a terminal, its output captured.
TevRun RunTevWith(const std::string& args) {
  std::string out = testing::TempDir() + "/tev-cl-out", err = testing::TempDir() + "/tev-cl-err";
  std::string command = std::string(TEV_BINARY_DIR) + "/tev " + args + " >" + out + " 2>" + err + " </dev/null";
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
      {"-x", 2, "", "tev: unknown option -x (tev --help lists the options; -- ends them)\n"},
      {"--long-nonsense .", 2, "", "tev: unknown option --long-nonsense (tev --help lists the options; -- ends them)\n"},
      {"--heap=1x .", 2, "", "tev: --heap needs a heap size such as 512M or 2G, not \"1x\"\n"},
      {"--heap 2G --version", 0, "TEV (Varno Utility Program) Version 1.02\n", ""},
      {"-l --version", 0, "TEV (Varno Utility Program) Version 1.02\n", ""},
      {"--long-names --help", 0, "Usage: tev [OPTION...] [PATH...]\n", ""},
      // A lone "-" looks like an option and is refused as one, before any path is read.
      {"- .", 2, "", "tev: unknown option - (tev --help lists the options; -- ends them)\n"},
      {". -", 2, "", "tev: unknown option - (tev --help lists the options; -- ends them)\n"},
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

TEST(CommandLine, AfterTwoDashesAPathMayBeginWithADash) {
  tevtest::TreeFixture tree("dashes");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.Dir("d/-odd", "1995-02-03 04:05:06");
  tree.TextFile("d/-odd/INSIDE.TXT", "x\n", "1994-05-01 12:30:44");
  auto tev = StartTev(tree, {"--", "-odd"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("D:\\-ODD *.*")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("INSIDE.TXT")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
