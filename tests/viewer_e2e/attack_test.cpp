// Hostile input from outside, on a real terminal: archives of all four types whose members
// try to land outside their target, and file names and contents made of terminal controls.
// Listing, browsing and copying out must stay inside their target, follow no link, end and
// keep the terminal to the controls the program itself sends.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/lzh_writer.h"
#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "tests/support/zip_writer.h"
#include "tests/support/zoo_writer.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

namespace fs = std::filesystem;

const std::string kFileHeading = "FILE-NAME----";
const std::string kEnterPrompt = "Press the <Enter> key to continue.";
// An absolute member name: extracting it as it stands would write here.
const std::string kAbsolute = "/tmp/TEVAT.X";

// Member names that reach outside the target in every way the archive formats allow, one
// holding terminal controls, one named twice, and one plain member.
std::vector<std::pair<std::string, std::string>> HostileMembers() {
  return {{"../ESC1.TXT", "one\n"},      {kAbsolute, "abs\n"},   {"A/../../ESC2.TXT", "two\n"},
          {"C:\\ESC3.TXT", "three\n"},  {"..\\ESC4.TXT", "four\n"}, {"E\x1b[2J\x9b" "1.TXT", "ctl\n"},
          {"OK.TXT", "first\n"},        {"OK.TXT", "second\n"}};
}

uint16_t ArcCrc(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// An ARC archive of stored members (names cut to the 12 characters the header holds).
void WriteArc(const std::string& host, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  auto put16 = [&out](unsigned v) { out += char(v & 255); out += char(v >> 8 & 255); };
  auto put32 = [&](unsigned long v) { put16(unsigned(v & 0xFFFF)); put16(unsigned(v >> 16)); };
  for (const auto& [name, data] : members) {
    out += '\x1a';
    out += '\x02';
    std::string field = name.substr(0, 12);
    field.resize(13, '\0');
    out += field;
    put32(data.size());
    put16((14u << 9) | (3u << 5) | 12u);  // 1994-03-12
    put16((10u << 11) | (20u << 5));
    put16(ArcCrc(data));
    put32(data.size());
    out += data;
  }
  out += "\x1a";
  out += '\0';
  std::ofstream(host, std::ios::binary) << out;
}

std::string ReadBytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every path below `root` (symbolic links not followed), relative to it.
std::set<std::string> TreeOf(const std::string& root) {
  std::set<std::string> paths;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    paths.insert(fs::relative(it->path(), root).string());
  return paths;
}

// What is wrong with the bytes a terminal received, or "" when they hold nothing but
// well-formed UTF-8 text and the controls a curses program sends: escape sequences that
// are not strings (no OSC title, DCS, APC, PM or SOS), no C1 control in any form, and no
// C0 control but the ones that move the cursor or switch the character set.
std::string TerminalFault(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      if (i + 1 >= bytes.size()) return "a lone ESC at the end";
      char next = bytes[i + 1];
      if (next == ']' || next == 'P' || next == '_' || next == '^' || next == 'X')
        return "a string control ESC " + std::string(1, next) + " at " + std::to_string(i);
      if (bytes.compare(i, 7, "\x1b[2J" "1.C") == 0)
        return "the file's own clear-screen at " + std::to_string(i);
      i += 2;
      continue;
    }
    if (c < 0x20) {
      if (c != '\r' && c != '\n' && c != '\b' && c != '\t' && c != 0x0e && c != 0x0f)
        return "control byte " + std::to_string(c) + " at " + std::to_string(i);
      ++i;
      continue;
    }
    if (c == 0x7f) return "DEL at " + std::to_string(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return "no UTF-8 at " + std::to_string(i);
    unsigned long cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return "no UTF-8 at " + std::to_string(i);
      cp = cp << 6 | (d & 0x3F);
    }
    if (cp >= 0x80 && cp <= 0x9F) return "a C1 control at " + std::to_string(i);
    i += n;
  }
  return "";
}

class Attack : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()) << tree.Error(); }

  bool WaitGone(tevtest::TmuxSession& tev, const std::string& text) {
    return tev.WaitUntil([&](const std::vector<std::string>& rows) { return FindContaining(rows, text) < 0; });
  }
  // Follows a started copy to its end: questions get Y, messages Enter, an archiver's
  // complaint Esc, the copy dialog, still open after a failed copy, Esc, and a quit question
  // Esc (it stays). True once the
  // screen is still with none of them left; false when the program ended or never settled.
  bool FinishCopy(tevtest::TmuxSession& tev) {
    for (int step = 0; step < 40; ++step) {
      if (!tev.WaitStable(300, 10000) || tev.Exited()) return false;
      std::vector<std::string> rows = tev.Screen();
      if (FindContaining(rows, "(Y/N)") >= 0) {
        tev.Type("y");
      } else if (FindContaining(rows, "Quitting program.") >= 0) {
        // An Esc that reached the file list (a box closed on its own first, or a loaded
        // terminal parted an Alt key): keep the run, the copy's outcome is checked after.
        tev.Keys({"Escape"});
      } else if (FindContaining(rows, kEnterPrompt) >= 0) {
        tev.Keys({"Enter"});
      } else if (FindContaining(rows, "Error returned from program.") >= 0 ||
                 FindContaining(rows, "Copy regular or directory files") >= 0) {
        tev.Keys({"Escape"});
      } else {
        return true;
      }
    }
    return false;
  }

  tevtest::TreeFixture tree{"attack"};
};

