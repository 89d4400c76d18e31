// Starting and leaving as a Linux program: a start that cannot show its paths ends with
// status 1 and says why on standard error; --choose-dir and the shell functions of share/
// follow "Exit to directory"; the settings file chooses the view and the drives; F1 names
// the places it looked in when there is no manual.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

constexpr int kNobody = 65534;
const std::string kEnterPrompt = "Press the <Enter> key to continue.";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every way a path of the command line cannot be shown: the screen's message, Enter, then
// status 1, the message with the system's reason on standard error, nothing on standard
// output, and a --choose-dir file emptied of what it held before.
TEST(StartAndLeave, APathThatCannotBeShownEndsWithOneAndSaysWhy) {
  tevtest::TreeFixture tree("startfail");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/X.TXT", "x\n", "1994-05-01 12:30:44");
  tree.TextFile("d/PLAIN.TXT", "x\n", "1994-05-01 12:30:44");
  tree.Dir("d/LOCKED");
  tree.TextFile("d/LOCKED/IN.TXT", "x\n", "1994-05-01 12:30:44");
  if (geteuid() == 0) tree.GiveTo(kNobody);
  ASSERT_EQ(chmod(tree.Host("d/LOCKED").c_str(), 0), 0);
  const std::string chosen = tree.Host("chosen");
  const struct {
    const char* path;
    const char* shown;  // the screen's message
    const char* err;    // standard error
  } cases[] = {
      {"nosuch", "Path D:\\NOSUCH is unreadable.",
       "tev: Path D:\\NOSUCH is unreadable: 'nosuch': No such file or directory\n"},
      {"plain.txt", "Path D:\\PLAIN.TXT is unreadable.",
       "tev: Path D:\\PLAIN.TXT is unreadable: 'plain.txt': Not a directory\n"},
      {"LOCKED", "Path D:\\LOCKED is unreadable.",
       "tev: Path D:\\LOCKED is unreadable: 'LOCKED': Permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::ofstream(chosen) << "/stale/directory\n";
    if (geteuid() == 0) ASSERT_EQ(chown(chosen.c_str(), kNobody, kNobody), 0);
    auto tev = StartTev(tree, {"--choose-dir", chosen, "A", c.path}, "d", {{'D', "d"}}, kNobody);
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor(c.shown)) << Dump(*tev) << tev->Stderr();
    ASSERT_TRUE(tev->WaitFor(kEnterPrompt)) << Dump(*tev);
    // Standard error waits for the screen to be given back.
    EXPECT_EQ(tev->Stderr(), "");
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
    EXPECT_EQ(tev->ExitStatus(), 1);
    EXPECT_EQ(tev->Stderr(), c.err);
    EXPECT_EQ(tev->Stdout(), "");
    EXPECT_EQ(ReadFile(chosen), "");
    EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
  }
  chmod(tree.Host("d/LOCKED").c_str(), 0755);  // so the fixture can be removed
}

