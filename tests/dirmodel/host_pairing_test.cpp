// Rows of the merged list are host names: two trees' entries are one row only when their host
// names are equal byte for byte, whatever 8.3 aliases the siblings of each tree settle them to.
// Real directories as D: and E:, read through the DOS layer as the program reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
#include "platform/names83/names83.h"

namespace {

class HostPairing : public ModelTest {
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
  // Each file row as "host name: key characters of each version's locations, sizes".
  static std::vector<std::string> Rows(FileDir* d) {
    std::vector<std::string> rows;
    ForEachItem(d->names, [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      if (entry->kind != kFileEntry) return;
      std::string row = std::string(EntryHost(entry)) + ":";
      ForEachItem(entry->versions, [&](Item* v) {
        auto* version = static_cast<Version*>(v);
        row += " ";
        ForEachItem(version->locations, [&](Item* p) { row += NameText(static_cast<PathName*>(p)); });
        row += "=" + std::to_string(version->size);
      });
      rows.push_back(row);
    });
    return rows;
  }
};

// Each case: the names (and sizes) of tree D:\X and of tree E:\Y; the rows expected, as host
// name, then each version's directories and size.
TEST_F(HostPairing, EntriesAreOneRowOnlyWhenTheirHostNamesAreEqual) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, long>> x, y;
    std::vector<std::string> rows;
  };
  // Two long names of one prefix and extension whose own aliases are the same (found by
  // trying: 20 bits of hash make that rare, never impossible).
  const std::string first = "holiday-photo-0.jpg", second = "holiday-photo-1357173.jpg";
  ASSERT_EQ(names83::Alias(first), names83::Alias(second));
  const Case cases[] = {
      {"case twins: x holds foo.c, y holds Foo.c and foo.c",
       {{"foo.c", 1}},
       {{"Foo.c", 2}, {"foo.c", 1}},
       {"Foo.c: Y=2", "foo.c: XY=1"}},
      {"a sibling in one tree moves the name's alias there",
       {{"report.txt", 5}},
       {{"report.txt", 5}, {"REPORT.TXT", 9}},
       {"REPORT.TXT: Y=9", "report.txt: XY=5"}},
      {"two names of one alias, one in each tree",
       {{first, 3}},
       {{second, 4}},
       {first + ": X=3", second + ": Y=4"}},
      {"two names of one alias in both trees",
       {{first, 3}, {second, 4}},
       {{second, 4}, {first, 3}},
       {first + ": XY=3", second + ": XY=4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("rm -rf '" + HostD("X") + "' '" + HostE("Y") + "'").c_str());
    MakeDir(HostD("X"));
    MakeDir(HostE("Y"));
    for (const auto& [name, size] : c.x) MakeFile(HostD("X/" + name), size, "1994-05-01 12:30:44");
    for (const auto& [name, size] : c.y) MakeFile(HostE("Y/" + name), size, "1994-05-01 12:30:44");
    for (int view = 0; view < 2; ++view) {
      Ref<FileDir> d(DirOf({"D:\\X", "E:\\Y"}, view));
      ASSERT_TRUE(d);
      std::vector<std::string> rows = Rows(d.get());
      std::sort(rows.begin(), rows.end());
      EXPECT_EQ(rows, c.rows) << (view == 0 ? "8.3 view" : "host-names view");
    }
    DrainCaches();
  }
}

// The row of a name shows an alias that names exactly that file in the tree where a sibling
// moved it, and every tree's own alias of it reaches that tree's file.
TEST_F(HostPairing, EachTreeReachesTheRowsFileByItsOwnAlias) {
  MakeDir(HostD("X"));
  MakeDir(HostE("Y"));
  MakeFile(HostD("X/foo.c"), 1, "1994-05-01 12:30:44");
  MakeFile(HostE("Y/Foo.c"), 2, "1994-05-01 12:30:44");
  MakeFile(HostE("Y/foo.c"), 3, "1994-05-01 12:30:44");
  Ref<FileDir> d(DirOf({"D:\\X", "E:\\Y"}));
  ASSERT_TRUE(d);
  Ref<PathName> x(ParsePath("D:\\X")), y(ParsePath("E:\\Y"));
  int seen = 0;
  ForEachItem(d->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    if (entry->kind != kFileEntry || std::string(EntryHost(entry)) != "foo.c") return;
    ++seen;
    EXPECT_EQ(AliasIn(x.get(), entry), "FOO.C");
    std::string inY = AliasIn(y.get(), entry);
    EXPECT_NE(inY, "FOO.C") << "FOO.C is Foo.c in E:\\Y";
    EXPECT_EQ(inY, entry->name) << "the row shows the alias a sibling moved it to";
    Ref<PathName> child(ChildOrParent(y.get(), inY.c_str(), nullptr));
    EXPECT_EQ(HostNameOf(child.get()), "foo.c");
  });
  EXPECT_EQ(seen, 1);
}

