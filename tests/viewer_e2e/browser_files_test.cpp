// The file browser on files that are not plain text, and the program under job control, on a
// real terminal: a gzip-compressed file (bytes of every value, tabs anywhere) opens and End
// reaches its end, also as a member of a ZIP shown with Alt-V "TEXT"; a line of megabytes
// shows its start and End its end; Ctrl-Z gives the terminal back to the shell and fg brings the
// viewer back, painted again.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

const std::string kFileHeading = "FILE-NAME---- ------SIZE DATE------ TIME---- ATTR";

// A changelog of n entries, compressed by gzip (no name or time stamp in the header, so the
// bytes are the same every run); empty when gzip fails.
std::string GzipChangelog(const tevtest::TreeFixture& tree, int n) {
  const std::string text = tree.Host("changelog");
  {
    std::ofstream out(text, std::ios::binary);
    for (int i = 0; i < n; ++i)
      out << "tev (1." << i << ") unstable; urgency=medium\n\n  * Entry " << i
          << ":\tcolumns\tand\ttabs\tpast\tthe\trow\tend.\n\n -- Someone  Mon, 1 Jan 1990\n\n";
  }
  const std::string command = "gzip -9n < '" + text + "' > '" + text + ".gz'";
  if (std::system(command.c_str()) != 0) return "";
  std::ifstream in(text + ".gz", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class BrowserFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    }
  }
  // Waits until the browser's frame is gone and the file list shows again.
  bool WaitForTheList() {
    return tev->WaitUntil([](const std::vector<std::string>& rows) {
      return FindContaining(rows, "File Viewer") < 0 && FindContaining(rows, "File Lists Viewer") >= 0;
    });
  }

  tevtest::TreeFixture tree{"browse"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

// A gzip file's own bytes (Alt-V "TEXT"), End, Home: every key is taken at once (the browser
// once spun for ever on the first tab that reached the end of a row). Then the same bytes as a
// ZIP member, shown with Alt-V "TEXT".
TEST_F(BrowserFiles, ACompressedFileBrowsesToItsEndAlsoInsideAZip) {
  const std::string gz = GzipChangelog(tree, 400);
  ASSERT_GT(gz.size(), 1000u) << "gzip failed";
  tree.Dir("d/A", "1994-01-01 00:00:00");
  tree.TextFile("d/A/CHANGES.GZ", gz, "1994-05-01 12:30:44");
  tree.Zip("d/A/LOGS.ZIP", {{"CHANGES.GZ", gz, "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tev = StartTev(tree, {"A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }"})) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "CHANGES.GZ ")) << Dump(*tev);

  tev->Keys({"M-v"});
  ASSERT_TRUE(WaitForCursor(*tev, "TEXT")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\A\\CHANGES.GZ[TEXT]")) << Dump(*tev);
  const std::string first = CursorText(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) { return CursorText(*tev) != first; }))
      << Dump(*tev);
  tev->Keys({"Home"});
  ASSERT_TRUE(WaitForCursor(*tev, first)) << Dump(*tev);
  tev->Keys({"M-j"});  // every byte shown: more tabs and bytes to lay out
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) { return CursorText(*tev) != first; }))
      << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitForTheList()) << Dump(*tev);

  ASSERT_TRUE(MoveCursorTo(*tev, "LOGS.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\A\\LOGS.ZIP")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "CHANGES.GZ ")) << Dump(*tev);
  tev->Keys({"M-v"});
  ASSERT_TRUE(WaitForCursor(*tev, "TEXT")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("CHANGES.GZ[TEXT]")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
  const std::string memberFirst = CursorText(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev) != memberFirst;
  })) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitForTheList()) << Dump(*tev);
}

// A file of one line of megabytes: the first screen is the line's start and End shows the
// end of the line, with nothing cut off by the overflow mark; End, Alt-J and Esc are taken at
// once.
TEST_F(BrowserFiles, ALineOfMegabytesShowsItsStartAndEndItsEnd) {
  std::string line;
  for (int i = 0; line.size() < (32u << 20); ++i) line += "word" + std::to_string(i % 10) + " ";
  line += "THE-LAST-WORDS";
  tree.Dir("d/A", "1994-01-01 00:00:00");
  tree.TextFile("d/A/ONE.TXT", line, "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tev = StartTev(tree, {"A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }"})) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "ONE.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("word0 word1 word2")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "!!! TEXT WILL NOT FIT !!!"), 0) << Dump(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitFor("THE-LAST-WORDS")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "!!! TEXT WILL NOT FIT !!!"), 0) << Dump(*tev);
  // The menu comes after the keys before it were handled (an Esc typed while a key's work
  // runs would abandon that work, not close the browser).
  tev->Keys({"Home", "M-j", "M-j", "F10"});
  ASSERT_TRUE(tev->WaitFor("toggle Junk filter")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    return FindContaining(rows, "toggle Junk filter") < 0;
  })) << Dump(*tev);
  EXPECT_GE(FindContaining(tev->Screen(), "word0 word1 word2"), 0) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitForTheList()) << Dump(*tev);
}

// Ctrl-Z in the viewer, from an interactive shell: the shell reports the job stopped and
// takes commands on a normal terminal; fg brings the viewer back, painted again, and it
// goes on taking keys.
TEST_F(BrowserFiles, CtrlZSuspendsAndFgRepaints) {
  tree.Dir("d/A", "1994-01-01 00:00:00");
  tree.TextFile("d/A/README.TXT", "hello\n", "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tevtest::TmuxOptions options = tree.Options(tevtest::TmuxOptions().Cwd(tree.Host("d")), {{'D', "d"}});
  options.env.push_back("PS1=$ ");
  // The harness records a program's output in files: the shell talks to the terminal itself.
  tev = std::make_unique<tevtest::TmuxSession>(
      std::vector<std::string>{"sh", "-c", "exec bash --norc --noprofile -i >/dev/tty 2>&1"}, options);
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("$")) << Dump(*tev);
  tev->Type(std::string(TEV_BINARY_DIR) + "/tev A");
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }", "README.TXT -- -------- 6 1994-05-01 12:30:44 A---"}))
      << Dump(*tev);

  tev->Keys({"C-z"});
  ASSERT_TRUE(tev->WaitFor("Stopped")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "File Lists Viewer"), 0) << Dump(*tev);
  tev->Type("echo shell-$((6*7))");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("shell-42")) << Dump(*tev);  // a normal, echoing terminal

  tev->Type("fg");
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }", "README.TXT -- -------- 6 1994-05-01 12:30:44 A---"}))
      << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "shell-42"), 0) << Dump(*tev);  // all painted anew
  ASSERT_TRUE(MoveCursorTo(*tev, "README.TXT ")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitFor("Quitting program.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("$")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    return FindContaining(rows, "File Lists Viewer") < 0;
  })) << Dump(*tev);
  tev->Type("exit");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitForExit()) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
