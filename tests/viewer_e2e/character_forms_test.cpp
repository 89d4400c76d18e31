// The browser's character forms on a real terminal: a UTF-8 file shows its characters, a DOS
// file its CP437 glyphs, and Alt-K (listed in F10's menu) switches a file to the other form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

// Each test has Browse build a one-file tree, start the program on it and open the file, then
// sends keys and waits for the expected UTF-8 text on the screen. Tree and session belong to the
// fixture, and TearDown ends the session after each test, so a body only has to close the menu and
// the viewer.
const std::string kStamp = "1994-05-01 12:30:44";

class CharacterFormsOnScreen : public ::testing::Test {
 protected:
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  // A failed ASSERT returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  void Browse(const std::string& name, const std::string& content) {
    tree.Dir("d/A", "1994-01-01 00:00:00");
    tree.TextFile("d/A/" + name, content, kStamp);
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tev = StartTev(tree, {"A"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(MoveCursorTo(*tev, name + " ")) << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
  }

  tevtest::TreeFixture tree{"characterforms"};
  // Declared after the tree, so it is destroyed first, while the session's directory still exists.
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(CharacterFormsOnScreen, AUtf8FileShowsItsCharactersAndAltKItsBytesInCp437) {
  // 0xFF never occurs in UTF-8, so the second line holds one invalid byte among valid text.
  ASSERT_NO_FATAL_FAILURE(Browse("NOTES.TXT", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E end\nbad \xFF byte\n"));
  EXPECT_TRUE(tev->WaitFor("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E end")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("bad \\xff byte")) << Dump(*tev);

  tev->Keys({"M-j", "M-k"});  // every byte, in CP437
  EXPECT_TRUE(tev->WaitFor("caf\xE2\x94\x9C\xE2\x8C\x90 \xC2\xB5")) << "café as ├⌐, 日 beginning with µ\n" << Dump(*tev);
  // CP437 0xFF is the no-break space, U+00A0, sent as C2 A0.
  EXPECT_TRUE(tev->WaitFor("bad \xC2\xA0 byte")) << "0xFF as its CP437 glyph\n" << Dump(*tev);
  tev->Keys({"M-k"});
  EXPECT_TRUE(tev->WaitFor("caf\xC3\xA9 \xE6\x97\xA5")) << Dump(*tev);

  tev->Keys({"F10"});
  EXPECT_TRUE(tev->WaitFor("<Alt-K> toggle UTF-8 or CP437 characters")) << Dump(*tev);
  // The menu's own entries keep their order; the new command comes after them.
  {
    const std::vector<std::string> rows = tev->Screen();
    const int junk = FindContaining(rows, "<Alt-J> toggle Junk filter");
    const int movement = FindContaining(rows, "Line Cursor Movement...");
    const int multicolor = FindContaining(rows, "<Alt-M> toggle Multicolor lists");
    const int forms = FindContaining(rows, "<Alt-K> toggle UTF-8 or CP437 characters");
    // A missing entry gives -1; junk >= 0 rules that out for the whole chain.
    EXPECT_TRUE(junk >= 0 && movement == junk + 1 && multicolor == movement + 1 && forms > multicolor) << Dump(*tev);
  }
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "File Viewer Menu")) << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
}

TEST_F(CharacterFormsOnScreen, ADosFileKeepsItsCp437Glyphs) {
  // 0xC4 cannot continue the lead byte 0xDA, and each 0x82 lacks a lead, so this is not valid
  // UTF-8.
  ASSERT_NO_FATAL_FAILURE(Browse("DOS.TXT", "\xDA\xC4\xBF r\x82sum\x82\n"));
  tev->Keys({"M-j"});
  EXPECT_TRUE(tev->WaitFor("\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 r\xC3\xA9sum\xC3\xA9")) << "┌─┐ résumé\n" << Dump(*tev);
  tev->Keys({"Escape"});
  EXPECT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
