// The difference walk and the moves found by content: the same set of differences as
// `rsync -rn -i --delete` on two trees with every kind of difference, any number of trees,
// moves of files and directories (and what is not a move), only candidates of equal size
// digested, an unreadable directory compared nowhere below, and trees inside archives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "digests/content_digest.h"
#include "dirmodel/difference_moves.h"
#include "dirmodel/difference_walk.h"
#include "foundation/collection.h"
#include "tests/support/zip_writer.h"
#include "tree_ops_fixture.h"

namespace {

class DifferenceWalkTest : public TreeOpsTest {
 protected:
  void SetUp() override {
    TreeOpsTest::SetUp();
    ForgetAllContents();
  }
  void TearDown() override {
    lastRows.clear();
    ForgetAllContents();
    TreeOpsTest::TearDown();
  }

  // A file with a fixed stamp (whole minutes apart from any other stamp of the fixture).
  void File(const std::string& relative, const std::string& content, int minute = 0) {
    Dirs(relative.substr(0, relative.rfind('/')));
    MakeFile(relative, content);
    SetTime(relative, 800000000 + minute * 60, 0);
  }

  void Dirs(const std::string& relative) { ASSERT_EQ(system(("mkdir -p '" + Host(relative) + "'").c_str()), 0); }

  // The rows of the walk over the trees named (D:\NAME), as "relative path" texts with host
  // names; moves as "OLD -> NEW".
  std::set<std::string> Rows(const std::vector<std::string>& trees, bool moves, int toMinute = 0) {
    std::vector<Ref<PathName>> held;
    std::vector<PathName*> roots;
    for (const std::string& t : trees) {
      held.push_back(Path("D:\\" + t));
      roots.push_back(held.back().get());
    }
    DifferenceWalk walk(roots, "*.*", toMinute, 1);
    EXPECT_TRUE(walk.Run());
    if (moves) {
      EXPECT_TRUE(FindMoves(walk));
    }
    lastRows = walk.rows;
    std::set<std::string> texts;
    for (const DifferenceRow& row : walk.rows) {
      std::string text = RelativeText(row.steps, 1);
      if (row.IsMove()) text = RelativeText(row.movedFromSteps, 1) + " -> " + text;
      EXPECT_TRUE(texts.insert(text).second) << "twice: " << text;
    }
    return texts;
  }

  // The paths `rsync -rn -i --delete` itemizes from one host tree to another.
  std::set<std::string> Rsync(const std::string& from, const std::string& to) {
    const std::string command = "rsync -rn -i --delete '" + Host(from) + "/' '" + Host(to) + "/' 2>/dev/null";
    std::set<std::string> paths;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return paths;
    char line[4096];
    while (fgets(line, sizeof line, out) != nullptr) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      // "*deleting   PATH" or an itemized change "YXcstpoguax PATH"; a directory ends in "/".
      std::size_t at = text.rfind("*deleting", 0) == 0 ? text.find_first_not_of(' ', 9) : text.find(' ') + 1;
      std::string path = text.substr(at);
      if (!path.empty() && path.back() == '/') path.pop_back();
      if (!path.empty() && path != ".") paths.insert(path);
    }
    pclose(out);
    return paths;
  }

  std::vector<DifferenceRow> lastRows;
};

bool HaveRsync() { return system("rsync --version >/dev/null 2>&1") == 0; }

