// The write commands' dialogs on a real terminal: path fields take the command line's forms
// (host paths with "/", blanks, long names), copies keep host names on disk, and masks or
// destinations that would name a path or a wildcard are refused before anything is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

using Names = std::vector<std::string>;

class WriteDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tree.Dir("d/A", "1995-02-03 04:05:06");
    tree.TextFile("d/A/report-final.docx", "report\n", "1994-05-01 12:30:44");
    tree.TextFile("d/A/.hidden", "hidden\n", "1994-05-01 12:30:44");
    tree.TextFile("d/A/a1.txt", "a1\n", "1994-05-01 12:30:44");
    tree.Dir("d/A/bash", "1995-02-03 04:05:06");
    tree.TextFile("d/A/bash/completion-of-things.sh", "#!\n", "1994-05-01 12:30:44");
    tree.Dir("d/A/SUB", "1995-02-03 04:05:06");
    tree.TextFile("d/A/SUB/INNER.TXT", "inner\n", "1994-05-01 12:30:44");
    tev = StartTev(tree, {"A"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("FILE-NAME----")) << Dump(*tev);
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  bool WaitGone(const std::string& text) { return viewertest::WaitGone(*tev, text); }
  // Replaces the text of the field that has the keyboard.
  void Retype(const std::string& text) {
    for (int i = 0; i < 40; ++i) tev->Keys({"BSpace"});
    tev->Type(text);
  }

  tevtest::TreeFixture tree{"writes"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(WriteDialogs, ACopyToATypedHostPathWithABlankKeepsEveryName) {
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("Destination Path Templates")) << Dump(*tev);
  Retype(tree.Host("d") + "/New Copy");
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("does not exist.  It must be created.")) << Dump(*tev);
  tev->Keys({"Enter"});
  // A destination just made holds nothing to overwrite: the copy asks nothing more.
  ASSERT_TRUE(WaitGone("Destination Path")) << Dump(*tev);
  // The new directory is made as typed and shown; every name on disk is the source's own.
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d")), (Names{"A", "New Copy"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/New Copy")),
            (Names{".hidden", "SUB", "a1.txt", "bash", "report-final.docx"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/New Copy/bash")), (Names{"completion-of-things.sh"}));
  EXPECT_TRUE(tev->WaitFor("A1.TXT ------ 12 -------- 3 1994-05-01 12:30:44 A---")) << Dump(*tev);
  // Once made, the new directory is held in its DOS form, without the blank.
  EXPECT_EQ(FindContaining(tev->Screen(), "D:\\NEW COPY"), -1) << Dump(*tev);
}

TEST_F(WriteDialogs, AWildcardDestinationAndAPathMaskAreRefused) {
  struct Case {
    const char* key;
    const char* destination;  // null: the dialog has no destination
    const char* mask;
    const char* message;
  } cases[] = {
      {"M-c", "D:\\X\\*", nullptr, "is not a destination: a destination path holds no \"*\" or \"?\"."},
      {"M-c", "D:\\X", "SUB\\*.*", "is not a file mask: a mask holds no"},
      {"M-d", nullptr, "..\\*.*", "is not a file mask: a mask holds no"},
      {"M-d", nullptr, "/*.*", "is not a file mask: a mask holds no"},
  };
  for (const Case& c : cases) {
    tev->Keys({c.key});
    ASSERT_TRUE(tev->WaitFor(c.destination ? "Mask of Files to Copy" : "Mask of files to delete")) << Dump(*tev);
    if (c.destination) Retype(c.destination);
    if (c.mask) {
      // The mask field is the last control of the copy dialog and the first of the delete one.
      if (c.destination) tev->Keys({"Tab", "Tab", "Tab"});
      Retype(c.mask);
    }
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor(c.message)) << c.key << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(WaitGone(c.message)) << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone("Mask of")) << Dump(*tev);
  }
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d")), (Names{"A"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/A")),
            (Names{".hidden", "SUB", "a1.txt", "bash", "report-final.docx"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/A/SUB")), (Names{"INNER.TXT"}));
}

}  // namespace
}  // namespace viewertest
