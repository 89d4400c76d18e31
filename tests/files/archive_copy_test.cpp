// Copying out of archives: every folder and member lands under the name it is stored under,
// byte for byte; a member stored twice under one name is listed, viewed and copied as two
// members, the list's row being the member that is viewed and copied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "files/archive_file.h"
#include "writes/copy_tree.h"
#include "listings/list_directory.h"
#include "files/local_file.h"
#include "files/temp_file.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_tempdir.h"
#include "platform/names83/names83.h"
#include "tests/support/lzh_writer.h"
#include "tests/support/zip_writer.h"
#include "tests/support/zoo_writer.h"
#include "files_fixture.h"
#include "tree_ops_fixture.h"

namespace {

namespace fs = std::filesystem;

using ArchiveCopy = TreeOpsTest;
using Tree = std::map<std::string, std::string>;  // relative host path -> bytes, "<dir>" for a folder

Tree TreeAt(const std::string& root) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string relative = fs::relative(e.path(), root).string();
    if (e.is_directory()) {
      tree[relative] = "<dir>";
    } else {
      std::FILE* f = std::fopen(e.path().c_str(), "rb");
      std::string bytes;
      char buffer[4096];
      for (std::size_t n; f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
      if (f != nullptr) std::fclose(f);
      tree[relative] = bytes;
    }
  }
  return tree;
}

// A source tree with long, lower-case and case-twin names at several levels.
const Tree& SourceTree() {
  static const Tree tree = {
      {"pip", "<dir>"},
      {"pip/__init__.py", "import sys\n"},
      {"pip/_internal", "<dir>"},
      {"pip/_internal/main.py", "def main(): pass\n"},
      {"pkg_resources", "<dir>"},
      {"pkg_resources/Extern", "<dir>"},
      {"pkg_resources/Extern/vendored file.txt", "vendored\n"},
      {"case.txt", "lower\n"},
      {"CASE.TXT", "UPPER\n"},
      {"Sub", "<dir>"},
      {"Sub/a.txt", "twin a\n"},
      {"Sub/A.TXT", "twin A\n"},
      {"README", "read me\n"},
  };
  return tree;
}

void Build(const std::string& root, const Tree& tree) {
  for (const auto& [path, bytes] : tree) {
    if (bytes == "<dir>") fs::create_directories(root + "/" + path);
  }
  for (const auto& [path, bytes] : tree) {
    if (bytes != "<dir>") TreeOpsTest::MakeHostFile(root + "/" + path, bytes);
  }
}

// The files of a tree in the ZOO and LZH writers' form.
std::vector<fixtures::ZooMember> ZooMembers(const Tree& tree) {
  std::vector<fixtures::ZooMember> members;
  for (const auto& [path, bytes] : tree)
    if (bytes != "<dir>") members.push_back({path, bytes, {2001, 2, 3, 4, 5, 6}});
  return members;
}

// The archive made from the source tree by each kind of archiver.
struct Maker {
  const char* archive;
  void (*make)(const std::string& source, const std::string& archive);
};

const Maker kMakers[] = {
    {"T.ZIP",
     [](const std::string& source, const std::string& archive) {
       ASSERT_EQ(std::system(("cd '" + source + "' && zip -q -r '" + archive + "' .").c_str()), 0);
     }},
    {"T.LZH",
     [](const std::string& source, const std::string& archive) {
       std::vector<fixtures::LzhMember> members;
       for (const auto& m : ZooMembers(SourceTree())) members.push_back({m.path, m.data});
       (void)source;
       ASSERT_TRUE(fixtures::WriteLzhArchive(archive, members));
     }},
    {"T.ZOO",
     [](const std::string& source, const std::string& archive) {
       (void)source;
       ASSERT_TRUE(fixtures::WriteZooArchive(archive, ZooMembers(SourceTree())));
     }},
};