// A deleted file leaves exactly its own row, found by host name, not the row its alias
// would name in another tree.
TEST_F(HostPairing, ForgettingADeletedFileTakesItsHostNamesRow) {
  MakeDir(HostD("X"));
  MakeDir(HostE("Y"));
  MakeFile(HostD("X/foo.c"), 1, "1994-05-01 12:30:44");
  MakeFile(HostE("Y/Foo.c"), 2, "1994-05-01 12:30:44");
  MakeFile(HostE("Y/foo.c"), 1, "1994-05-01 12:30:44");
  Ref<FileDir> d(DirOf({"D:\\X", "E:\\Y"}));
  ASSERT_TRUE(d);
  Ref<PathName> y(ParsePath("E:\\Y"));
  std::string alias;
  ForEachItem(d->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    if (entry->kind == kFileEntry && std::string(EntryHost(entry)) == "foo.c") alias = AliasIn(y.get(), entry);
  });
  Ref<PathName> file(ChildOrParent(y.get(), alias.c_str(), nullptr));
  ForgetFile(file.get(), "foo.c");
  EXPECT_EQ(Rows(d.get()), (std::vector<std::string>{"Foo.c: Y=2", "foo.c: X=1"}));
}

// Directories of many long names of one prefix (their aliases clash, so the DOS search hands
// them out in another order than either view's) and 8.3 names, read from scratch and by
// adding the second directory to the first's FileDir: in both views every row stands in the
// view's order, once, with the versions of both trees.
TEST_F(HostPairing, ClashingNamesMergeIntoTheViewsOrderWhicheverWayTheyAreRead) {
  MakeDir(HostD("X"));
  MakeDir(HostE("Y"));
  auto nameOf = [](int i) {
    char text[80];
    if (i % 2 == 0) {
      std::snprintf(text, sizeof text, "holiday photos from the summer of %d - copy %d.jpeg", 1990 + i % 7, i);
    } else {
      std::snprintf(text, sizeof text, "F%07d.TXT", i);
    }
    return std::string(text);
  };
  // X holds names 0..59, Y names 30..89; a third of Y's copies are X's (same size and stamp).
  std::vector<std::string> expected;
  for (int i = 0; i < 90; ++i) {
    const long ySize = i % 3 == 0 ? i : i + 1000;
    if (i < 60) MakeFile(HostD("X/" + nameOf(i)), i, "1994-05-01 12:30:44");
    if (i >= 30) MakeFile(HostE("Y/" + nameOf(i)), ySize, "1994-05-01 12:30:44");
    std::string row = nameOf(i) + ":";
    if (i < 30) row += " X=" + std::to_string(i);
    else if (i >= 60) row += " Y=" + std::to_string(ySize);
    else if (ySize == i) row += " XY=" + std::to_string(i);
    else row += " Y=" + std::to_string(ySize) + " X=" + std::to_string(i);  // the larger first
    expected.push_back(row);
  }
  std::sort(expected.begin(), expected.end());
  for (int view = 0; view < 2; ++view) {
    for (int added = 0; added < 2; ++added) {
      SCOPED_TRACE(std::string(view == 0 ? "8.3 view" : "host-names view") +
                   (added != 0 ? ", E:\\Y added to D:\\X" : ", both read at once"));
      Ref<FileDir> d;
      if (added == 0) {
        d = DirOf({"D:\\X", "E:\\Y"}, view);
      } else {
        Ref<FileDir> first(DirOf({"D:\\X"}, view));
        ASSERT_TRUE(first);
        Ref<PathName> y(ParsePath("E:\\Y"));
        d = ChangePaths(first.get(), nullptr, y.get());
      }
      ASSERT_TRUE(d);
      const CompareFunction order = d->nameTool->MGetOrderPFI();
      Item* previous = nullptr;
      ForEachItem(d->names, [&](Item* entry) {
        if (previous != nullptr) {
          EXPECT_LT(order(previous, entry), 0) << EntryHost(static_cast<NameEntry*>(previous)) << " before "
                                               << EntryHost(static_cast<NameEntry*>(entry));
        }
        previous = entry;
      });
      std::vector<std::string> rows = Rows(d.get());
      std::sort(rows.begin(), rows.end());
      EXPECT_EQ(rows, expected);
      DrainCaches();
    }
  }
}

// The host-names order: letters folded, then byte for byte; an alias-only member is equal to
// any host name it folds to. Long shared beginnings and case differences inside them.
TEST(HostNameOrder, FoldsLettersThenComparesBytes) {
  struct Case {
    const char* a;
    const char* b;
    int order;
    bool aliasOnlyB = false;
  };
  const Case cases[] = {
      {"apple", "Banana", -1},
      {"Foo.c", "foo.c", -1},  // equal folded: bytes decide, upper case first
      {"foo.c", "foo.c", 0},
      {"ab", "abc", -1},
      {"holiday photos from 1997 - 10.jpeg", "holiday photos from 1997 - 9.jpeg", -1},
      {"holiday photos FROM 1997 - 9.jpeg", "holiday photos from 1997 - 10.jpeg", 1},
      {"HOLIDAY PHOTOS from 1997 - 1.jpeg", "holiday photos from 1997 - 1.jpeg", -1},
      {"r\xC3\xA9sum\xC3\xA9", "resume", 1},
      {"readme.txt", "README.TXT", 0, true},
      {"readme.txt", "README.DOC", 1, true},
  };
  for (const Case& c : cases) {
    Ref<NameEntry> a(EntryOfHostName(c.a, c.a, true));
    Ref<NameEntry> b(EntryOfHostName(c.b, c.b, !c.aliasOnlyB));
    EXPECT_EQ(CompareHostNames(a.get(), b.get()), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareHostNames(b.get(), a.get()), -c.order) << c.b << " vs " << c.a;
  }
}

}  // namespace
