// The archives Linux users have, on a real terminal: each type made by its Debian tool opens
// like a directory and shows its type in the path list, a member opens in the File Viewer; a
// deb opens to its members and its data tar opens in turn down to a compressed changelog; a
// hostile tar shows only its safe members and says how many it left out; a compressed log
// shows decompressed to its end while its row keeps the compressed size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/names83/names83.h"
#include "tests/support/tar_writer.h"
#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

namespace fs = std::filesystem;

const std::string kFileHeading = "FILE-NAME---- ------SIZE DATE------ TIME---- ATTR";

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

bool Sh(const std::string& dir, const std::string& command) {
  return std::system(("cd '" + dir + "' && " + command).c_str()) == 0;
}

// The row text a file or directory of that host name begins with in the 8.3 view.
std::string Row(const std::string& host) { return names83::Alias(host) + " "; }

// Waits until a row of the screen begins with `start` (inside the frame).
bool WaitForRow(const tevtest::TmuxSession& tev, const std::string& start) {
  return tev.WaitUntil([&](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (Inner(row).rfind(start, 0) == 0) return true;
    return false;
  });
}

class ArchiveTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    tree.Dir("d/A", "1994-01-01 00:00:00");
    tree.TextFile("src/readme.txt", "hello\n", "1994-05-01 12:30:44");
    tree.TextFile("src/sub/a.txt", "alpha\n", "1994-05-01 12:30:44");
    ASSERT_TRUE(tree.Ok()) << tree.Error();
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }

  // Enter on the row of `host`, then the list shows the archive's top: the path with `shown`.
  void EnterArchive(const std::string& host, const std::string& shown) {
    tev->Keys({"Home"});
    ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
    ASSERT_TRUE(MoveCursorTo(*tev, Row(host))) << host << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(tev->WaitFor(shown)) << host << Dump(*tev);
  }
  // Home and Enter: one level up.
  void Up(const std::string& shown) {
    tev->Keys({"Home", "Enter"});
    ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
      return FindContaining(rows, shown) >= 0 && FindContaining(rows, "File Viewer") < 0;
    })) << Dump(*tev);
  }

  tevtest::TreeFixture tree{"archive-types"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(ArchiveTypes, EachTypeOpensLikeADirectoryAndShowsItsType) {
  const std::string src = tree.Host("src");
  const std::string a = tree.Host("d/A");
  std::string sevenZip;
  for (const char* t : {"7z", "7zz", "7zr"})
    if (sevenZip.empty() && Have(t)) sevenZip = t;
  struct Case {
    std::string host;   // the archive's name in D:\A
    std::string tool;   // its maker
    std::string make;   // run in src/, writing into A
    std::string type;   // shown in the path list after the name, where the name's extension is another
  };
  const std::string to = "'" + a + "/";
  std::vector<Case> cases = {
      {"t.tar", "tar", "tar cf " + to + "t.tar' readme.txt sub", ""},
      {"t.tar.gz", "gzip", "tar czf " + to + "t.tar.gz' readme.txt sub", "[.TAR.GZ]"},
      {"t.tgz", "gzip", "tar czf " + to + "t.tgz' readme.txt sub", ""},
      {"t.tar.bz2", "bzip2", "tar cjf " + to + "t.tar.bz2' readme.txt sub", "[.TAR.BZ2]"},
      {"t.tar.xz", "xz", "tar cJf " + to + "t.tar.xz' readme.txt sub", "[.TAR.XZ]"},
      {"t.tar.zst", "zstd", "tar --zstd -cf " + to + "t.tar.zst' readme.txt sub", "[.TAR.ZST]"},
      {"t.tar.lz4", "lz4", "tar -I lz4 -cf " + to + "t.tar.lz4' readme.txt sub", "[.TAR.LZ4]"},
      {"t.7z", sevenZip.empty() ? "7z" : sevenZip, sevenZip + " a -bd " + to + "t.7z' readme.txt sub >/dev/null", ""},
      {"t.cpio", "cpio", "printf 'readme.txt\\nsub\\nsub/a.txt\\n' | cpio -o -H newc --quiet > " + to + "t.cpio'", "[.CPIO]"},
      {"t.iso", "genisoimage", "genisoimage -quiet -R -o " + to + "t.iso' .", ""},
      {"t.jar", "zip", "zip -q -r " + to + "t.jar' readme.txt sub", ""},
      // A name that says nothing: a gzip'd tar found by its bytes.
      {"backup", "gzip", "tar czf " + to + "backup' readme.txt sub", "[.TAR.GZ]"},
  };
  if (Have("rpmbuild")) {
    tree.TextFile("t.spec",
                  "Name: t\nVersion: 1\nRelease: 1\nSummary: t\nLicense: none\nBuildArch: noarch\n%description\nt\n"
                  "%install\nmkdir -p %{buildroot}/sub\ncp $SRC/readme.txt %{buildroot}/readme.txt\n"
                  "cp $SRC/sub/a.txt %{buildroot}/sub/a.txt\n%files\n/readme.txt\n/sub/a.txt\n",
                  "1994-05-01 12:30:44");
    cases.push_back({"t.rpm", "rpmbuild",
                     "SRC=$PWD rpmbuild -bb --quiet --nodeps --define \"_topdir $PWD/../rpm\" --define "
                     "\"_rpmdir $PWD/../rpm\" --define '__spec_install_post %{nil}' --define '_build_id_links none' "
                     "../t.spec >/dev/null 2>&1 && mv ../rpm/noarch/*.rpm " + to + "t.rpm'",
                     ""});
  } else {
    ADD_FAILURE() << "rpmbuild is not installed (scripts/setup.sh installs rpm)";
  }
  std::vector<Case> made;
  for (const Case& c : cases) {
    if (!Have(c.tool)) {
      ADD_FAILURE() << c.tool << " is not installed (scripts/setup.sh installs it)";
      continue;
    }
    EXPECT_TRUE(Sh(src, c.make)) << c.make;
    made.push_back(c);
  }
  tev = StartTev(tree, {"A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }"})) << Dump(*tev);
  for (const Case& c : made) {
    SCOPED_TRACE(c.host);
    const std::string top = "D:\\A\\" + names83::Alias(c.host) + c.type + " *.*";
    ASSERT_NO_FATAL_FAILURE(EnterArchive(c.host, top));
    EXPECT_TRUE(WaitForRow(*tev, "README.TXT -- -------- 6 ")) << Dump(*tev);
    ASSERT_TRUE(MoveCursorTo(*tev, "SUB ")) << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(WaitForRow(*tev, "A.TXT ------- -------- 6 ")) << Dump(*tev);
    tev->Keys({"Down", "Enter"});
    ASSERT_TRUE(tev->WaitFor("File Viewer")) << Dump(*tev);
    ASSERT_TRUE(tev->WaitFor("alpha")) << Dump(*tev);
    tev->Keys({"Escape"});
    ASSERT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
    ASSERT_NO_FATAL_FAILURE(Up(top));
    ASSERT_NO_FATAL_FAILURE(Up("D:\\A *.*"));
  }
}