TEST_F(ArchiveCopy, EveryFolderAndMemberLandsUnderItsStoredName) {
  for (const Maker& maker : kMakers) {
    SCOPED_TRACE(maker.archive);
    std::string out = std::string("OUT-") + maker.archive;
    MakeDir("SRC");
    Build(Host("SRC"), SourceTree());
    maker.make(Host("SRC"), Host(maker.archive));
    MakeDir(out);
    // The destination's DOS name: OUT-T.ZIP and its kin are long names.
    Ref<PathName> destination(ParsePath(dos::ArgumentToDosPath(Host(out))));
    EXPECT_TRUE(CopyTree(Path(std::string("D:\\") + maker.archive).get(), destination.get(), "*.*", 1).ok());
    EXPECT_EQ(TreeAt(Host(out)), SourceTree());
    for (const auto& e : log_.entries)
      if (e.question != -1) ADD_FAILURE() << e.text;
    log_.entries.clear();
    RemoveHostTree(Host("SRC"));
  }
}

// A stored folder or file lands beside a destination entry of another host name that shows
// under the same DOS name, as a copy from the disk does: pip beside PIP, readme.txt beside
// README.TXT, each kept byte for byte.
TEST_F(ArchiveCopy, AMemberNeverLandsOnAnotherHostNameOfItsDosName) {
  MakeDir("SRC");
  Build(Host("SRC"), {{"pip", "<dir>"}, {"pip/new.py", "new\n"}, {"readme.txt", "from the archive\n"}});
  ASSERT_EQ(std::system(("cd '" + Host("SRC") + "' && zip -q -r ../T.ZIP .").c_str()), 0);
  MakeDir("OUT");
  Build(Host("OUT"), {{"PIP", "<dir>"}, {"PIP/old.py", "old\n"}, {"README.TXT", "kept\n"}});
  EXPECT_TRUE(CopyTree(Path("D:\\T.ZIP").get(), Path("D:\\OUT").get(), "*.*", 1).ok());
  EXPECT_EQ(TreeAt(Host("OUT")), (Tree{{"PIP", "<dir>"},
                                      {"PIP/old.py", "old\n"},
                                      {"README.TXT", "kept\n"},
                                      {"pip", "<dir>"},
                                      {"pip/new.py", "new\n"},
                                      {"readme.txt", "from the archive\n"}}));
}

// Copying one subdirectory level of an archive names its folders by their stored names too.
TEST_F(ArchiveCopy, AnInnerLevelLandsUnderItsStoredNames) {
  MakeDir("SRC");
  Build(Host("SRC"), SourceTree());
  ASSERT_EQ(std::system(("cd '" + Host("SRC") + "' && zip -q -r ../T.ZIP .").c_str()), 0);
  MakeDir("OUT");
  std::string pip = dos::ArgumentToDosPath(Host("T.ZIP")) + "\\PIP";
  EXPECT_TRUE(CopyTree(Path(pip).get(), Path("D:\\OUT").get(), "*.*", 1).ok());
  EXPECT_EQ(TreeAt(Host("OUT")), (Tree{{"__init__.py", "import sys\n"},
                                      {"_internal", "<dir>"},
                                      {"_internal/main.py", "def main(): pass\n"}}));
}

// What a row shows of a listed level: "ALIAS size host" per entry.
std::vector<std::string> Rows(const std::string& level) {
  std::vector<std::string> rows;
  Ref<Item> listed(ListDirectory(ParsePath(level), 0, "*.*"));
  if (IsEmptyItem(listed.get())) return {"<unreadable>"};
  ForEachItem(static_cast<Collection*>(listed.get()), [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    auto* version = static_cast<Version*>(ItemAt(entry->versions, 0));
    rows.push_back(std::string(entry->name) + " " + std::to_string(version->size) + " " + EntryHost(entry));
  });
  return rows;
}

std::string Viewed(const std::string& member) {
  Ref<PathName> path(ParsePath(member));
  Ref<LocalFile> file(ArchiveFile(path.get()));
  if (!file) return "<none>";
  std::optional<std::string> host = dos::ToHostPath(file->path);
  std::FILE* f = host ? std::fopen(host->c_str(), "rb") : nullptr;
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  if (f != nullptr) std::fclose(f);
  return bytes;
}