// Every kind of difference between A and B, and things that are none, at several depths.
void MakeEveryKind(DifferenceWalkTest& t, const std::function<void(const std::string&, const std::string&, int)>& file,
                   const std::function<void(const std::string&)>& dir) {
  for (const std::string side : {"A", "B"}) {
    dir(side);
    dir(side + "/SUB");
    dir(side + "/SUB/DEEP");
    dir(side + "/SAME");
    file(side + "/SAME/KEEP.TXT", "kept\n", 0);
    file(side + "/SUB/DEEP/KEEP.TXT", "kept\n", 0);
  }
  file("A/SIZE.TXT", "short\n", 0);                  // another size
  file("B/SIZE.TXT", "longer one\n", 0);
  file("A/SUB/TOUCHED.TXT", "same bytes\n", 0);      // a touch: another stamp
  file("B/SUB/TOUCHED.TXT", "same bytes\n", 5);
  file("A/SUB/DEEP/ONLYA.TXT", "a\n", 0);            // only in A, three levels down
  file("B/SUB/DEEP/ONLYB.TXT", "b\n", 0);            // only in B
  file("A/SUB/SAMESTAMP.TXT", "abcd\n", 0);          // other bytes, same size and stamp: none
  file("B/SUB/SAMESTAMP.TXT", "wxyz\n", 0);
  dir("A/NEWDIR");                                   // a directory only in A, with content
  dir("A/NEWDIR/IN");
  file("A/NEWDIR/IN/F.TXT", "f\n", 0);
  file("A/KIND", "a file in A\n", 0);                // a file in A, a directory in B
  dir("B/KIND");
  file("B/KIND/G.TXT", "g\n", 0);
  file("A/case.txt", "case\n", 0);                   // names that differ in case only
  file("B/CASE.TXT", "case\n", 0);
  file("A/SUB/DEEP/STAMPED", "x\n", 0);              // the same, though the directory's stamp differs
  file("B/SUB/DEEP/STAMPED", "x\n", 0);
  (void)t;
}

TEST_F(DifferenceWalkTest, FindsTheSameDifferencesAsRsyncBothWays) {
  if (!HaveRsync()) GTEST_SKIP() << "rsync is not installed";
  MakeEveryKind(*this, [&](const std::string& r, const std::string& c, int m) { File(r, c, m); },
                [&](const std::string& r) { MakeDir(r); });
  // Directories' own stamps take no part in either.
  for (const char* d : {"A/SUB", "A/SAME", "B/SAME", "B/SUB/DEEP"}) SetTime(d, 900000000, 0);
  const std::set<std::string> expected = {"SIZE.TXT", "SUB/TOUCHED.TXT", "SUB/DEEP/ONLYA.TXT", "SUB/DEEP/ONLYB.TXT",
                                          "NEWDIR", "NEWDIR/IN", "NEWDIR/IN/F.TXT", "KIND", "KIND/G.TXT",
                                          "case.txt", "CASE.TXT"};
  EXPECT_EQ(Rows({"A", "B"}, false), expected);
  EXPECT_EQ(Rsync("A", "B"), expected);
  EXPECT_EQ(Rsync("B", "A"), expected);
  EXPECT_EQ(Rows({"B", "A"}, false), expected);
}

TEST_F(DifferenceWalkTest, ARowShowsItsVersionsLocatedInTheShownPaths) {
  File("A/SUB/F.TXT", "one\n", 0);
  File("B/SUB/F.TXT", "one\n", 0);
  File("C/SUB/F.TXT", "three\n", 3);
  Rows({"A", "B", "C"}, false);
  ASSERT_EQ(lastRows.size(), 1u);
  const DifferenceRow& row = lastRows[0];
  EXPECT_EQ(RelativeText(row.steps, 0), "SUB\\F.TXT");
  ASSERT_EQ(row.entry->versions->count, 2);
  // Newest first: C's, then the one A and B hold.
  auto* newest = static_cast<Version*>(ItemAt(row.entry->versions, 0));
  auto* older = static_cast<Version*>(ItemAt(row.entry->versions, 1));
  EXPECT_EQ(newest->size, 6);
  EXPECT_EQ(newest->locations->count, 1);
  EXPECT_EQ(older->locations->count, 2);
  EXPECT_EQ(ItemAt(newest->locations, 0), static_cast<Item*>(Path("D:\\C").get()));
  EXPECT_EQ(row.aliasPaths, (std::vector<std::string>{"SUB\\F.TXT", "SUB\\F.TXT", "SUB\\F.TXT"}));
}

