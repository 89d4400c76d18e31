// The File Viewer's hex view on a real terminal: F2 shows a binary as offsets, bytes in
// hexadecimal and characters (control bytes as "."), End reaches the last row, F2 again goes
// back to the lines on the same place; search and go-to land on the row that holds the
// match or the offset; F10 lists the key; an archive member and a UTF-8 file show their bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"
#include "viewer_trees.h"

namespace viewertest {
namespace {

const std::string kFileHeading = "FILE-NAME---- ------SIZE DATE------ TIME---- ATTR";

std::string Hex8(long long offset) {
  char text[32];
  std::snprintf(text, sizeof text, "%08llX", offset);
  return text;
}

class HexView : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }
  void TearDown() override {
    if (tev && !tev->Exited()) {
      EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    }
  }
  void Start() {
    tev = StartTev(tree, {"A"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }"})) << Dump(*tev);
  }
  bool WaitForTheList() {
    return tev->WaitUntil([](const std::vector<std::string>& rows) {
      return FindContaining(rows, "File Viewer") < 0 && FindContaining(rows, "File Lists Viewer") >= 0;
    });
  }

  // Waits until the cursor row begins with the text (a hex row's offset).
  bool WaitForCursorAt(const std::string& start) {
    return tev->WaitUntil([&](const std::vector<std::string>&) { return CursorText(*tev).rfind(start, 0) == 0; });
  }

  tevtest::TreeFixture tree{"hexview"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(HexView, ABinaryInHexToItsEndAndBackToTheSamePlace) {
  std::string bytes;
  for (int i = 0; i < 64 * 1024; ++i) bytes += char(i % 251);
  bytes += "needle in the bytes";
  for (int i = 0; i < 4096; ++i) bytes += char(i % 7);
  tree.Dir("d/A", "1994-01-01 00:00:00");
  tree.TextFile("d/A/DATA.BIN", bytes, "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  Start();
  ASSERT_TRUE(MoveCursorTo(*tev, "DATA.BIN ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("DATA.BIN[TEXT]")) << Dump(*tev);
  tev->Keys({"F2"});
  ASSERT_TRUE(tev->WaitFor("00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................"))
      << Dump(*tev);
  EXPECT_GE(FindContaining(tev->Screen(), "00000020  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./"),
            0)
      << Dump(*tev);

  // Search: the row that holds the match.
  tev->Keys({"F7"});
  ASSERT_TRUE(tev->WaitFor("Text to search for")) << Dump(*tev);
  tev->Keys({"C-u"});
  tev->Type("needle");
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForCursorAt(Hex8(64 * 1024))) << Dump(*tev);
  // "needle" itself is marked in other colours in the characters.
  EXPECT_NE(CursorText(*tev).find(" in the by"), std::string::npos) << Dump(*tev);

  // Go to a byte offset.
  tev->Keys({"C-g"});
  ASSERT_TRUE(tev->WaitFor("percentage (50%)")) << Dump(*tev);
  tev->Type("0x1234");
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForCursorAt("00001230")) << Dump(*tev);

  // End: the last row, shorter than 16 bytes, at the offset that holds the last byte.
  const long long size = (long long)bytes.size();
  tev->Keys({"End"});
  ASSERT_TRUE(WaitForCursorAt(Hex8((size - 1) / 16 * 16))) << Dump(*tev);
  tev->Keys({"PgUp"});
  ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>&) {
    return CursorText(*tev).find(Hex8((size - 1) / 16 * 16)) == std::string::npos;
  })) << Dump(*tev);

  tev->Keys({"F10"});
  ASSERT_TRUE(tev->WaitFor("toggle Hex view")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    return FindContaining(rows, "toggle Hex view") < 0;
  })) << Dump(*tev);

  tev->Keys({"F2"});
  ASSERT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    return FindContaining(rows, "00001230  ") < 0 && FindContaining(rows, "DATA.BIN[TEXT]") >= 0;
  })) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitForTheList()) << Dump(*tev);
}

// A UTF-8 file and a ZIP member: their bytes as they are in the file (the member's as
// extracted).
TEST_F(HexView, AUtf8FileAndAnArchiveMemberShowTheirBytes) {
  tree.Dir("d/A", "1994-01-01 00:00:00");
  tree.TextFile("d/A/GRUSS.TXT", "Gr\xC3\xBC\xC3\x9F" "e\n", "1994-05-01 12:30:44");
  tree.Zip("d/A/PACK.ZIP", {{"NOTE.TXT", "inside\tthe zip\n", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  Start();
  ASSERT_TRUE(MoveCursorTo(*tev, "GRUSS.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("GRUSS.TXT[TEXT]")) << Dump(*tev);
  tev->Keys({"F2"});
  // Eight bytes: the columns of the other eight are blank, and the characters stay in place.
  ASSERT_TRUE(tev->WaitFor("00000000  47 72 C3 BC C3 9F 65 0A" + std::string(27, ' ') + "Gr....e.")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitForTheList()) << Dump(*tev);

  ASSERT_TRUE(MoveCursorTo(*tev, "PACK.ZIP ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("D:\\A\\PACK.ZIP")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "NOTE.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("NOTE.TXT")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
  tev->Keys({"F2"});
  ASSERT_TRUE(tev->WaitFor("00000000  69 6E 73 69 64 65 09 74  68 65 20 7A 69 70 0A     inside.the zip.")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitForTheList()) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