// Named on the command line by its host name, an archive whose 8.3 alias loses its type
// (t.tar.gz shows as T_T~....GZ) opens with the type its ending tells, as Enter on its row does.
TEST_F(ArchiveTypes, ATarNamedOnTheCommandLineOpensByItsHostNamesEnding) {
  ASSERT_TRUE(Sh(tree.Host("src"), "tar czf '" + tree.Host("d/A") + "/t.tar.gz' readme.txt sub"));
  tev = StartTev(tree, {"A/t.tar.gz"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("D:\\A\\" + names83::Alias("t.tar.gz") + "[.TAR.GZ] *.*")) << Dump(*tev);
  EXPECT_TRUE(WaitForRow(*tev, "README.TXT -- -------- 6 ")) << Dump(*tev);
}

TEST_F(ArchiveTypes, ADebOpensToItsMembersAndItsDataDownToAChangelogShownToItsEnd) {
  ASSERT_TRUE(Have("dpkg-deb"));
  const std::string pkg = tree.Host("pkg");
  tree.TextFile("pkg/DEBIAN/control", "Package: t\nVersion: 1\nArchitecture: all\nMaintainer: a <a@b>\nDescription: t\n",
                "1994-05-01 12:30:44");
  std::string log;
  for (int i = 1; i <= 3000; ++i) log += "change " + std::to_string(i) + "\n";
  tree.TextFile("pkg/usr/doc/changelog", log, "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  ASSERT_TRUE(Sh(pkg, "gzip -9n usr/doc/changelog && dpkg-deb -Zxz --build . '" + tree.Host("d/A/t_1_all.deb") +
                          "' >/dev/null"));
  tev = StartTev(tree, {"A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }"})) << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(EnterArchive("t_1_all.deb", "D:\\A\\" + names83::Alias("t_1_all.deb") + " *.*"));
  // Its three members: control.tar.xz, data.tar.xz, debian-binary.
  for (const char* member : {"control.tar.xz", "data.tar.xz", "debian-binary"})
    EXPECT_TRUE(tev->WaitFor(Row(member))) << member << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(EnterArchive("data.tar.xz", "[.TAR.XZ] *.*"));
  for (const char* folder : {"USR ", "DOC "}) {
    ASSERT_TRUE(MoveCursorTo(*tev, folder)) << Dump(*tev);
    tev->Keys({"Enter"});
    ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  }
  ASSERT_TRUE(MoveCursorTo(*tev, Row("changelog.gz"))) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("[DECOMPRESSED]")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor("change 1 ")) << Dump(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitFor("change 3000")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
}