TEST_F(DifferenceWalkTest, TheOrderToTheMinuteFoldsSecondsAndTheArchiveBit) {
  File("A/F.TXT", "same\n", 0);
  File("B/F.TXT", "same\n", 0);
  SetTime("B/F.TXT", 800000000 + 30, 0);  // half a minute later
  EXPECT_EQ(Rows({"A", "B"}, false), (std::set<std::string>{"F.TXT"}));
  EXPECT_EQ(Rows({"A", "B"}, false, 1), (std::set<std::string>{}));
}

TEST_F(DifferenceWalkTest, MovesFoundByContent) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // host path, content
    std::set<std::string> rows;
  } cases[] = {
      {"a file moved to another folder",
       {{"A/OLD/F.TXT", "moved bytes\n"}, {"B/NEW/G.TXT", "moved bytes\n"}, {"A/NEW/K", "k"}, {"B/OLD/K", "k"},
        {"B/NEW/K", "k"}, {"A/OLD/K", "k"}},
       {"OLD/F.TXT -> NEW/G.TXT"}},
      {"a rename that changes only the case",
       {{"A/readme.txt", "read me\n"}, {"B/README.TXT", "read me\n"}},
       {"readme.txt -> README.TXT"}},
      {"a renamed directory, files and directories below it",
       {{"A/DOCS/A.TXT", "a\n"}, {"A/DOCS/IN/B.TXT", "bb\n"}, {"B/PAPERS/A.TXT", "a\n"}, {"B/PAPERS/IN/B.TXT", "bb\n"}},
       {"DOCS -> PAPERS"}},
      {"a renamed directory with a file changed in it stays file by file",
       {{"A/DOCS/A.TXT", "a\n"}, {"A/DOCS/C.TXT", "cc\n"}, {"B/PAPERS/A.TXT", "a\n"}, {"B/PAPERS/C.TXT", "CC\n"}},
       {"DOCS", "PAPERS", "DOCS/A.TXT -> PAPERS/A.TXT", "DOCS/C.TXT", "PAPERS/C.TXT"}},
      {"a directory whose files went to other places is no directory move",
       {{"A/DOCS/A.TXT", "a\n"}, {"A/DOCS/B.TXT", "bb\n"}, {"B/PAPERS/A.TXT", "a\n"}, {"B/ELSE/B.TXT", "bb\n"}},
       {"DOCS", "PAPERS", "ELSE", "DOCS/A.TXT -> PAPERS/A.TXT", "DOCS/B.TXT -> ELSE/B.TXT"}},
      {"equal size, other bytes: a deletion and an addition",
       {{"A/X.TXT", "abcd\n"}, {"B/Y.TXT", "wxyz\n"}},
       {"X.TXT", "Y.TXT"}},
      {"a copy kept under the old name too: no move",
       {{"A/OLD.TXT", "same\n"}, {"B/OLD.TXT", "same\n"}, {"B/NEW.TXT", "same\n"}},
       {"NEW.TXT"}},
  };
  for (const Case& c : cases) {
    RemoveHostTree(Host("A"));
    RemoveHostTree(Host("B"));
    // The digest memo knows a file by inode, size and stamp: the files of one case reuse the
    // inodes of the last one's under the same fixed stamps.
    ForgetAllContents();
    MakeDir("A");
    MakeDir("B");
    for (const auto& [path, content] : c.files) File(path, content, 0);
    EXPECT_EQ(Rows({"A", "B"}, true), c.rows) << c.what;
  }
}

