// The pieces of the directory model without a disk: version orders, archive-mode columns,
// key characters, totals rows and counting, name masks, incremental search.
#include <gtest/gtest.h>

#include <sstream>

#include "dirmodel/column_tool.h"
#include "dirmodel/key_list.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/path_name.h"
#include "dirmodel/path_total.h"
#include "names/version.h"
#include "names/name_match.h"
#include "text/deferred_errors.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "foundation/xy.h"
#include "model_fixture.h"

namespace {

// Packs a time and a date into the two DOS words. Seconds are halved, so an odd second is lost,
// and the seven bits of the year reach from 1980 to 2107. For 1994-05-01 12:30:44 the time word is
// (12 << 11) | (30 << 5) | 22 = 25558 and the date word (14 << 9) | (5 << 5) | 1 = 7329.
DosStamp Stamp(int year, int month, int day, int hour, int minute, int second) {
  return DosStamp{uint16_t((hour << 11) | (minute << 5) | (second / 2)),
                  uint16_t(((year - 1980) << 9) | (month << 5) | day)};
}

// The location list is empty, so a comparison of two such versions can rest only on stamp, size
// and attributes.
Ref<Version> V(DosStamp s, int64_t size, uint8_t attributes) {
  return MakeVersion(s, size, Adopt(EmptyCollection()), attributes);
}

// The expected numbers are signs: -1 puts a before b, so a newer or a larger version gives -1.
// Each row isolates the first field that may decide, with the fields before it equal.
TEST(VersionOrder, NewestFirstThenLargerThenAttributes) {
  struct Case {
    DosStamp a;
    int64_t sizeA;
    uint8_t attrA;
    DosStamp b;
    int64_t sizeB;
    uint8_t attrB;
    int exact;
    int toMinute;
  } cases[] = {
      {Stamp(1994, 5, 1, 12, 30, 44), 10, 0x20, Stamp(1994, 1, 1, 10, 0, 0), 10, 0x20, -1, -1},
      {Stamp(1994, 1, 1, 10, 0, 0), 10, 0x20, Stamp(1994, 5, 1, 12, 30, 44), 10, 0x20, 1, 1},
      // Hours from 16 and years from 2044 set bit 15 of their words: still later.
      {Stamp(2050, 1, 1, 0, 0, 0), 1, 0, Stamp(2040, 1, 1, 0, 0, 0), 1, 0, -1, -1},
      {Stamp(1994, 1, 1, 17, 0, 0), 1, 0, Stamp(1994, 1, 1, 9, 0, 0), 1, 0, -1, -1},
      {Stamp(1994, 1, 1, 10, 0, 0), 2000, 0, Stamp(1994, 1, 1, 10, 0, 0), 1000, 0, -1, -1},
      // An archive copy: seconds and the archive bit differ; one version to the minute.
      {Stamp(1994, 1, 1, 10, 0, 44), 5, 0x20, Stamp(1994, 1, 1, 10, 0, 0), 5, 0x00, -1, 0},
      {Stamp(1994, 1, 1, 10, 0, 0), 5, 0x21, Stamp(1994, 1, 1, 10, 0, 0), 5, 0x20, 1, 1},
      {Stamp(1994, 1, 1, 10, 0, 0), 5, 0x20, Stamp(1994, 1, 1, 10, 0, 0), 5, 0x20, 0, 0},
  };
  for (const Case& c : cases) {
    Ref<Version> a(V(c.a, c.sizeA, c.attrA));
    Ref<Version> b(V(c.b, c.sizeB, c.attrB));
    EXPECT_EQ(CompareVersions(a.get(), b.get()), c.exact);
    // Swapping the arguments must flip the sign, or a sorted list would depend on the order of
    // insertion. The comparison to the minute is checked one way only.
    EXPECT_EQ(CompareVersions(b.get(), a.get()), -c.exact);
    EXPECT_EQ(CompareVersionsToMinute(a.get(), b.get()), c.toMinute);
  }
  // An absent version compares equal to a real one, on whichever side it stands. A result of 0
  // therefore does not prove that two versions have the same stamp and size.
  Ref<Version> absent(AbsentVersion(Adopt(EmptyCollection())));
  Ref<Version> any(V(Stamp(1994, 1, 1, 10, 0, 0), 5, 0x20));
  EXPECT_EQ(CompareVersions(absent.get(), any.get()), 0);
  EXPECT_EQ(CompareVersionsToMinute(any.get(), absent.get()), 0);
}

// The stream's fill is set to '*' beforehand. Zeros in the padded fields show that the writers set
// their own fill, and the last check that they put the caller's back.
TEST(StampText, FourDigitYearAndPaddedFieldsKeepTheFill) {
  std::ostringstream out;
  out.fill('*');
  // This is the largest stamp the words can hold: year 127 after 1980, and 58 as the last even
  // second of the minute.
  StampTextSeconds(out, Stamp(2107, 12, 31, 23, 59, 58));
  out << ' ';
  // This form stops at the minute, so the 6 seconds given here do not appear.
  StampText(out, Stamp(1980, 1, 2, 3, 4, 6));
  EXPECT_EQ(out.str(), "2107-12-31 23:59:58 1980-01-02 03:04");
  EXPECT_EQ(out.fill(), '*');
}

class RowsTest : public ModelTest {
 protected:
  // A key list of totals for the given path texts.
  static Ref<Collection> KeyListOf(std::initializer_list<const char*> texts) {
    Ref<Collection> totals(EmptyCollection());
    for (const char* text : texts) {
      totals.Reset(InsertAt(new PathTotal(ParsePath(text), 0, 0), totals.Take(), totals->count));
    }
    return MakeKeyList(totals.get());
  }
};

TEST_F(RowsTest, ArchiveModeDropsSecondsAndTheArchiveColumn) {
  // Archive mode needs a path that is an archive beside at least one other path. D:\B.ZIP next to
  // D:\A turns it on, while the same archive alone, at the end of this test, does not.
  Ref<Collection> keys(KeyListOf({"D:\\A", "D:\\B.ZIP"}));
  Ref<ColumnTool> files(new ColumnTool(keys, nullptr, 0));
  ASSERT_EQ(files->archiveMode, 1);
  Ref<FileRowTool> rows(new FileRowTool(files, Adopt(new ColumnTool(keys, nullptr, 1)),
                                        nullptr));
  // An empty item makes the tool write its heading row. The stars in it are one for each path, and
  // the time column is five wide in archive mode against eight with exact times.
  Ref<Item> heading(EmptyItem());
  EXPECT_EQ(RowText(rows.get(), heading.get()), "FILE-NAME---- ** ------SIZE DATE------ TIME- ATTR");
  // The first key holds its PathTotal at index 1. Taking the path object from there makes the
  // versions below belong to the first path, which is why their key column reads "1-": present
  // under key 1, missing from the second path.
  PathName* a = static_cast<PathTotal*>(ItemAt(static_cast<Collection*>(ItemAt(keys.get(), 0)), 1))->path.get();
  Ref<Collection> versions(EmptyCollection());
  // Attributes 0x21 are archive and read-only. The row expected below shows only the R, and the 44
  // seconds are gone too, since neither counts in archive mode.
  versions.Reset(InsertAt(MakeVersion(Stamp(1994, 1, 1, 10, 0, 44), 5, Adopt(Single(Obligate(a))), 0x21).Take(),
                          versions.Take(), 0));
  versions.Reset(InsertAt(MakeVersion(Stamp(1993, 1, 1, 10, 0, 0), 7, Adopt(Single(Obligate(a))), 0x02).Take(),
                          versions.Take(), 1));
  Ref<NameEntry> entry(MakeNameEntry("X.TXT", 0x20, std::move(versions), kFileEntry));
  // One entry with two versions takes two rows, and the second leaves the name column blank.
  EXPECT_EQ(RowText(rows.get(), entry.get()),
            "X.TXT ------- 1- -------- 5 1994-01-01 10:00 ---R\n"
            "              1-          7 1993-01-01 10:00  -H-");
  // Three paths without an archive: three stars, exact times.
  Ref<Collection> three(KeyListOf({"D:\\A", "D:\\B", "D:\\C"}));
  Ref<FileRowTool> exact(new FileRowTool(Adopt(new ColumnTool(three, nullptr, 0)),
                                         Adopt(new ColumnTool(three, nullptr, 1)), nullptr));
  EXPECT_EQ(RowText(exact.get(), heading.get()),
            "FILE-NAME---- *** ------SIZE DATE------ TIME---- ATTR");
  // One path inside an archive alone is not archive mode.
  Ref<Collection> one(KeyListOf({"D:\\B.ZIP"}));
  EXPECT_EQ(ArchiveModeOf(one.get()), 0);
}

// Indexes 0 to 8 give the digits, and from 9 on the character is 'A' + (i - 9): 34 gives 'A' + 25
// = 'Z', and 199 gives 65 + 190 = 255, the last value of a byte. From there no key is left, so 200
// gives '?'.
TEST_F(RowsTest, KeyCharactersRunOneToNineThenLetters) {
  struct Case {
    int i;
    char key;
  } cases[] = {{0, '1'}, {8, '9'}, {9, 'A'}, {10, 'B'}, {34, 'Z'}, {199, char(255)}, {200, '?'}};
  for (const Case& c : cases) EXPECT_EQ(KeyCharacter(c.i), c.key) << c.i;
}

TEST_F(RowsTest, TotalsRowsAndCounting) {
  Ref<PathName> path(ParsePath("D:\\X"));
  Ref<TotalsTool> tool(new TotalsTool(nullptr));
  Ref<PathTotal> big(new PathTotal(path, 123456, 1234567890));
  EXPECT_EQ(RowText(tool.get(), big.get()), "1234567890 123456 D:\\X");
  // The cast has to come before the shift, because 5 << 30 = 5368709120 does not fit in 32 bits.
  // The row proves that the byte count is kept and printed in full width.
  Ref<PathTotal> huge(new PathTotal(path, 40000, int64_t(5) << 30));
  EXPECT_EQ(RowText(tool.get(), huge.get()), "5368709120  40000 D:\\X");
  Ref<Item> heading(EmptyItem());
  EXPECT_EQ(RowText(tool.get(), heading.get()), "-----BYTES -FILES PATH FILE-MASK");
  // Counting a version of 100 bytes twice and removing it once leaves one file of 100 bytes.
  Ref<Collection> keys(KeyListOf({"D:\\X"}));
  PathTotal* total = static_cast<PathTotal*>(ItemAt(static_cast<Collection*>(ItemAt(keys.get(), 0)), 1));
  Ref<Version> v(MakeVersion(Stamp(1994, 1, 1, 0, 0, 0), 100, Adopt(EmptyCollection()), 0x20));
  Ref<CountingTool> counting(new CountingTool(nullptr, v.get()));
  // The list holds the very object that total points to, so the checks below read the counts
  // through that pointer after the merges have changed it.
  Ref<Collection> totals(Single(Obligate(total)));
  // The last argument is how many times the version is counted. The three merges give 1 + 1 - 1 =
  // 1 file and 100 + 100 - 100 = 100 bytes, and the list stays at one item because each merge
  // finds the total of the equal path instead of inserting another.
  totals.Reset(MergeItemInto(counting.get(), path.Share(), totals.Take(), 1));
  totals.Reset(MergeItemInto(counting.get(), path.Share(), totals.Take(), 1));
  totals.Reset(MergeItemInto(counting.get(), path.Share(), totals.Take(), -1));
  EXPECT_EQ(total->files, 1);
  EXPECT_EQ(total->bytes, 100);
  EXPECT_EQ(totals->count, 1);
}

// The rules the rows pin down: "*.*" and "*." also match a name without a dot, "~" first in a set
// negates it, "-" at either edge of a set is an ordinary character, and a backslash takes the next
// character literally, inside a set as well. "?" needs a character, while "*" accepts none.
TEST(NameMatch, MasksAndPatterns) {
  struct Case {
    const char* mask;
    const char* name;
    int match;
  } cases[] = {
      {"*.*", "README", 1},     {"*.", "README", 1},      {"*.TXT", "README", 0},
      {"*.TXT", "A.TXT", 1},    {"[~A]*", "ABC", 0},      {"[~A]*", "BBC", 1},
      {"[A-C]?", "B1", 1},      {"[A-C]?", "D1", 0},      {"[-X]", "-", 1},
      {"[X-]", "-", 1},         {"A\\*", "A*", 1},        {"A\\*", "AB", 0},
      {"**B", "AB", 1},         {"?", "", 0},             {"*", "", 1},
      {"[\\]]", "]", 1},        {"A*B*C", "AXBYC", 1},    {"A*B*C", "AXBY", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchName(c.mask, c.name) != 0, c.match != 0) << c.mask << " " << c.name;
}

TEST(NameMatch, AnUnclosedSetMatchesNothingAndSaysSo) {
  // The capture starts before the match and is read after the flush, so the message is seen
  // whichever of the two calls writes it.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Match("[AB", "A"), 0);
  FlushDeferredErrors();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "missing ]\n");
}

TEST_F(RowsTest, IncrementalSearchMatchesTheStartOfTheName) {
  Ref<NameTool> tool(MakeNameTool());
  Ref<NameEntry> entry(MakeNameEntry("README.TXT", 0x20, nullptr, kFileEntry));
  // The search folds the typed text to upper case in place, so it must be given a writable array
  // and not a string literal. The x of the hit is the number of characters matched, here 3.
  char typed[] = "rea";
  Ref<Item> hit(tool->MMatchUHashItem(entry.get(), typed));
  ASSERT_TRUE(hit);
  EXPECT_EQ(static_cast<XY*>(hit.get())->x, 3);
  EXPECT_STREQ(typed, "REA");
  // The character 0xff stands for any one character, here the E of README. The literal is split
  // because the A would otherwise be read as a further digit of the hex escape.
  char wild[] = "R\xff" "A";
  Ref<Item> hitWild(tool->MMatchUHashItem(entry.get(), wild));
  EXPECT_TRUE(hitWild);
  char miss[] = "RX";
  Ref<Item> none(tool->MMatchUHashItem(entry.get(), miss));
  EXPECT_FALSE(none);
  // One character more than the name has is a miss: the typed text must be a beginning of the
  // name, not the other way round.
  char tooLong[] = "README.TXTX";
  Ref<Item> longer(tool->MMatchUHashItem(entry.get(), tooLong));
  EXPECT_FALSE(longer);
  // The parent entry has no name, so only the empty text finds it.
  Ref<NameEntry> parent(MakeNameEntry(nullptr, 0, nullptr, kParentEntry));
  char empty[] = "";
  Ref<Item> emptyHit(tool->MMatchUHashItem(parent.get(), empty));
  EXPECT_TRUE(emptyHit);
  char some[] = "P";
  Ref<Item> parentMiss(tool->MMatchUHashItem(parent.get(), some));
  EXPECT_FALSE(parentMiss);
  // The search key sorts after the parent entry and before README.TXT, the name it begins, so a
  // seek in the ordered list lands just ahead of the matches.
  Ref<NameEntry> key(static_cast<NameEntry*>(tool->MMakeSearchUHashItem("REA")));
  EXPECT_EQ(key->attributes, 255);
  EXPECT_EQ(CompareNames(key.get(), entry.get()), -1);
  EXPECT_EQ(CompareNames(parent.get(), key.get()), -1);
}

// Interning tells entries apart by attributes as well as by name, although the name order calls
// them equal. Hence a CompareNames result of 0 does not mean one object.
TEST(NameEntryInterning, EqualEntriesAreOneObject) {
  Ref<NameEntry> a(InternNameEntry(MakeNameEntry("X.TXT", 0x20, nullptr, kFileEntry)));
  Ref<NameEntry> b(InternNameEntry(MakeNameEntry("X.TXT", 0x20, nullptr, kFileEntry)));
  Ref<NameEntry> dir(InternNameEntry(MakeNameEntry("X.TXT", 0x10, nullptr, kFileEntry)));
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), dir.get());
  EXPECT_EQ(CompareNames(a.get(), dir.get()), 0) << "attributes take no part in the order";
}

}  // namespace