TEST_F(ArchiveTypes, AHostileTarShowsOnlyItsSafeMembersAndTellsWhatItLeftOut) {
  const std::string outside = tree.Host("outside");
  fs::create_directories(outside);
  std::vector<fixtures::TarMember> members = {
      {"ok.txt", "fine\n"},
      {"../evil.txt", "climbed\n"},
      {outside + "/rooted.txt", "rooted\n"},
      {"out", "", '2', "../../outside"},
      {"out/through.txt", "through the link\n"},
  };
  tree.TextFile("d/A/hostile.tar", fixtures::TarBytes(members), "1994-05-01 12:30:44");
  std::vector<fixtures::TarMember> lying = {{"first.txt", "first\n"}, {"lie.bin", std::string(3000, 'x'), '0', "", 1 << 20, 946684800}};
  tree.TextFile("d/A/lying.tar", fixtures::TarBytes(lying), "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tev = StartTev(tree, {"A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }"})) << Dump(*tev);

  ASSERT_TRUE(MoveCursorTo(*tev, Row("hostile.tar"))) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("holds 3 members that are not listed:")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("2 members whose names would leave")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("1 member hidden by a file or link")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitForRow(*tev, "OK.TXT ------ -------- 5 ")) << Dump(*tev);
  std::vector<std::string> list = ListFrom(tev->Screen(), kFileHeading);
  EXPECT_LT(FindContaining(list, "EVIL"), 0) << Dump(*tev);
  EXPECT_LT(FindContaining(list, "ROOTED"), 0) << Dump(*tev);
  // The link is a link: viewing it says where it points and extracts nothing.
  ASSERT_TRUE(MoveCursorTo(*tev, "OUT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("is a link to ../../outside.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("Can not open file for browsing.")) << Dump(*tev);
  tev->Keys({"Enter", "Home"});
  ASSERT_TRUE(WaitForCursor(*tev, "{ Parent }")) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, "OK.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("fine")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
  ASSERT_NO_FATAL_FAILURE(Up("D:\\A *.*"));
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(tree.Host("d/evil.txt")));

  // A member that declares more than the archive holds: the archive cannot be read, and says so.
  ASSERT_TRUE(MoveCursorTo(*tev, Row("lying.tar"))) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("Error returned from program.")) << Dump(*tev);
  EXPECT_TRUE(tev->WaitFor("Truncated input file (needed 1048576")) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitFor("LYING.TAR is unreadable.")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "is unreadable.")) << Dump(*tev);
}

TEST_F(ArchiveTypes, ACompressedLogShowsDecompressedToItsEndAndItsRowKeepsTheCompressedSize) {
  std::string log;
  for (int i = 1; i <= 200000; ++i) log += "syslog entry " + std::to_string(i) + "\n";
  tree.TextFile("log/syslog.1", log, "1994-05-01 12:30:44");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  ASSERT_TRUE(Sh(tree.Host("log"), "gzip -9n -c syslog.1 > '" + tree.Host("d/A/syslog.1.gz") + "'"));
  const auto packed = fs::file_size(tree.Host("d/A/syslog.1.gz"));
  tev = StartTev(tree, {"A"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(WaitForBlock(*tev, {kFileHeading, "{ Parent }"})) << Dump(*tev);
  ASSERT_TRUE(MoveCursorTo(*tev, Row("syslog.1.gz"))) << Dump(*tev);
  EXPECT_NE(CursorText(*tev).find(" " + std::to_string(packed) + " "), std::string::npos) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("[DECOMPRESSED]")) << Dump(*tev);
  ASSERT_TRUE(tev->WaitFor("syslog entry 1 ")) << Dump(*tev);
  tev->Keys({"End"});
  ASSERT_TRUE(tev->WaitFor("syslog entry 200000", 20000)) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
  // Alt-V "TEXT" still shows the file's own bytes.
  tev->Keys({"M-v"});
  ASSERT_TRUE(WaitForCursor(*tev, "TEXT")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("[TEXT]")) << Dump(*tev);
  EXPECT_LT(FindContaining(tev->Screen(), "syslog entry 1 "), 0) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "File Viewer")) << Dump(*tev);
}

}  // namespace
}  // namespace viewertest