// A duplicate path's message closed with Esc ends the run too; standard error says that it
// was the Esc.
TEST(StartAndLeave, EscOnADuplicatePathEndsWithOneAndSaysSo) {
  tevtest::TreeFixture tree("duplicate");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/X.TXT", "x\n", "1994-05-01 12:30:44");
  auto tev = StartTev(tree, {"A", "A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("Attempting to create duplicate path.")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 1);
  EXPECT_EQ(tev->Stderr(), "tev: Attempting to create duplicate path. Duplicate will be removed. "
                           "(Esc: TEV ends without showing the paths)\n");
  EXPECT_EQ(tev->Stdout(), "");
}

// --choose-dir gets the host path of the directory chosen with Exit to directory; a run
// left with "Quitting program." leaves the file empty.
TEST(StartAndLeave, ChooseDirHoldsTheDirectoryOfExitToDirectory) {
  tevtest::TreeFixture tree("choosedir");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/X.TXT", "x\n", "1994-05-01 12:30:44");
  tree.TextFile("d/My Files/Y.TXT", "y\n", "1994-05-01 12:30:44");
  const std::string chosen = tree.Host("chosen");

  auto tev = StartTev(tree, {"--choose-dir", chosen, "A", "My Files"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("Y.TXT")) << Dump(*tev);
  tev->Keys({"M-x"});
  ASSERT_TRUE(tev->WaitFor("Directory on exit")) << Dump(*tev);
  tev->Keys({"Down", "Enter"});
  ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 0);
  EXPECT_EQ(ReadFile(chosen), tree.Host("d/My Files") + "\n");

  std::ofstream(chosen) << "/stale/directory\n";
  tev = StartTev(tree, {"A", "--choose-dir=" + chosen}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("X.TXT")) << Dump(*tev);
  ASSERT_TRUE(Quit(*tev)) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 0);
  EXPECT_EQ(ReadFile(chosen), "");
}

// The functions of share/ change the shell's directory to the one chosen, in every shell
// that is installed, and leave it alone when TEV is quit.
TEST(StartAndLeave, TheShellFunctionsFollowExitToDirectory) {
  const struct {
    const char* shell;
    const char* file;
    const char* script;  // run with the function's file as its one argument
  } shells[] = {
      {"bash", "tevcd.bash", "source \"$0\"; tevcd A 'My Files'; pwd"},
      {"zsh", "tevcd.zsh", "source \"$0\"; tevcd A 'My Files'; pwd"},
      {"fish", "tevcd.fish", "source $argv[1]; tevcd A 'My Files'; pwd"},
  };
  int ran = 0;
  for (const auto& s : shells) {
    SCOPED_TRACE(s.shell);
    if (std::system((std::string("command -v ") + s.shell + " >/dev/null 2>&1").c_str()) != 0) continue;
    ++ran;
    for (bool leave : {true, false}) {
      tevtest::TreeFixture tree("tevcd");
      ASSERT_TRUE(tree.Ok()) << tree.Error();
      tree.TextFile("d/A/X.TXT", "x\n", "1994-05-01 12:30:44");
      tree.TextFile("d/My Files/Y.TXT", "y\n", "1994-05-01 12:30:44");
      const std::string function = std::string(TEV_SOURCE_DIR) + "/share/" + s.file;
      const std::vector<std::string> argv = {s.shell, "-c", s.script, function};
      tevtest::TmuxOptions options = tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d"));
      options.Env(std::string("PATH=") + TEV_BINARY_DIR + ":/usr/bin:/bin");
      tevtest::TmuxSession tev(argv, tree.Options(options, {{'D', "d"}}));
      ASSERT_TRUE(tev.Started()) << tev.Error();
      ASSERT_TRUE(tev.WaitFor("Y.TXT")) << Dump(tev);
      if (leave) {
        tev.Keys({"M-x"});
        ASSERT_TRUE(tev.WaitFor("Directory on exit")) << Dump(tev);
        tev.Keys({"Down", "Enter"});
      } else {
        ASSERT_TRUE(Quit(tev)) << Dump(tev);
      }
      ASSERT_TRUE(tev.WaitForExit()) << Dump(tev);
      EXPECT_EQ(tev.ExitStatus(), 0) << tev.Stderr();
      // The last line is the shell's own directory afterwards.
      std::string out = tev.Stdout();
      ASSERT_FALSE(out.empty()) << tev.Stderr();
      out.pop_back();
      const std::string pwd = out.substr(out.rfind('\n') + 1);
      EXPECT_EQ(pwd, leave ? tree.Host("d/My Files") : tree.Host("d")) << out;
    }
  }
  if (ran == 0) GTEST_SKIP() << "none of bash, zsh and fish is installed";
}

// The settings file: the view to start in and the drives; DOSDRIVES wins over its drives; a
// line that cannot be used is named with its file and line before the screen opens.
TEST(StartAndLeave, TheSettingsFileChoosesTheViewAndTheDrives) {
  tevtest::TreeFixture tree("settings");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.TextFile("d/A/long file name.txt", "x\n", "1994-05-01 12:30:44");
  tree.TextFile("e/A/OTHER.TXT", "x\n", "1994-05-01 12:30:44");
  const std::string config = tree.Host("config");
  std::filesystem::create_directories(config + "/tev");
  const std::string settings = config + "/tev/settings";
  auto start = [&](const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argv = {TEV_BINARY_DIR "/tev"};
    argv.insert(argv.end(), args.begin(), args.end());
    tevtest::TmuxOptions options = tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d"));
    for (const std::string& e : env) options.Env(e);  // "-u NAME" must come first
    options.Env("XDG_CONFIG_HOME=" + config).Env("TZ=UTC").Env("TMPDIR=" + tree.TempDir());
    return std::make_unique<tevtest::TmuxSession>(argv, options);
  };

  std::ofstream(settings) << "# mine\n\nview = host\n  drives = D=" << tree.Host("d") << "  \n";
  auto tev = start({"D:\\A"}, {"-u", "DOSDRIVES"});
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("long file name.txt")) << Dump(*tev);
  ExpectCleanEnd(tev.get());

  // DOSDRIVES wins; an empty one names no drive.
  tev = start({"D:\\A"}, {"DOSDRIVES=D=" + tree.Host("e")});
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("OTHER.TXT")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
  tev = start({"D:\\A"}, {"DOSDRIVES="});
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("long file name.txt")) << Dump(*tev);
  ExpectCleanEnd(tev.get());

  // The 8.3 view by the settings shows the alias.
  std::ofstream(settings) << "view = dos\ndrives = D=" << tree.Host("d") << "\n";
  tev = start({"D:\\A"}, {"-u", "DOSDRIVES"});
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("LON~")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "long file name.txt"), 0) << Dump(*tev);
  ExpectCleanEnd(tev.get());

  const struct {
    std::string text;
    std::string err;
  } bad[] = {
      {"view = wide\n", "tev: " + settings + ":1: view is dos or host, not \"wide\"\n"},
      {"\ncolour = no\n", "tev: " + settings + ":2: unknown setting \"colour\" (there are view, drives and colours)\n"},
      {"colours = maybe\nview\n",
       "tev: " + settings + ":1: colours is yes or no, not \"maybe\"\n"
       "tev: " + settings + ":2: \"view\" is not NAME = VALUE\n"},
      {"drives = D:/x\n",
       "tev: " + settings + ": drives: \"D:/x\" is not LETTER=DIRECTORY (as in D=/srv/mirror;E=/mnt/stick)\n"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    std::ofstream(settings) << b.text;
    tev = start({"."}, {"-u", "DOSDRIVES"});
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
    EXPECT_EQ(tev->ExitStatus(), 2);
    EXPECT_EQ(tev->Stderr(), b.err);
  }
}

