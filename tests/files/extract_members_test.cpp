// Extracting a level's members into a destination: one batch through a list file, ZOO's
// names on command lines of at most 128 bytes, subdirectory entries passed over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../support/zoo_writer.h"
#include "names/archive_type.h"
#include "names/path_name.h"
#include "listings/archive_listing.h"
#include "writes/extract_members.h"
#include "files_fixture.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "platform/names83/names83.h"

namespace {

using ExtractMembersTest = FilesTest;

int32_t ExtractLevel(const std::string& archive, const std::string& inner, const char* destination,
                     int* failed) {
  std::string level = inner.empty() ? archive : archive + "\\" + inner;
  Ref<Item> entries(ListArchiveLevel(ParsePath(level), 0, "*.*"));
  if (IsEmptyItem(entries.get())) return -1;
  Ref<PathName> path(ParsePath(archive));
  const ArchiveType* type = FindArchiveType(path->type->Text());
  CollectionCursor cursor(static_cast<Collection*>(entries.Share()));
  cursor.Forward(1);
  int32_t copied = 0;
  *failed = ExtractMembers(*type, path.get(), inner.c_str(), &cursor, destination, 0, &copied).ok() ? 0 : 1;
  return copied;
}

TEST_F(ExtractMembersTest, ZipLevelLandsInTheDestination) {
  MakeDir("SUB");
  MakeDir("OUT");
  MakeFile("SUB/A.TXT", "alpha\n");
  MakeFile("SUB/B.TXT", "beta\n");
  MakeFile("TOP.TXT", "top\n");
  ASSERT_EQ(std::system(("cd '" + root_ + "' && zip -q T.ZIP TOP.TXT SUB/A.TXT SUB/B.TXT").c_str()), 0);
  int failed = -1;
  EXPECT_EQ(ExtractLevel("D:\\T.ZIP", "SUB", "D:\\OUT", &failed), 2);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(ReadHost(Host("OUT/A.TXT")), "alpha\n");
  EXPECT_EQ(ReadHost(Host("OUT/B.TXT")), "beta\n");
  MakeDir("TOP");
  EXPECT_EQ(ExtractLevel("D:\\T.ZIP", "", "D:\\TOP", &failed), 1);  // SUB is passed over
  EXPECT_EQ(ReadHost(Host("TOP/TOP.TXT")), "top\n");
}

TEST_F(ExtractMembersTest, ZooNamesArePackedIntoShortCommandLines) {
  std::vector<fixtures::ZooMember> members;
  for (int i = 0; i < 30; ++i) members.push_back({"file" + std::to_string(i) + ".txt", "n" + std::to_string(i) + "\n", {}});
  ASSERT_TRUE(fixtures::WriteZooArchive(Host("Z.ZOO"), members));
  MakeDir("OUT");
  int failed = -1;
  EXPECT_EQ(ExtractLevel("D:\\Z.ZOO", "", "D:\\OUT", &failed), 30);
  EXPECT_EQ(failed, 0);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(ReadHost(Host("OUT/file" + std::to_string(i) + ".txt")), "n" + std::to_string(i) + "\n");
  int runs = 0;
  for (const auto& e : log_.entries) {
    if (e.question == -1 && e.text.rfind("Running:\nZOO.EXE x:OS", 0) == 0) {
      ++runs;
      EXPECT_LE(e.text.size() - 9, 128u) << e.text;
    }
  }
  EXPECT_GT(runs, 1);
}

}  // namespace

namespace {

// A copy of a level holding a.txt and A.TXT: each member lands under the DOS name its listing
// gave it, with its own bytes.
TEST_F(ExtractMembersTest, ClashingNamesLandUnderTheirListedNames) {
  MakeFile("a.txt", "lower\n");
  MakeFile("A.TXT", "UPPER\n");
  MakeDir("OUT");
  ASSERT_EQ(std::system(("cd '" + root_ + "' && zip -q C.ZIP a.txt A.TXT").c_str()), 0);
  int failed = -1;
  EXPECT_EQ(ExtractLevel("D:\\C.ZIP", "", "D:\\OUT", &failed), 2);
  EXPECT_EQ(failed, 0);
  std::vector<std::string> hosts;
  for (const auto& entry : std::filesystem::directory_iterator(Host("OUT")))
    hosts.push_back(entry.path().filename().string());
  std::map<std::string, std::string> byDosName;
  for (const auto& [host, alias] : names83::AliasDirectory(hosts)) byDosName[alias] = ReadHost(Host("OUT/" + host));
  std::map<std::string, std::string> expected;
  for (const auto& [host, alias] : names83::AliasDirectory({"a.txt", "A.TXT"}))
    expected[alias] = host == "a.txt" ? "lower\n" : "UPPER\n";
  EXPECT_EQ(byDosName, expected);
}

}  // namespace

namespace {

// A ZOO member whose inner path alone is longer than a DOS command line is still copied, on a
// command line of its own (the host has no such bound); names that fit still share lines.
TEST_F(ExtractMembersTest, ZooMemberDeeperThanACommandLineIsCopied) {
  std::string inner;
  for (int i = 0; i < 15; ++i) inner += (inner.empty() ? "" : "/") + std::string("LEVEL_") + std::to_string(10 + i);
  ASSERT_TRUE(fixtures::WriteZooArchive(Host("D.ZOO"), {{inner + "/END.TXT", "bottom\n", {}}, {inner + "/X.TXT", "x\n", {}}}));
  MakeDir("OUT");
  std::string dosInner = inner;
  for (char& c : dosInner)
    if (c == '/') c = '\\';
  int failed = -1;
  EXPECT_EQ(ExtractLevel("D:\\D.ZOO", dosInner, "D:\\OUT", &failed), 2);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(ReadHost(Host("OUT/END.TXT")), "bottom\n");
  EXPECT_EQ(ReadHost(Host("OUT/X.TXT")), "x\n");
}

}  // namespace
