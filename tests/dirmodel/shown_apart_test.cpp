// Things the DOS columns alone would show as one, from real directories: a symbolic link and
// what it points to, stamps outside the range of DOS words, and host names that differ only in
// case. Each must stay apart in the versions and show so on its row, in both views, while an
// ordinary row is written as it always was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/path_name.h"
#include "names/version.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "model_fixture.h"
#include "platform/dos/dos.h"

namespace {

class ShownApart : public ModelTest {
 protected:
  Ref<FileDir> DirOf(std::initializer_list<const char*> texts, int hostNames = 0) {
    Ref<Collection> paths(EmptyCollection());
    for (const char* text : texts) {
      CollectionCursor cursor(paths.Take(), MakePathTool().Take());
      cursor.Insert(ParsePath(text).Take(), 1);
      paths.Reset(cursor.Result());
    }
    Ref<FileDir> d(FileDirFor(std::move(paths), 0, nullptr));
    if (!d || hostNames == 0) return d;
    return WithHostNames(d.get(), 1);
  }
  // The rows of every file entry (no heading, no "{ Parent }").
  static std::string FileRows(FileDir* d) {
    std::string text;
    ForEachItem(d->names, [&](Item* item) {
      if (static_cast<NameEntry*>(item)->kind != kFileEntry) return;
      if (!text.empty()) text += "\n";
      text += RowText(d->fileRowTool.get(), item);
    });
    return text;
  }
  static NameEntry* EntryOf(FileDir* d, const char* host) {
    NameEntry* found = nullptr;
    ForEachItem(d->names, [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      if (entry->kind == kFileEntry && std::string(EntryHost(entry)) == host) found = entry;
    });
    return found;
  }
  static void Link(const std::string& target, const std::string& hostPath, const char* stamp) {
    ASSERT_EQ(symlink(target.c_str(), hostPath.c_str()), 0) << hostPath;
    SetStamp(hostPath, stamp);  // the link's own stamp
  }
};

// A link's row is the link's: its own stamp and size (the length of its target text), "L" in
// the first attribute column, its target in the host-names view; the entry it points to is
// another version (whatever the sizes say). A link to a directory keeps the directory's
// columns, as it is entered so.
TEST_F(ShownApart, ALinkIsAVersionOfItsOwnAndSaysWhereItPoints) {
  MakeDir(HostD("A"));
  MakeDir(HostD("B"));
  MakeDir(HostD("A/REAL"));
  SetStamp(HostD("A/REAL"), "2020-01-01 10:00:00");
  Link("REAL", HostD("A/LNK"), "2020-01-01 10:00:00");
  MakeDir(HostD("B/LNK"));
  SetStamp(HostD("B/LNK"), "2020-01-01 10:00:00");
  MakeFile(HostD("A/DATA"), 9, "2020-01-01 10:00:00");
  Link("../A/DATA", HostD("B/DATA"), "2020-01-01 10:00:00");  // as long as DATA: 9
  Link("NOWHERE", HostD("B/GONE"), "2021-02-03 04:05:06");
  MakeFile(HostD("A/GONE"), 7, "2021-02-03 04:05:06");
  const char* rows =
      "DATA -------- 1- -------- 9 2020-01-01 10:00:00 A---\n"
      "              -2          9 2020-01-01 10:00:00 L---\n"
      "GONE -------- -2 -------- 7 2021-02-03 04:05:06 LS--\n"
      "              1-          7 2021-02-03 04:05:06 A---\n"
      "LNK --------- 1- <+++DIR++> 2020-01-01 10:00:00 L---\n"
      "              -2 <+++DIR++> 2020-01-01 10:00:00 ----\n"
      "REAL -------- 1- <+++DIR++> 2020-01-01 10:00:00 ----";
  Ref<FileDir> d(DirOf({"D:\\A", "D:\\B"}));
  ASSERT_TRUE(d);
  EXPECT_EQ(FileRows(d.get()), rows);
  // The host-names view adds where each link points, after the attributes.
  Ref<FileDir> host(DirOf({"D:\\A", "D:\\B"}, 1));
  ASSERT_TRUE(host);
  EXPECT_EQ(FileRows(host.get()),
            "DATA -------- 1- -------- 9 2020-01-01 10:00:00 A---\n"
            "              -2          9 2020-01-01 10:00:00 L--- -> ../A/DATA\n"
            "GONE -------- -2 -------- 7 2021-02-03 04:05:06 LS-- -> NOWHERE\n"
            "              1-          7 2021-02-03 04:05:06 A---\n"
            "LNK --------- 1- <+++DIR++> 2020-01-01 10:00:00 L--- -> REAL\n"
            "              -2 <+++DIR++> 2020-01-01 10:00:00 ----\n"
            "REAL -------- 1- <+++DIR++> 2020-01-01 10:00:00 ----");
  // A target longer than the row's room is cut with the mark, on the link's own line.
  MakeDir(HostD("F"));
  Link(std::string(80, 't'), HostD("F/LONG"), "2020-01-01 10:00:00");
  Ref<FileDir> longer(DirOf({"D:\\F"}, 1));
  ASSERT_TRUE(longer);
  EXPECT_EQ(RowText(longer->fileRowTool.get(), ItemAt(longer->names, 1), 70),
            "LONG -------- ------- 80 2020-01-01 10:00:00 LS-- -> " + std::string(16, 't') + "\xAF");
  // Two links of one stamp and length but other targets are two versions too.
  MakeDir(HostD("C"));
  MakeDir(HostD("E"));
  Link("x1", HostD("C/L"), "2020-01-01 10:00:00");
  Link("x2", HostD("E/L"), "2020-01-01 10:00:00");
  Ref<FileDir> links(DirOf({"D:\\C", "D:\\E"}));
  ASSERT_TRUE(links);
  EXPECT_EQ(static_cast<NameEntry*>(ItemAt(links->names, 1))->versions->count, 2) << FileRows(links.get());
}

// Stamps before 1980 and after 2107 clamp to one DOS stamp; their host stamps keep them apart,
// equal host stamps stay one version, and the 8.3 view marks the clamped date ("<" or ">"),
// while the host-names view shows the real one.
TEST_F(ShownApart, StampsOutsideTheDosRangeAreKeptApartAndShownSo) {
  MakeDir(HostD("A"));
  MakeDir(HostD("B"));
  MakeFile(HostD("A/OLD.TXT"), 3, "1970-01-02 00:00:00");
  MakeFile(HostD("B/OLD.TXT"), 3, "1979-12-31 00:00:00");
  MakeFile(HostD("A/NEW.TXT"), 3, "2108-01-01 00:00:00");
  MakeFile(HostD("B/NEW.TXT"), 3, "2200-06-01 00:00:00");
  MakeFile(HostD("A/SAME.TXT"), 3, "1975-06-01 12:00:00");
  MakeFile(HostD("B/SAME.TXT"), 3, "1975-06-01 12:00:00");
  MakeFile(HostD("A/EDGE.TXT"), 3, "1980-01-01 00:00:00");  // the first DOS stamp itself
  MakeFile(HostD("B/EDGE.TXT"), 3, "1979-12-31 23:59:59");
  MakeFile(HostD("A/PLAIN.TXT"), 3, "1994-05-01 12:30:44");
  MakeFile(HostD("B/PLAIN.TXT"), 3, "1994-05-01 12:30:44");
  Ref<FileDir> d(DirOf({"D:\\A", "D:\\B"}));
  ASSERT_TRUE(d);
  EXPECT_EQ(FileRows(d.get()),
            "EDGE.TXT ---- 1- -------- 3 1980-01-01 00:00:00 A---\n"
            "              -2          3<1980-01-01 00:00:00 A---\n"
            "NEW.TXT ----- -2 -------- 3>2107-12-31 23:59:58 A---\n"
            "              1-          3>2107-12-31 23:59:58 A---\n"
            "OLD.TXT ----- -2 -------- 3<1980-01-01 00:00:00 A---\n"
            "              1-          3<1980-01-01 00:00:00 A---\n"
            "PLAIN.TXT --- 12 -------- 3 1994-05-01 12:30:44 A---\n"
            "SAME.TXT ---- 12 -------- 3<1980-01-01 00:00:00 A---");
  Ref<FileDir> host(DirOf({"D:\\A", "D:\\B"}, 1));
  ASSERT_TRUE(host);
  EXPECT_EQ(FileRows(host.get()),
            "EDGE.TXT ---- 1- -------- 3 1980-01-01 00:00:00 A---\n"
            "              -2          3 1979-12-31 23:59:59 A---\n"
            "NEW.TXT ----- -2 -------- 3 2200-06-01 00:00:00 A---\n"
            "              1-          3 2108-01-01 00:00:00 A---\n"
            "OLD.TXT ----- -2 -------- 3 1979-12-31 00:00:00 A---\n"
            "              1-          3 1970-01-02 00:00:00 A---\n"
            "PLAIN.TXT --- 12 -------- 3 1994-05-01 12:30:44 A---\n"
            "SAME.TXT ---- 12 -------- 3 1975-06-01 12:00:00 A---");
}

// The version order stays an order with host stamps in it: out-of-range stamps sort by their
// host stamps among themselves and outside every stamp in range, in both orders.
TEST(OutOfRangeOrder, HostStampsDecideOnlyWhereTheWordsCannot) {
  const DosStamp low{0, (1 << 5) | 1};                                   // 1980-01-01 00:00:00
  const DosStamp high{uint16_t((23 << 11) | (59 << 5) | 29), uint16_t((127 << 9) | (12 << 5) | 31)};
  auto make = [](DosStamp s, int range, int64_t ns) {
    VersionFacts f;
    f.stamp = s;
    f.size = 3;
    f.attributes = 0x20;
    f.stampRange = int8_t(range);
    f.hostTime = ns;
    return MakeVersion(f, Adopt(EmptyCollection()));
  };
  const int64_t s = 1000000000;
  struct Case {
    DosStamp a;
    int ra;
    int64_t ta;
    DosStamp b;
    int rb;
    int64_t tb;
    int exact;
    int toMinute;
  } cases[] = {
      {low, -1, 86400 * s, low, -1, 315446400 * s, 1, 1},         // 1970 is older than 1979
      {low, -1, 5 * s, low, -1, 5 * s, 0, 0},                      // the same host stamp: one version
      {low, -1, 5 * s, low, -1, 7 * s, 1, 0},                      // two seconds apart, one minute
      {low, -1, -61 * s, low, -1, -59 * s, 1, 1},                  // before 1970: minutes floor down
      {low, 0, 0, low, -1, 5 * s, -1, -1},                         // in range: newer than any before it
      {high, 0, 0, high, 1, 5000000000 * s, 1, 1},                 // ... older than any after it
      {high, 1, 4200000000 * s, high, 1, 4300000000 * s, 1, 1},
  };
  for (const Case& c : cases) {
    Ref<Version> a(make(c.a, c.ra, c.ta));
    Ref<Version> b(make(c.b, c.rb, c.tb));
    EXPECT_EQ(CompareVersions(a.get(), b.get()), c.exact) << c.ta << " " << c.tb;
    EXPECT_EQ(CompareVersions(b.get(), a.get()), -c.exact) << c.ta << " " << c.tb;
    EXPECT_EQ(CompareVersionsToMinute(a.get(), b.get()), c.toMinute) << c.ta << " " << c.tb;
  }
  // A copy keeps what the words cannot say.
  Ref<Version> kept(make(low, -1, -42 * s));
  Ref<Version> copy(CopyVersion(kept.get(), Adopt(EmptyCollection())));
  EXPECT_EQ(StampRangeOf(copy.get()), -1);
  EXPECT_EQ(HostTimeOf(copy.get()), -42 * s);
  EXPECT_EQ(CompareVersions(kept.get(), copy.get()), 0);
}

// HTTP in two trees and Http in a third: two rows of one 8.3 name, marked 1 and 2 in the name
// column's 13th cell (a 12-character name: the blank after it); other rows unmarked.
TEST_F(ShownApart, NamesThatShowAlikeAreMarkedApart) {
  for (const char* tree : {"A", "B", "C"}) MakeDir(HostD(tree));
  MakeDir(HostD("A/HTTP"));
  MakeDir(HostD("B/HTTP"));
  MakeDir(HostD("C/Http"));
  MakeFile(HostD("A/ABCDEFGH.TXT"), 1, "1994-01-01 00:00:00");
  MakeFile(HostD("C/abcdefgh.txt"), 1, "1994-01-01 00:00:00");
  MakeFile(HostD("B/ONE.TXT"), 1, "1994-01-01 00:00:00");
  for (const char* dir : {"A/HTTP", "B/HTTP", "C/Http"}) SetStamp(HostD(dir), "1995-01-01 00:00:00");
  Ref<FileDir> d(DirOf({"D:\\A", "D:\\B", "D:\\C"}));
  ASSERT_TRUE(d);
  EXPECT_EQ(FileRows(d.get()),
            "ABCDEFGH.TXT1 1-- -------- 1 1994-01-01 00:00:00 A---\n"
            "ABCDEFGH.TXT2 --3 -------- 1 1994-01-01 00:00:00 A---\n"
            "HTTP -------1 12- <+++DIR++> 1995-01-01 00:00:00 ----\n"
            "HTTP -------2 --3 <+++DIR++> 1995-01-01 00:00:00 ----\n"
            "ONE.TXT ----- -2- -------- 1 1994-01-01 00:00:00 A---");
}

// Entering the row of Http: where a tree holds HTTP, the 8.3 view walks that DOS path (it
// exists), the host-names view calls Http missing and shows the host path that is missing,
// never its twin's; and the 8.3 view makes such a missing path the twin again.
TEST_F(ShownApart, APathIsCalledMissingOnlyWhenItIs) {
  MakeDir(HostD("A"));
  MakeDir(HostD("C"));
  MakeDir(HostD("A/HTTP"));
  MakeDir(HostD("C/Http"));
  Ref<FileDir> d(DirOf({"D:\\A", "D:\\C"}));
  ASSERT_TRUE(d);
  NameEntry* http = EntryOf(d.get(), "Http");
  ASSERT_NE(http, nullptr) << FileRows(d.get());
  Ref<PathName> a(ParsePath("D:\\A"));
  Ref<PathName> c(ParsePath("D:\\C"));
  Ref<PathName> shortA(StepDownInto(a.get(), http, "", false, true, 0));
  EXPECT_FALSE(IsAbsent(shortA.get()));
  EXPECT_EQ(DosPath(shortA.get()), "D:\\A\\HTTP");
  Ref<PathName> shortC(StepDownInto(c.get(), http, "", true, true, 0));
  EXPECT_EQ(DosPath(shortC.get()), "D:\\C\\HTTP");
  EXPECT_FALSE(IsAbsent(shortC.get()));
  Ref<PathName> hostA(StepDownInto(a.get(), http, "", false, true, 1));
  EXPECT_TRUE(IsAbsent(hostA.get()));
  EXPECT_EQ(ShownPath(hostA.get(), 1), HostD("A/Http") + " [DOES NOT EXIST]");
  Ref<PathName> back(PathForShortNames(hostA.get()));
  EXPECT_EQ(back.get(), shortA.get());
  // A file of the name is not the directory entered: still missing.
  MakeDir(HostD("E"));
  MakeFile(HostD("E/HTTP"), 1, "1994-01-01 00:00:00");
  Ref<PathName> e(ParsePath("D:\\E"));
  Ref<PathName> fileThere(StepDownInto(e.get(), http, "", false, true, 0));
  EXPECT_TRUE(IsAbsent(fileThere.get()));
}

}  // namespace