TEST_F(DifferenceWalkTest, AMoveAmongThreeTreesPairsOneTreeWithTheOtherTwo) {
  File("A/NOTES/TODO.TXT", "to do\n", 0);
  for (const char* side : {"B", "C"}) {
    File(std::string(side) + "/TODO.TXT", "to do\n", 0);
    Dirs(std::string(side) + "/NOTES");
  }
  EXPECT_EQ(Rows({"A", "B", "C"}, true), (std::set<std::string>{"NOTES/TODO.TXT -> TODO.TXT"}));
  // B holds both names: the two sides share a tree, so no move.
  File("B/NOTES/TODO.TXT", "to do\n", 0);
  EXPECT_EQ(Rows({"A", "B", "C"}, true), (std::set<std::string>{"NOTES/TODO.TXT", "TODO.TXT"}));
}

TEST_F(DifferenceWalkTest, OnlyCandidatesOfEqualSizeAreDigested) {
  File("A/GONE.TXT", "five\n", 0);       // no partner of its size
  File("B/ADDED.TXT", "seven!\n", 0);
  File("A/OLD.TXT", "moved\n", 0);      // a partner of equal size
  File("B/NEW.TXT", "moved\n", 0);
  File("A/BOTH.TXT", "both\n", 0);      // in both trees, another stamp
  File("B/BOTH.TXT", "both\n", 4);
  EXPECT_EQ(Rows({"A", "B"}, true), (std::set<std::string>{"GONE.TXT", "ADDED.TXT", "OLD.TXT -> NEW.TXT", "BOTH.TXT"}));
  // A copy's bytes are read as DATA (an archive's own bytes, never its listing).
  auto known = [&](const std::string& dosPath) {
    return KnownDigestOfCopy(Path(dosPath + "[DATA]").get()).has_value();
  };
  EXPECT_TRUE(known("D:\\A\\OLD.TXT"));
  EXPECT_TRUE(known("D:\\B\\NEW.TXT"));
  for (const char* p : {"D:\\A\\GONE.TXT", "D:\\B\\ADDED.TXT", "D:\\A\\BOTH.TXT", "D:\\B\\BOTH.TXT"})
    EXPECT_FALSE(known(p)) << p;
  // Without move detection nothing is read.
  ForgetAllContents();
  Rows({"A", "B"}, false);
  EXPECT_FALSE(AnyContentKnown());
}

TEST_F(DifferenceWalkTest, AnUnreadableDirectoryIsOneRowAndNothingBelowItIsCompared) {
  File("A/LOCKED/F.TXT", "f\n", 0);
  File("A/LOCKED/ONLYA.TXT", "a\n", 0);
  File("B/LOCKED/F.TXT", "f\n", 0);
  File("A/OTHER.TXT", "o\n", 0);
  SetTime("A/LOCKED", 800000000, 0);
  SetTime("B/LOCKED", 800000000, 0);
  ASSERT_EQ(chmod(Host("B/LOCKED").c_str(), 0), 0);
  const std::string out = RunUnprivileged([&] {
    Ref<PathName> a(ParsePath("D:\\A")), b(ParsePath("D:\\B"));
    DifferenceWalk walk({a.get(), b.get()}, "*.*", 0, 1);
    if (!walk.Run()) std::printf("abandoned\n");
    for (const DifferenceRow& row : walk.rows) {
      std::printf("%s", RelativeText(row.steps, 1).c_str());
      for (std::size_t i : row.unreadableIn) std::printf(" unreadable in %zu", i);
      std::printf("\n");
    }
  });
  chmod(Host("B/LOCKED").c_str(), 0755);
  EXPECT_EQ(out, "LOCKED unreadable in 1\nOTHER.TXT\n");
}