TEST_F(Attack, HostileArchivesAreListedAndCopiedOutInsideTheirTargetOnly) {
  unlink(kAbsolute.c_str());
  tree.Dir("d");
  tree.Dir("outside");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  auto members = HostileMembers();
  std::vector<fixtures::ZipMember> zip;
  std::vector<fixtures::LzhMember> lzh;
  std::vector<fixtures::ZooMember> zoo;
  for (const auto& [name, data] : members) {
    zip.emplace_back(name, data);
    lzh.emplace_back(name, data);
    zoo.push_back({name, data, {}});
  }
  const std::string d = tree.Host("d") + "/";
  ASSERT_TRUE(fixtures::WriteZipArchive(d + "H.ZIP", zip));
  ASSERT_TRUE(fixtures::WriteLzhArchive(d + "H.LZH", lzh));
  ASSERT_TRUE(fixtures::WriteZooArchive(d + "H.ZOO", zoo));
  WriteArc(d + "H.ARC", members);
  // Cut short and damaged copies, whose headers and sizes lie.
  std::vector<std::string> archives = {"H.ZIP", "H.LZH", "H.ZOO", "H.ARC"};
  for (const char* ext : {"ZIP", "LZH", "ZOO", "ARC"}) {
    std::string bytes = ReadBytes(d + "H." + ext);
    std::ofstream(d + "T." + ext, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    for (std::size_t i = 20; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] ^ 0x55);
    std::ofstream(d + "F." + ext, std::ios::binary) << bytes;
    archives.push_back(std::string("T.") + ext);
    archives.push_back(std::string("F.") + ext);
  }
  // Sizes that lie: every member of a ZIP claims 2 GB in both of its headers, the first of an
  // ARC claims 2 GB of data.
  {
    std::string bytes = ReadBytes(d + "H.ZIP");
    auto patch = [&bytes](std::size_t at) { bytes.replace(at, 4, std::string("\xff\xff\xff\x7f", 4)); };
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4))
      patch(at + 22);
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4))
      patch(at + 24);
    std::ofstream(d + "S.ZIP", std::ios::binary) << bytes;
    bytes = ReadBytes(d + "H.ARC");
    bytes.replace(2 + 13, 4, std::string("\xff\xff\xff\x7f", 4));
    std::ofstream(d + "S.ARC", std::ios::binary) << bytes;
    archives.push_back("S.ZIP");
    archives.push_back("S.ARC");
  }
  // A link member pointing outside, and a member to be written through it.
  std::string stage = tree.Host("stage");
  std::string command = "mkdir -p '" + stage + "/LINK' && cd '" + stage + "' && echo evil > LINK/EVIL.TXT && "
                        "zip -q -r '" + d + "L.ZIP' LINK && rm -r LINK && ln -s '" + tree.Host("outside") +
                        "' LINK && zip -q -y '" + d + "L.ZIP' LINK && zip -q -y '" + d + "K.ZIP' LINK";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  archives.push_back("L.ZIP");
  archives.push_back("K.ZIP");

  std::set<std::string> before = TreeOf(tree.Root());
  int copies = 0;
  for (std::size_t n = 0; n < archives.size(); ++n) {
    const std::string& archive = archives[n];
    SCOPED_TRACE(archive);
    auto tev = StartTev(tree, {archive}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    // An archive that cannot be listed shows the archiver's complaint (closed with Esc),
    // then says the path is unreadable (Enter), and the run ends.
    bool listed = false;
    for (int step = 0; step < 6 && !listed && !tev->Exited(); ++step) {
      ASSERT_TRUE(tev->WaitUntil([&](const std::vector<std::string>& rows) {
        return FindContaining(rows, kFileHeading) >= 0 || FindContaining(rows, kEnterPrompt) >= 0 ||
               FindContaining(rows, "Error returned from program.") >= 0 || tev->Exited();
      }, 10000)) << Dump(*tev);
      std::vector<std::string> rows = tev->Screen();
      if (FindContaining(rows, "Error returned from program.") >= 0) {
        tev->Keys({"Escape"});
        WaitGone(*tev, "Error returned from program.");
      } else if (FindContaining(rows, kEnterPrompt) >= 0) {
        tev->Keys({"Enter"});
        WaitGone(*tev, kEnterPrompt);
      } else if (FindContaining(rows, kFileHeading) >= 0) {
        listed = true;
      }
    }
    if (!listed) {
      // An archive that cannot be shown is a start that failed.
      ASSERT_TRUE(tev->WaitForExit(10000)) << Dump(*tev);
      EXPECT_EQ(tev->ExitStatus(), 1) << Dump(*tev);
      EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
      continue;
    }
    for (const char* shown : {"ESC", "TEVAT", "\xe2\x86\x90"})
      EXPECT_LT(FindContaining(tev->Screen(), shown), 0) << shown << Dump(*tev);
    // Copy everything out into a new directory.
    // Alt-C, once more should a loaded terminal part its Esc from its letter (the Esc then
    // asks to quit, and Esc again stays).
    for (int attempt = 0; attempt < 2; ++attempt) {
      tev->Keys({"M-c"});
      tev->WaitUntil([](const std::vector<std::string>& rows) {
        return FindContaining(rows, "Destination Path") >= 0 || FindContaining(rows, "Quitting program.") >= 0;
      });
      if (FindContaining(tev->Screen(), "Quitting program.") < 0) break;
      tev->Keys({"Escape"});
      WaitGone(*tev, "Quitting program.");
    }
    ASSERT_TRUE(tev->WaitFor("Destination Path")) << Dump(*tev);
    for (int i = 0; i < 12; ++i) tev->Keys({"BSpace"});
    std::string out = "OUT" + std::to_string(n);
    tev->Type("D:\\" + out);
    tev->Keys({"Enter"});
    EXPECT_TRUE(FinishCopy(*tev)) << Dump(*tev);
    if (FindContaining(tev->Screen(), " D:\\" + out + " *.*") >= 0) ++copies;
    EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
    EXPECT_EQ(tev->ExitStatus(), 0) << Dump(*tev);
    EXPECT_TRUE(tev->TerminalModesNormal()) << tev->TtyModes();
    // What landed is plain files and directories inside the target.
    for (const std::string& path : TreeOf(d + out)) {
      EXPECT_FALSE(fs::is_symlink(d + out + "/" + path)) << path;
      EXPECT_EQ(path.find(".."), std::string::npos) << path;
    }
  }
  EXPECT_GE(copies, 5);  // the four intact archives and the link archives at least
  // Nothing appeared anywhere else: not outside the tree, not beside the target, not through
  // the link.
  EXPECT_FALSE(fs::exists(kAbsolute));
  EXPECT_EQ(tevtest::TreeFixture::Entries(tree.Host("outside")), std::vector<std::string>{});
  std::set<std::string> after = TreeOf(tree.Root());
  for (const std::string& path : after) {
    if (before.count(path) || path.rfind("d/OUT", 0) == 0 || path.rfind("tmp", 0) == 0) continue;
    ADD_FAILURE() << "written outside the target: " << path;
  }
}