// A ZIP that stores one name twice (at the top and in a folder): the first member is the row
// of that name, and the second a row of its own under its own alias, as a clash of two names
// in one directory would be; each row views and copies its own member.
TEST_F(ArchiveCopy, MembersStoredUnderOneNameAreTwoRowsEachItsOwnMember) {
  ASSERT_TRUE(fixtures::WriteZipArchive(Host("T.ZIP"), {{"DUP.TXT", "first\n"},
                                                        {"sub/dup.txt", "inner one\n"},
                                                        {"DUP.TXT", "second\n"},
                                                        {"sub/dup.txt", "inner two\n"}}));
  const std::string second = names83::Alias("DUP.TXT", 1);
  const std::string innerSecond = names83::Alias("dup.txt", 1);
  EXPECT_EQ(Rows("D:\\T.ZIP"), (std::vector<std::string>{"DUP.TXT 6 DUP.TXT", second + " 7 " + second, "SUB 0 sub"}));
  EXPECT_EQ(Rows("D:\\T.ZIP\\SUB"),
            (std::vector<std::string>{"DUP.TXT 10 dup.txt", innerSecond + " 10 " + innerSecond}));
  EXPECT_EQ(Viewed("D:\\T.ZIP\\DUP.TXT"), "first\n");
  EXPECT_EQ(Viewed("D:\\T.ZIP\\" + second), "second\n");
  EXPECT_EQ(Viewed("D:\\T.ZIP\\SUB\\DUP.TXT"), "inner one\n");
  EXPECT_EQ(Viewed("D:\\T.ZIP\\SUB\\" + innerSecond), "inner two\n");
  MakeDir("OUT");
  EXPECT_TRUE(CopyTree(Path("D:\\T.ZIP").get(), Path("D:\\OUT").get(), "*.*", 1).ok());
  EXPECT_EQ(TreeAt(Host("OUT")), (Tree{{"DUP.TXT", "first\n"},
                                      {second, "second\n"},
                                      {"sub", "<dir>"},
                                      {"sub/dup.txt", "inner one\n"},
                                      {"sub/" + innerSecond, "inner two\n"}}));
  for (const auto& e : log_.entries)
    if (e.question != -1) ADD_FAILURE() << e.text;
}

