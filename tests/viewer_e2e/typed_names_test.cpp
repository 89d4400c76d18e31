// Names beyond ASCII typed into the dialogs' fields on a real terminal: in the host-names view
// a field shows the host name as the file list does and takes accents and wide characters, so
// a file can be renamed or copied to such a name; in the 8.3 view the name fields stay DOS
// fields.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/names83/names83.h"
#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

using Names = std::vector<std::string>;

const std::string kStamp = "1994-05-01 12:30:44";
const std::string kCafe = "caf\xC3\xA9.txt";
const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC.txt";
const std::string kUnknownKey = "UNKNOWN COMMAND KEY";

std::string Contents(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class TypedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tree.TextFile("d/H/" + kCafe, "coffee\n", kStamp);
    tree.TextFile("d/H/" + kNihon, "japan\n", kStamp);
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }
  void Start(const std::vector<std::string>& args) {
    tev = StartTev(tree, args, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(tev->WaitFor("FILE-NAME")) << Dump(*tev);
  }
  // The row below the one holding the prompt: the field's text, from the dialog's frame on.
  std::string FieldBelow(const std::string& prompt) const {
    const std::vector<std::string> rows = tev->Screen();
    const int at = FindContaining(rows, prompt);
    return at >= 0 && at + 1 < int(rows.size()) ? rows[std::size_t(at + 1)] : std::string();
  }

  tevtest::TreeFixture tree{"typednames"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(TypedNames, ARenameInTheHostNamesViewShowsTheOldNameAndTakesTheNewOneAsTyped) {
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "H"}));
  ASSERT_TRUE(MoveCursorTo(*tev, kNihon)) << Dump(*tev);
  tev->Keys({"M-n"});
  ASSERT_TRUE(tev->WaitFor("Old name")) << Dump(*tev);
  EXPECT_NE(FieldBelow("Old name").find("\xE2\x94\x82 " + kNihon + " "), std::string::npos) << Dump(*tev);
  const std::string typed = "na\xC3\xAFve " + kNihon;
  tev->Type(typed);
  ASSERT_TRUE(tev->WaitFor("\xE2\x94\x82 " + typed + " ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "Old name")) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/H")), (Names{kCafe, typed}));
  EXPECT_TRUE(tev->WaitFor(typed + " ")) << Dump(*tev);
}

TEST_F(TypedNames, ACopyGoesToADestinationTypedWithAccents) {
  ASSERT_NO_FATAL_FAILURE(Start({"-l", "H"}));
  ASSERT_TRUE(MoveCursorTo(*tev, kCafe)) << Dump(*tev);
  tev->Keys({"M-c"});
  ASSERT_TRUE(tev->WaitFor("Mask of Files to Copy")) << Dump(*tev);
  EXPECT_NE(FieldBelow("Mask of Files to Copy").find("\xE2\x94\x82 " + kCafe + " "), std::string::npos)
      << Dump(*tev);
  for (int i = 0; i < 10; ++i) tev->Keys({"BSpace"});
  // Two directories to make, the second below the first.
  const std::string destination = tree.Host("d") + "/d\xC3\xA9st/s\xC5\x93ur";
  tev->Type(destination);
  ASSERT_TRUE(tev->WaitFor("s\xC5\x93ur ")) << Dump(*tev);
  tev->Keys({"Enter"});
  // Each directory to make is named as the screen shows host names.
  for (const std::string& shown : {"D:\\D\xC3\xA9ST", "D:\\D\xC3\xA9ST\\S\xC5\x93UR"}) {
    ASSERT_TRUE(tev->WaitFor("does not exist.  It must be created.")) << Dump(*tev);
    EXPECT_GE(FindContaining(tev->Screen(), shown + " "), 0) << shown << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitStable()) << Dump(*tev);
  }
  ASSERT_TRUE(WaitGone(*tev, "Mask of Files to Copy")) << Dump(*tev);
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d")), (Names{"H", "d\xC3\xA9st"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("d/d\xC3\xA9st")), (Names{"s\xC5\x93ur"}));
  EXPECT_EQ(tevtest::TreeFixture::Entries(destination), (Names{kCafe}));
  EXPECT_EQ(Contents(destination + "/" + kCafe), "coffee\n");
}

// The 8.3 view: the old name is the row's 8.3 name, and a mask field takes no character
// beyond ASCII (the key is no command there), its text unchanged.
TEST_F(TypedNames, TheDosViewsFieldsStayDosFields) {
  ASSERT_NO_FATAL_FAILURE(Start({"H"}));
  const std::string alias = names83::Alias(kCafe);
  ASSERT_TRUE(MoveCursorTo(*tev, alias)) << Dump(*tev);
  tev->Keys({"M-n"});
  ASSERT_TRUE(tev->WaitFor("Old name")) << Dump(*tev);
  EXPECT_NE(FieldBelow("Old name").find("\xE2\x94\x82 " + alias + " "), std::string::npos) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Old name")) << Dump(*tev);

  tev->Keys({"M-f"});
  ASSERT_TRUE(tev->WaitFor("New File Mask")) << Dump(*tev);
  tev->Type("\xC3\xA9");
  ASSERT_TRUE(tev->WaitFor(kUnknownKey)) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, kUnknownKey)) << Dump(*tev);
  EXPECT_NE(FieldBelow("New File Mask").find("\xE2\x94\x82 *.* "), std::string::npos) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "New File Mask")) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