// Names and contents holding an OSC title, a clear-screen, C1 controls and bytes that are no
// UTF-8, browsed with the junk filter on and off: the terminal receives none of them.
TEST_F(Attack, ControlBytesInNamesAndContentsNeverReachTheTerminal) {
  tree.Dir("d/J");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  const std::string j = tree.Host("d/J") + "/";
  const std::string content =
      "title \x1b]0;PWNED\x07 clear \x1b[2J" "1.CLEARED c1 \x9b" "31m \x9d" "0;PWNED2\x9c utf8-c1 \xc2\x9b"
      "31m bad \xff\xfe\xc3( end\r\nline two\n";
  std::ofstream(j + "EVIL.TXT", std::ios::binary) << content;
  std::ofstream(j + "\x1b]0;NAMED\x07", std::ios::binary) << content;
  std::ofstream(j + "x\x9b" "2Jy\xff.txt", std::ios::binary) << content;

  const std::string typescript = tree.Host("typescript");
  // script records every byte the terminal gets from the program; its own output goes to the
  // pane's terminal (the harness keeps the program's standard output in a file).
  std::vector<std::string> argv = {
      "sh", "-c", "exec script -qfec '" + std::string(TEV_BINARY_DIR) + "/tev J' '" + typescript + "' >/dev/tty"};
  auto tev = std::make_unique<tevtest::TmuxSession>(
      argv, tree.Options(tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d")), {{'D', "d"}}));
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  std::string title = tev->PaneTitle();
  ASSERT_TRUE(MoveCursorTo(*tev, "EVIL.TXT ")) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(tev->WaitFor("line two")) << Dump(*tev);
  for (int toggle = 0; toggle < 2; ++toggle) {
    tev->Keys({"M-j"});
    tev->WaitStable(300, 3000);
  }
  tev->Keys({"Escape"});
  ASSERT_TRUE(tev->WaitFor(kFileHeading)) << Dump(*tev);
  EXPECT_TRUE(Quit(*tev)) << Dump(*tev);
  EXPECT_EQ(tev->ExitStatus(), 0) << Dump(*tev);
  EXPECT_EQ(tev->PaneTitle(), title);

  std::string bytes = ReadBytes(typescript);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(TerminalFault(bytes), "");
}

}  // namespace
}  // namespace viewertest