// F1 without TEV.DOC in any of its places names the file and every place looked in: beside
// the program and where an installation keeps it.
TEST(StartAndLeave, F1WithoutTheManualNamesWhereItWasLookedFor) {
  char base[] = "/tmp/tevman-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const std::string root = base;
  std::filesystem::create_directories(root + "/bin");
  std::filesystem::copy_file(TEV_BINARY_DIR "/tev", root + "/bin/tev");
  tevtest::TmuxSession tev({root + "/bin/tev", root},
                           tevtest::TmuxOptions().Size(kWidth, kHeight).Env("TMPDIR=" + root));
  ASSERT_TRUE(tev.Started()) << tev.Error();
  ASSERT_TRUE(tev.WaitFor("FILE-NAME")) << Dump(tev);
  tev.Keys({"F1"});
  ASSERT_TRUE(tev.WaitFor("The user manual TEV.DOC is in none of the places looked in:")) << Dump(tev);
  EXPECT_GE(FindContaining(tev.Screen(), root + "/bin/TEV.DOC"), 0) << Dump(tev);
  EXPECT_GE(FindContaining(tev.Screen(), root + "/share/doc/tev/TEV.DOC"), 0) << Dump(tev);
  EXPECT_LT(FindContaining(tev.Screen(), "Failure in open()"), 0) << Dump(tev);
  tev.Keys({"Enter"});
  ASSERT_TRUE(WaitGone(tev, "TEV.DOC is in none")) << Dump(tev);
  ExpectCleanEnd(&tev);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace viewertest
