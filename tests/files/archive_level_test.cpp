// One archive level taken from a parsed listing: which member names an entry, files against
// folded folders, the picker, masks, directory members and names the program refuses. The
// listings are ZIP listings written here line by line, so every case shows its members in
// the order the archiver printed them.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "names/archive_type.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "listings/archive_listing.h"
#include "files/archive_listing_index.h"
#include "files_fixture.h"
#include "foundation/collection.h"
#include "foundation/ref.h"

namespace {

// A member line of a ZIP listing: length, attribute letters, the listed name and, when given,
// the stored name after a tab.
std::string Member(int length, const char* attributes, const char* name, const char* stored = nullptr) {
  std::string line = std::to_string(length) + "  -  -  -  05-06-24  10:20  -  " + attributes + "  " + name;
  if (stored != nullptr) line += std::string("\t") + stored;
  return line + "\n";
}

std::string Listing(const std::vector<std::string>& members) {
  std::string text = "Searching ZIP: D:\\A.ZIP\n\n";
  text += " Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name\n";
  text += " ------  ------   ----- -----   ----    ----   -------- ----  ----\n";
  for (const std::string& m : members) text += m;
  text += " ------          ------  ---                                  -------\n";
  return text;
}

struct LevelCase {
  const char* what;
  std::vector<std::string> members;
  const char* level;  // the path inside D:\A.ZIP, "" for its top
  int picker;
  const char* mask;
  std::vector<std::string> rows;  // "NAME attributes size host", or "<unreadable>"
};

const LevelCase kCases[] = {
    {"a file listed before a folder of its name stays a file",
     {Member(3, "--w-", "X"), Member(1, "--w-", "X/Y")}, "", 0, "*.*", {"X 0 3 -"}},
    {"a folder listed before a file of its name stays a folder",
     {Member(1, "--w-", "X/Y"), Member(3, "--w-", "X")}, "", 0, "*.*", {"X 16 0 -"}},
    {"the picker passes over a file and takes the folder of its name after it",
     {Member(3, "--w-", "X"), Member(1, "--w-", "X/Y"), Member(2, "--w-", "Z")}, "", 1, "*.*", {"X 16 0 -"}},
    {"a mask picks files and folded folders by their names",
     {Member(1, "--w-", "A.TXT"), Member(2, "--w-", "B.DOC"), Member(3, "--w-", "C.TXT/D")}, "", 0, "*.TXT",
     {"A.TXT 0 1 -", "C.TXT 16 0 -"}},
    {"of two members of one name the first one counts",
     {Member(1, "h-r-", "A.TXT"), Member(2, "--w-", "a.txt")}, "", 0, "*.*", {"A.TXT 3 1 -"}},
    {"a deeper level lists its own members and folds the ones below",
     {Member(1, "--w-", "S/A"), Member(2, "--w-", "S/T/B"), Member(3, "--w-", "SS/C")}, "S", 0, "*.*",
     {"A 0 1 -", "T 16 0 -"}},
    {"a directory member makes its level readable though empty",
     {Member(0, "--w-", "SUB/")}, "SUB", 0, "*.*", {}},
    {"a level no member lies in is unreadable",
     {Member(0, "--w-", "SUB/")}, "NONE", 0, "*.*", {"<unreadable>"}},
    {"names that could leave the archive's tree are left out",
     {Member(1, "--w-", "../EVIL"), Member(2, "--w-", "\\ABS"), Member(3, "--w-", "C:X"), Member(4, "--w-", "A//B"),
      Member(5, "--w-", "./DOT"), Member(6, "--w-", "OK")},
     "", 0, "*.*", {"OK 0 6 -"}},
    {"members carry the stored name's component of their level",
     {Member(1, "--w-", "SUB~1/A.TXT", "Sub Dir/a.txt"), Member(2, "--w-", "SUB~1/LONGNA~1.TXT", "Sub Dir/long name.txt")},
     "SUB~1", 0, "*.*", {"A.TXT 0 1 a.txt", "LONGNA~1.TXT 0 2 long name.txt"}},
    // Entries the name order calls equal (one stored name under two listed aliases, which only
    // a foreign listing shows) are one entry: the first listed one.
    {"of two listed aliases of one stored name the first one counts",
     {Member(1, "--w-", "LON~2.TXT", "long name.txt"), Member(2, "--w-", "LON~1.TXT", "long name.txt")}, "", 0,
     "*.*", {"LON~2.TXT 0 1 long name.txt"}},
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.what; }

class ArchiveLevel : public FilesTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ArchiveLevel, TakesTheMembersOfItsLevel) {
  const LevelCase& c = GetParam();
  ListingIndex index;
  ASSERT_TRUE(ParseListing(Listing(c.members), *FindArchiveType(".ZIP"), index));
  std::string path = std::string("D:\\A.ZIP") + (c.level[0] != 0 ? "\\" : "") + c.level;
  Ref<Item> level(LevelOfListing(index, ParsePath(path), c.picker, c.mask));
  std::vector<std::string> rows;
  if (IsEmptyItem(level.get())) {
    rows.push_back("<unreadable>");
  } else {
    ForEachItem(static_cast<Collection*>(level.get()), [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      auto* version = static_cast<Version*>(ItemAt(entry->versions, 0));
      bool unknown = (entry->form & NameEntry::kHostUnknown) != 0;
      rows.push_back(std::string(entry->name) + " " + std::to_string(entry->attributes) + " " +
                     std::to_string(version->size) + " " + (unknown ? "-" : EntryHost(entry)));
    });
  }
  EXPECT_EQ(rows, c.rows) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveLevel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != 0; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A listing without its heading, or cut off inside an entry, parses to nothing.
TEST(ListingParse, RefusesAListingWithoutHeadingOrCutInsideAnEntry) {
  ListingIndex index;
  EXPECT_FALSE(ParseListing("Searching ZIP: D:\\A.ZIP\n\n" + Member(1, "--w-", "A"), *FindArchiveType(".ZIP"), index));
  const std::string lzh = "  Name          Original    Packed  Ratio   Date     Time   Attr Type  CRC\n"
                          "--------------  --------  -------- ------ -------- -------- ---- ----- ----\n"
                          "  A.TXT\n";
  EXPECT_FALSE(ParseListing(lzh, *FindArchiveType(".LZH"), index));
  EXPECT_TRUE(ParseListing(lzh + "                       2         -      - 24-05-06 10:20:00 a--w -     -\n",
                           *FindArchiveType(".LZH"), index));
  ASSERT_EQ(index.members.size(), 1u);
  EXPECT_EQ(index.Name(index.members[0]), "A.TXT");
  EXPECT_EQ(index.members[0].length, 2);
}

// What a listing holds that no level shows is counted by why: names that would leave the
// archive's tree, and members behind a file of their folder's name (or a file behind a folder).
TEST(ListingParse, CountsTheMembersNoLevelShows) {
  struct Case {
    const char* what;
    std::vector<std::string> members;
    uint32_t unsafe, hidden;
  } cases[] = {
      {"nothing left out", {Member(1, "--w-", "A"), Member(1, "--w-", "S/B"), Member(0, "--w-", "S/")}, 0, 0},
      {"unsafe names", {Member(1, "--w-", "../E"), Member(1, "--w-", "\\R"), Member(1, "--w-", "C:X"), Member(1, "--w-", "OK")},
       3, 0},
      {"members under a file (or link) of their folder's name",
       {Member(0, "-sw-", "L"), Member(1, "--w-", "L/A"), Member(1, "--w-", "L/S/B")}, 0, 2},
      {"a file after a folder of its name", {Member(1, "--w-", "S/A"), Member(1, "--w-", "S")}, 0, 1},
      {"a file listed twice under one name", {Member(1, "--w-", "A"), Member(2, "--w-", "a")}, 0, 1},
  };
  for (const Case& c : cases) {
    ListingIndex index;
    ASSERT_TRUE(ParseListing(Listing(c.members), *FindArchiveType(".ZIP"), index)) << c.what;
    EXPECT_EQ(index.unsafeNames, c.unsafe) << c.what;
    EXPECT_EQ(index.hiddenByName, c.hidden) << c.what;
  }
}

}  // namespace