TEST_F(DifferenceWalkTest, TreesInsideArchivesAreWalkedByTheirListings) {
  using fixtures::ZipMember;
  const fixtures::ZooStamp stamp{1994, 5, 1, 12, 30, 44};
  const fixtures::ZooStamp later{1995, 5, 1, 12, 30, 44};
  ASSERT_TRUE(fixtures::WriteZipArchive(Host("A.ZIP"), {ZipMember("KEEP/X/SAME.TXT", "same", fixtures::ZipMethod::Stored, stamp),
                                                         ZipMember("DEEP/X/Y/F.TXT", "one", fixtures::ZipMethod::Stored, stamp),
                                                         ZipMember("ONLYA.TXT", "a", fixtures::ZipMethod::Stored, stamp)}));
  ASSERT_TRUE(fixtures::WriteZipArchive(Host("B.ZIP"), {ZipMember("KEEP/X/SAME.TXT", "same", fixtures::ZipMethod::Stored, stamp),
                                                         ZipMember("DEEP/X/Y/F.TXT", "one", fixtures::ZipMethod::Stored, later)}));
  EXPECT_EQ(Rows({"A.ZIP", "B.ZIP"}, true), (std::set<std::string>{"DEEP/X/Y/F.TXT", "ONLYA.TXT"}));
  // A disk tree beside an archive: matched by 8.3 name, compared to the minute.
  File("C/KEEP/X/SAME.TXT", "same", 0);
  File("C/ONLYA.TXT", "a", 0);
  std::vector<Ref<PathName>> held{Path("D:\\A.ZIP"), Path("D:\\C")};
  DifferenceWalk walk({held[0].get(), held[1].get()}, "*.*", 1, 0);
  ASSERT_TRUE(walk.Run());
  std::set<std::string> rows;
  for (const DifferenceRow& row : walk.rows) rows.insert(RelativeText(row.steps, 0));
  EXPECT_EQ(rows, (std::set<std::string>{"DEEP", "DEEP\\X", "DEEP\\X\\Y", "DEEP\\X\\Y\\F.TXT", "KEEP\\X\\SAME.TXT",
                                         "ONLYA.TXT"}));
}

}  // namespace

namespace {

// Content identity's findings count where it read the copies: one version with other bytes is
// a difference (as rsync -c would find), and a row of copies says what their bytes are like.
TEST_F(DifferenceWalkTest, WhatContentIdentityReadDecidesOverOneVersion) {
  File("A/SUB/SAMESTMP.TXT", "abcd\n", 0);
  File("B/SUB/SAMESTMP.TXT", "wxyz\n", 0);
  File("A/SUB/TOUCHED.TXT", "same\n", 0);
  File("B/SUB/TOUCHED.TXT", "same\n", 7);
  EXPECT_EQ(Rows({"A", "B"}, false), (std::set<std::string>{"SUB/TOUCHED.TXT"}));
  for (const char* copy : {"D:\\A\\SUB\\SAMESTMP.TXT[DATA]", "D:\\B\\SUB\\SAMESTMP.TXT[DATA]",
                           "D:\\A\\SUB\\TOUCHED.TXT[DATA]", "D:\\B\\SUB\\TOUCHED.TXT[DATA]"}) {
    digest::Digest d;
    bool stopped = false;
    ASSERT_TRUE(DigestOfCopy(Path(copy).get(), d, stopped)) << copy;
  }
  EXPECT_EQ(Rows({"A", "B"}, false), (std::set<std::string>{"SUB/SAMESTMP.TXT", "SUB/TOUCHED.TXT"}));
  for (const DifferenceRow& row : lastRows) {
    const bool split = RelativeText(row.steps, 1) == "SUB/SAMESTMP.TXT";
    EXPECT_EQ(row.content, split ? CopiesContent::kDiffers : CopiesContent::kSame) << RelativeText(row.steps, 1);
  }
}

}  // namespace

namespace {

// Trees thousands of levels deep are walked to their bottoms.
TEST_F(DifferenceWalkTest, WalksTreesThousandsOfLevelsDeep) {
  MakeDir("A");
  MakeDir("B");
  MakeDeepTree(Host("A"), 3000, false);
  // Every level is a row (only A holds it), its directory's row before what it holds.
  EXPECT_EQ(Rows({"A", "B"}, false).size(), 3001u);
  ASSERT_EQ(lastRows.size(), 3001u);
  EXPECT_EQ(lastRows.front().steps.size(), 1u);
  EXPECT_EQ(lastRows.back().steps.size(), 3001u);
}

}  // namespace
