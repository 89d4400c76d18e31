// UNPACK end to end: tar in each compression, 7z, cpio, ISO images, deb and rpm packages made
// by Debian's own tools, and hostile tars from the project's tar writer, listed, identified
// and extracted by the installed program, the listings read back by ZIP's table columns.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/archivers/archiver_harness.h"
#include "tests/support/tar_writer.h"

namespace archivers_test {
namespace {

namespace fs = std::filesystem;

// UNPACK's rows of the archive-type table: ZIP's columns.
const TableRow kUnpack = {"UNPACK.EXE", "-v", "Length", "------", 1, 1, 5, 3, 1, 2, 6, 8, 9, "------"};

bool Have(const std::string& tool) { return RunTool({"sh", "-c", "command -v " + tool + " >/dev/null"}, "/"); }

// The first of the tools that is installed, or "".
std::string FirstOf(const std::vector<std::string>& tools) {
  for (const std::string& t : tools)
    if (Have(t)) return t;
  return "";
}

std::set<std::string> FilesUnder(const std::string& dir) {
  std::set<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

// Extracts `members` (listing names) of D:\<archive> by stored names into out/ (made empty).
RunResult Extract(const Scratch& s, const std::string& archive, const std::vector<std::string>& members) {
  std::string list;
  for (const std::string& m : members) list += m + "\n";
  WriteFile(s.Path("LIST.TXT"), list);
  fs::remove_all(s.Path("out"));
  fs::create_directories(s.Path("out"));
  return RunArchiver("UNPACK.EXE", {"-e", "-o", "D:\\" + archive, "@D:\\LIST.TXT"}, s, s.Path("out"));
}

std::map<std::string, unsigned long long> Listed(const Scratch& s, const std::string& archive, RunResult* run = nullptr) {
  RunResult r = RunArchiver("UNPACK.EXE", {"-v", "D:\\" + archive}, s);
  if (run != nullptr) *run = r;
  std::map<std::string, unsigned long long> names;
  auto entries = ParseListing(kUnpack, r.output);
  EXPECT_TRUE(entries.has_value()) << r.output;
  if (entries)
    for (const ListedEntry& e : *entries) names[e.name] = e.length;
  return names;
}

std::string Identify(const Scratch& s, const std::string& file) {
  RunResult r = RunArchiver("UNPACK.EXE", {"-t", "D:\\" + file}, s);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  return r.output;
}

void WriteTree(const Scratch& s) {
  WriteFile(s.Path("src/readme.txt"), "hello\n");
  WriteFile(s.Path("src/sub/a.txt"), "alpha\n");
}

const char kRpmSpec[] =
    "Name: t\nVersion: 1\nRelease: 1\nSummary: t\nLicense: none\nBuildArch: noarch\n%description\nt\n"
    "%install\nmkdir -p %{buildroot}/sub\ncp $SRC/readme.txt %{buildroot}/readme.txt\n"
    "cp $SRC/sub/a.txt %{buildroot}/sub/a.txt\n%files\n/readme.txt\n/sub/a.txt\n";

// Every type, made by its Debian tool from one tree: listed with the tree's names and lengths,
// recognised by its bytes, and a member extracted with its bytes.
TEST(Unpack, EachTypeMadeByItsToolListsIdentifiesAndExtracts) {
  const std::string sevenZip = FirstOf({"7z", "7zz", "7zr"});
  struct Case {
    const char* archive;
    const char* tool;  // needed on this machine
    std::string make;  // shell command in src/, writing ../<archive>
    const char* type;  // what its bytes show
  } cases[] = {
      {"A.TAR", "tar", "tar cf ../A.TAR readme.txt sub", ".TAR"},
      {"A.TGZ", "gzip", "tar czf ../A.TGZ readme.txt sub", ".TAR.GZ"},
      {"A.TBZ", "bzip2", "tar cjf ../A.TBZ readme.txt sub", ".TAR.BZ2"},
      {"A.TXZ", "xz", "tar cJf ../A.TXZ readme.txt sub", ".TAR.XZ"},
      {"A.TZS", "zstd", "tar --zstd -cf ../A.TZS readme.txt sub", ".TAR.ZST"},
      {"A.TL4", "lz4", "tar -I lz4 -cf ../A.TL4 readme.txt sub", ".TAR.LZ4"},
      {"DOT.TGZ", "gzip", "tar czf ../DOT.TGZ .", ".TAR.GZ"},  // "./" before every name
      {"A.7Z", sevenZip.empty() ? "7z" : sevenZip.c_str(), sevenZip + " a -bd ../A.7Z readme.txt sub >/dev/null", ".7Z"},
      {"A.CPI", "cpio", "printf 'readme.txt\\nsub\\nsub/a.txt\\n' | cpio -o -H newc --quiet > ../A.CPI", ".CPIO"},
      {"A.ISO", "genisoimage", "genisoimage -quiet -R -o ../A.ISO .", ".ISO"},
      {"A.RPM", "rpmbuild",
       "SRC=$PWD rpmbuild -bb --quiet --nodeps --define \"_topdir $PWD/../rpm\" --define \"_rpmdir $PWD/../rpm\" "
       "--define '__spec_install_post %{nil}' --define '_build_id_links none' ../T.SPEC >/dev/null 2>&1 && "
       "mv ../rpm/noarch/*.rpm ../A.RPM",
       ".RPM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    if (!Have(c.tool)) {
      ADD_FAILURE() << c.tool << " is not installed (scripts/setup.sh installs it)";
      continue;
    }
    Scratch s;
    WriteTree(s);
    WriteFile(s.Path("T.SPEC"), kRpmSpec);
    ASSERT_TRUE(RunTool({"sh", "-c", c.make}, s.Path("src"))) << c.make;
    std::map<std::string, unsigned long long> expected = {{"README.TXT", 6}, {"SUB\\A.TXT", 6}};
    EXPECT_EQ(Listed(s, c.archive), expected);
    EXPECT_EQ(Identify(s, c.archive), c.type);
    setenv("DOSARC_STORED_NAMES", "1", 1);
    RunResult r = Extract(s, c.archive, {"SUB\\A.TXT"});
    unsetenv("DOSARC_STORED_NAMES");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(FilesUnder(s.Path("out")), std::set<std::string>({"a.txt"}));
    EXPECT_EQ(ReadFile(s.Path("out/a.txt")), "alpha\n");
  }
}

// A deb package is an ar archive of tar members; its data member is listed in turn.
TEST(Unpack, ADebPackageOpensToItsMembersAndTheirTarsOpenInTurn) {
  ASSERT_TRUE(Have("dpkg-deb"));
  Scratch s;
  WriteFile(s.Path("pkg/DEBIAN/control"), "Package: t\nVersion: 1\nArchitecture: all\nMaintainer: a <a@b>\nDescription: t\n");
  WriteFile(s.Path("pkg/usr/share/doc/t/readme.txt"), "hello\n");
  ASSERT_TRUE(RunTool({"sh", "-c", "dpkg-deb -Zxz --build pkg A.DEB >/dev/null"}, s.root()));
  std::map<std::string, unsigned long long> members = Listed(s, "A.DEB");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(Identify(s, "A.DEB"), ".DEB");
  // The aliases of control.tar.xz, data.tar.xz and debian-binary.
  std::string data;
  for (const auto& [name, length] : members)
    if (name.rfind("DAT~", 0) == 0) data = name;
  ASSERT_FALSE(data.empty());
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult r = Extract(s, "A.DEB", {data});
  unsetenv("DOSARC_STORED_NAMES");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(Exists(s.Path("out/data.tar.xz")));
  fs::rename(s.Path("out/data.tar.xz"), s.Path("DATA.TXZ"));
  EXPECT_EQ(Identify(s, "DATA.TXZ"), ".TAR.XZ");
  std::map<std::string, unsigned long long> inner = Listed(s, "DATA.TXZ");
  EXPECT_EQ(inner.count("USR\\SHARE\\DOC\\T\\README.TXT"), 1u) << ::testing::PrintToString(inner);
}

// Names that climb out, rooted names and a member stored through a link that points out are
// never written anywhere; the rest of the archive extracts.
TEST(Unpack, AHostileTarWritesNothingOutsideItsDestination) {
  Scratch s;
  const std::string outside = s.Path("outside");
  fs::create_directories(outside);
  std::vector<fixtures::TarMember> members = {
      {"ok.txt", "fine\n"},
      {"../evil.txt", "climbed\n"},
      {"../../evil2.txt", "climbed\n"},
      {outside + "/rooted.txt", "rooted\n"},
      {"out", "", '2', outside},
      {"out/through.txt", "through the link\n"},
      {"up", "", '2', "../.."},
  };
  WriteFile(s.Path("H.TAR"), fixtures::TarBytes(members));
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult run;
  std::map<std::string, unsigned long long> listed = Listed(s, "H.TAR", &run);
  // The climbing and rooted names are listed under names the program skips ("..\...",
  // "\..."); the others by their aliases.
  EXPECT_EQ(listed.count("OK.TXT"), 1u);
  EXPECT_EQ(listed.count("OUT\\THROUGH.TXT"), 1u);
  EXPECT_EQ(listed.count("..\\EVIL.TXT"), 1u) << run.output;
  struct Case {
    const char* request;
    const char* said;  // in the output; null: extracted
  } cases[] = {
      {"..\\EVIL.TXT", "refused, its name would leave the current directory"},
      {"..\\..\\EVIL2.TXT", "refused, its name would leave the current directory"},
      {"OUT", "refused, a link to"},
      {"UP", "refused, a link to ../.."},
      {"OUT\\THROUGH.TXT", nullptr},  // lands flat in the destination, never through the link
      {"OK.TXT", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RunResult r = Extract(s, "H.TAR", {c.request});
    if (c.said == nullptr) {
      EXPECT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(FilesUnder(s.Path("out")).size(), 1u);
    } else {
      EXPECT_NE(r.exitCode, 0);
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_TRUE(FilesUnder(s.Path("out")).empty());
    }
    EXPECT_TRUE(FilesUnder(outside).empty());
    EXPECT_FALSE(Exists(s.Path("evil.txt")));
    EXPECT_FALSE(Exists(fs::path(s.root()).parent_path().string() + "/evil2.txt"));
  }
  unsetenv("DOSARC_STORED_NAMES");
}

// A member whose header declares more than the archive holds stops the extraction with a
// message and leaves no part of it, plain or compressed.
TEST(Unpack, ALyingSizeStopsAndKeepsNothing) {
  Scratch s;
  std::vector<fixtures::TarMember> members = {{"first.txt", "first\n"},
                                              {"lie.bin", std::string(3000, 'x'), '0', "", 1 << 20}};
  WriteFile(s.Path("LIE.TAR"), fixtures::TarBytes(members));
  ASSERT_TRUE(RunTool({"sh", "-c", "gzip -c LIE.TAR > LIE.TGZ"}, s.root()));
  for (const char* archive : {"LIE.TAR", "LIE.TGZ"}) {
    SCOPED_TRACE(archive);
    RunResult r = Extract(s, archive, {"LIE.BIN"});
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_FALSE(r.output.empty());
    EXPECT_TRUE(FilesUnder(s.Path("out")).empty());
  }
}

// Hard links: both names extracted in one run are one file; the link alone gets the bytes.
TEST(Unpack, HardLinksInsideATarExtractAsLinks) {
  Scratch s;
  WriteFile(s.Path("src/a.txt"), "linked bytes\n");
  ASSERT_EQ(link(s.Path("src/a.txt").c_str(), s.Path("src/b.txt").c_str()), 0);
  ASSERT_TRUE(RunTool({"sh", "-c", "tar czf ../L.TGZ a.txt b.txt"}, s.Path("src")));
  std::map<std::string, unsigned long long> expected = {{"A.TXT", 13}, {"B.TXT", 13}};
  EXPECT_EQ(Listed(s, "L.TGZ"), expected) << "the link shows the length of its bytes";
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult both = Extract(s, "L.TGZ", {"A.TXT", "B.TXT"});
  ASSERT_EQ(both.exitCode, 0) << both.output;
  struct stat a {}, b {};
  ASSERT_EQ(stat(s.Path("out/a.txt").c_str(), &a), 0);
  ASSERT_EQ(stat(s.Path("out/b.txt").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_nlink, 2u);
  RunResult alone = Extract(s, "L.TGZ", {"B.TXT"});
  unsetenv("DOSARC_STORED_NAMES");
  ASSERT_EQ(alone.exitCode, 0) << alone.output;
  EXPECT_EQ(ReadFile(s.Path("out/b.txt")), "linked bytes\n");
  EXPECT_EQ(FilesUnder(s.Path("out")), std::set<std::string>({"b.txt"}));
}

// A sparse member lands as a sparse file: its holes take no room.
TEST(Unpack, SparseMembersStaySparse) {
  Scratch s;
  const std::string big = s.Path("src/sparse.bin");
  WriteFile(big, "start");
  ASSERT_EQ(truncate(big.c_str(), 64 << 20), 0);
  {
    std::FILE* f = std::fopen(big.c_str(), "ab");
    std::fputs("end", f);
    std::fclose(f);
  }
  ASSERT_TRUE(RunTool({"sh", "-c", "tar --sparse -czf ../S.TGZ sparse.bin"}, s.Path("src")));
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult r = Extract(s, "S.TGZ", {"SPARSE.BIN"});
  unsetenv("DOSARC_STORED_NAMES");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  struct stat st {};
  ASSERT_EQ(stat(s.Path("out/sparse.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, (64 << 20) + 3);
  EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the holes were written out";
  EXPECT_TRUE(ReadFile(s.Path("out/sparse.bin")) == ReadFile(big));
}

// Devices and FIFOs are never made; each is refused and the other members extract.
TEST(Unpack, DeviceAndFifoMembersAreRefusedAndTheRestExtracts) {
  Scratch s;
  std::vector<fixtures::TarMember> members = {{"null", "", '3'}, {"pipe", "", '6'}, {"keep.txt", "kept\n"}};
  WriteFile(s.Path("D.TAR"), fixtures::TarBytes(members));
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult r = Extract(s, "D.TAR", {"NULL", "PIPE", "KEEP.TXT"});
  unsetenv("DOSARC_STORED_NAMES");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("NULL: refused, it is not a regular file"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("PIPE: refused, it is not a regular file"), std::string::npos) << r.output;
  EXPECT_EQ(FilesUnder(s.Path("out")), std::set<std::string>({"keep.txt"}));
  EXPECT_EQ(ReadFile(s.Path("out/keep.txt")), "kept\n");
}

// One member of a compressed tar is read up to it only: the stream may be damaged after it.
TEST(Unpack, OneMemberOfACompressedTarIsReadOnlyUpToIt) {
  Scratch s;
  std::string noise;
  unsigned x = 12345;
  for (int i = 0; i < (4 << 20); ++i) noise.push_back(char((x = x * 1103515245 + 12345) >> 24));
  std::vector<fixtures::TarMember> members = {{"first.txt", "first member\n"}, {"noise.bin", noise}};
  WriteFile(s.Path("N.TAR"), fixtures::TarBytes(members));
  ASSERT_TRUE(RunTool({"sh", "-c", "gzip -c N.TAR | head -c 2000000 > N.TGZ"}, s.root()));
  RunResult listing = RunArchiver("UNPACK.EXE", {"-v", "D:\\N.TGZ"}, s);
  EXPECT_EQ(listing.exitCode, 3) << "the whole stream is damaged: " << listing.output;
  setenv("DOSARC_STORED_NAMES", "1", 1);
  RunResult r = Extract(s, "N.TGZ", {"FIRST.TXT"});
  unsetenv("DOSARC_STORED_NAMES");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(s.Path("out/first.txt")), "first member\n");
}

// A single compressed file: its bytes decompressed on standard output, its compression told
// by its bytes; a file that is not compressed is said to be so.
TEST(Unpack, ACompressedFileIsDecompressedAndRecognised) {
  Scratch s;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "log line " + std::to_string(i) + "\n";
  WriteFile(s.Path("LOG.TXT"), text);
  struct Case {
    const char* file;
    const char* make;
    const char* type;
  } cases[] = {{"LOG.GZ", "gzip -c LOG.TXT > LOG.GZ", ".GZ"},   {"LOG.BZ2", "bzip2 -c LOG.TXT > LOG.BZ2", ".BZ2"},
               {"LOG.XZ", "xz -c LOG.TXT > LOG.XZ", ".XZ"},     {"LOG.ZST", "zstd -q -c LOG.TXT > LOG.ZST", ".ZST"},
               {"LOG.LZ4", "lz4 -q -c LOG.TXT > LOG.LZ4", ".LZ4"}, {"LOG.Z", "compress -c LOG.TXT > LOG.Z", ".Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(RunTool({"sh", "-c", c.make}, s.root())) << c.make;
    EXPECT_EQ(Identify(s, c.file), c.type);
    RunResult r = RunArchiver("UNPACK.EXE", {"-c", std::string("D:\\") + c.file}, s);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.output == text) << r.output.substr(0, 200);
  }
  EXPECT_EQ(Identify(s, "LOG.TXT"), "");
  RunResult plain = RunArchiver("UNPACK.EXE", {"-c", "D:\\LOG.TXT"}, s);
  EXPECT_EQ(plain.exitCode, 3);
  EXPECT_NE(plain.output.find("not a compressed file"), std::string::npos) << plain.output;
  WriteFile(s.Path("BAD.GZ"), ReadFile(s.Path("LOG.GZ")).substr(0, 3000));
  RunResult cut = RunArchiver("UNPACK.EXE", {"-c", "D:\\BAD.GZ"}, s);
  EXPECT_EQ(cut.exitCode, 3) << cut.output.substr(cut.output.size() > 200 ? cut.output.size() - 200 : 0);
}

}  // namespace
}  // namespace archivers_test