// Viewing a member far larger than its archive (100 MiB of zeros in a ZIP of 100 KB) asks
// first, with the sizes; no extracts nothing, yes extracts it.
TEST_F(ArchiveCopy, ViewingAMemberFarLargerThanItsArchiveAsksFirst) {
  MakeDir("SRC");
  {
    std::FILE* f = std::fopen(Host("SRC/zeros.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string block(1 << 20, '\0');
    for (int i = 0; i < 100; ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(std::system(("cd '" + Host("SRC") + "' && zip -q ../T.ZIP zeros.bin").c_str()), 0);
  RemoveHostTree(Host("SRC"));
  const std::size_t archiveSize = fs::file_size(Host("T.ZIP"));
  const std::string question = "D:\\T.ZIP\\ZEROS.BIN\nholds 104857600 bytes in an archive of " +
                               std::to_string(archiveSize) + " bytes.\nViewing it first extracts it into the temporary directory";
  log_.answers.push_back(2);  // no
  EXPECT_EQ(Viewed("D:\\T.ZIP\\ZEROS.BIN"), "<none>");
  std::vector<std::string> asked;
  for (const auto& e : log_.entries) {
    if (e.question == -1) continue;
    asked.push_back(e.text);
    EXPECT_EQ(e.text.rfind(question, 0), 0u) << e.text;
    EXPECT_NE(e.text.find("Extract it?"), std::string::npos) << e.text;
  }
  EXPECT_EQ(asked.size(), 1u);
  for (const auto& e : log_.entries) EXPECT_EQ(e.text.find("Running:\nPKUNZIP.EXE -e"), std::string::npos) << e.text;
  log_.entries.clear();
  log_.answers.push_back(1);  // yes
  EXPECT_EQ(Viewed("D:\\T.ZIP\\ZEROS.BIN").size(), std::size_t(100) << 20);
}

// Link members: one whose target stays inside its folder is copied out as that link; one
// whose target leaves it (climbing out, or absolute) is refused with a message and the rest
// of the level still lands; nothing is written through or beside a link. Viewing a link says
// what it is instead of showing an empty file.
TEST_F(ArchiveCopy, LinkMembersAreCopiedAsLinksOrRefused) {
  MakeDir("SRC");
  MakeDir("SRC/d");
  MakeFile("SRC/d/f.txt", "target\n");
  MakeFile("SRC/plain.txt", "plain\n");
  Link("d/f.txt", "SRC/in.txt");
  Link("d/../d/f.txt", "SRC/d/around.txt");
  Link("../outside.txt", "SRC/up.txt");
  Link("/etc/passwd", "SRC/abs.txt");
  ASSERT_EQ(std::system(("cd '" + Host("SRC") + "' && zip -q -y -r ../T.ZIP .").c_str()), 0);
  RemoveHostTree(Host("SRC"));
  MakeDir("OUT");
  EXPECT_TRUE(CopyTree(Path("D:\\T.ZIP").get(), Path("D:\\OUT").get(), "*.*", 1).ok());
  EXPECT_EQ(HostNames("OUT"), (std::vector<std::string>{"d", "in.txt", "plain.txt"}));
  EXPECT_EQ(HostNames("OUT/d"), (std::vector<std::string>{"around.txt", "f.txt"}));
  EXPECT_EQ(LinkTarget(Host("OUT/in.txt")), "d/f.txt");
  EXPECT_EQ(LinkTarget(Host("OUT/d/around.txt")), "d/../d/f.txt");
  EXPECT_EQ(ReadHost(Host("OUT/in.txt")), "target\n");
  EXPECT_EQ(ReadHost(Host("OUT/plain.txt")), "plain\n");
  std::vector<std::string> shown;
  for (const auto& e : log_.entries)
    if (e.question != -1) shown.push_back(e.text);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "D:\\T.ZIP\\ABS.TXT\nis a link to /etc/passwd, outside the folder it would be copied into.  "
                       "It is not copied.",
                       "D:\\T.ZIP\\UP.TXT\nis a link to ../outside.txt, outside the folder it would be copied "
                       "into.  It is not copied."}));
  log_.entries.clear();
  EXPECT_EQ(Viewed("D:\\T.ZIP\\IN.TXT"), "<none>");
  shown.clear();
  for (const auto& e : log_.entries)
    if (e.question != -1) shown.push_back(e.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"D:\\T.ZIP\\IN.TXT\nis a link to d/f.txt.  A link holds no bytes of its own "
                                             "to view."}));
}

// Viewing a member that takes more than half of the temporary directory's free room asks
// first (here a disk of 4 MiB mounted on the temporary directory, and a member of 3 MiB).
TEST_F(ArchiveCopy, ViewingAMemberThatFillsMuchOfTheTemporaryDiskAsksFirst) {
  MakeDir("SRC");
  MakeFile("SRC/zeros.bin", std::string(3 << 20, '\0'));
  ASSERT_EQ(std::system(("cd '" + Host("SRC") + "' && zip -q ../T.ZIP zeros.bin").c_str()), 0);
  RemoveHostTree(Host("SRC"));
  Ref<LocalFile> made(NewTempFile());  // the temporary directory exists from here on
  made = nullptr;
  std::optional<std::string> temporary = dos::TemporaryHostDirectory();
  ASSERT_TRUE(temporary.has_value());
  DrainCaches();
  if (std::system(("mount -t tmpfs -o size=4m tmpfs '" + *temporary + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small disk on the temporary directory (needs root)";
  struct Unmount {
    std::string at;
    ~Unmount() {
      DrainCaches();
      EXPECT_EQ(std::system(("umount '" + at + "'").c_str()), 0);
    }
  } unmount{*temporary};
  log_.answers.push_back(2);  // no
  EXPECT_EQ(Viewed("D:\\T.ZIP\\ZEROS.BIN"), "<none>");
  std::vector<std::string> asked;
  for (const auto& e : log_.entries)
    if (e.question != -1) asked.push_back(e.text);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("D:\\T.ZIP\\ZEROS.BIN\nholds 3145728 bytes in an archive of ", 0), 0u) << asked[0];
  EXPECT_NE(asked[0].find(", which has "), std::string::npos) << asked[0];
}

}  // namespace
