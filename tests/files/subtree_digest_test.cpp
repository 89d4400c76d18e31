// Subtree digests: what makes two trees the same below (what the file list would show level
// by level, not the directories' own stamps), the mask and the order to the minute, links not
// followed, and the memo: nothing known before a reading completes, renewed when a stamp
// changes, and read again after a write the stamps cannot show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "digests/subtree_digest.h"
#include "tree_ops_fixture.h"

namespace {

class SubtreeDigestTest : public TreeOpsTest {
 public:
  // For the table's changes.
  using FilesTest::Host;
  using FilesTest::MakeDir;
  using FilesTest::MakeFile;
  using TreeOpsTest::Link;
  using TreeOpsTest::SetTime;

 protected:
  void SetUp() override {
    TreeOpsTest::SetUp();
    ForgetAllSubtrees();
  }
  void TearDown() override {
    ForgetAllSubtrees();
    TreeOpsTest::TearDown();
  }

  // One tree: files at three levels, all with fixed stamps.
  void MakeTree(const std::string& top) {
    MakeDir(top);
    MakeDir(top + "/SUB");
    MakeDir(top + "/SUB/DEEP");
    MakeFile(top + "/TOP.TXT", "top\n");
    MakeFile(top + "/SUB/MID.DAT", "middle\n");
    MakeFile(top + "/SUB/DEEP/LOW.TXT", "low\n");
    for (const char* f : {"/TOP.TXT", "/SUB/MID.DAT", "/SUB/DEEP/LOW.TXT", "/SUB/DEEP", "/SUB", ""})
      SetTime(top + f, 800000000, 0);
  }

  digest::Digest Read(const std::string& dosPath, const char* mask = "*.*", int toMinute = 0) {
    SubtreeReading reading(mask, toMinute);
    digest::Digest d;
    EXPECT_TRUE(reading.Read(Path(dosPath).get(), d)) << dosPath;
    reading.Commit();
    return d;
  }
};

TEST_F(SubtreeDigestTest, TwoTreesAreTheSameBelowExactlyWhenTheirListingsAgreeAtEveryLevel) {
  struct Case {
    const char* what;
    std::function<void(SubtreeDigestTest&, const std::string&)> change;  // made to tree B (its path)
    bool same;
  } cases[] = {
      {"nothing changed", [](SubtreeDigestTest&, const std::string&) {}, true},
      {"a directory's own stamp", [](SubtreeDigestTest& t, const std::string& b) { t.SetTime(b + "/SUB/DEEP", 900000000, 0); }, true},
      {"a name's case on the host (the same 8.3 name)",
       [](SubtreeDigestTest& t, const std::string& b) {
         ASSERT_EQ(rename(t.Host(b + "/SUB/DEEP/LOW.TXT").c_str(), t.Host(b + "/SUB/DEEP/low.txt").c_str()), 0);
       },
       true},
      {"the bytes alone, size and stamp kept (a listing cannot tell)",
       [](SubtreeDigestTest& t, const std::string& b) {
         t.MakeFile(b + "/SUB/DEEP/LOW.TXT", "LOW\n");
         t.SetTime(b + "/SUB/DEEP/LOW.TXT", 800000000, 0);
         t.SetTime(b + "/SUB/DEEP", 800000000, 0);
       },
       true},
      {"a size three levels down",
       [](SubtreeDigestTest& t, const std::string& b) {
         t.MakeFile(b + "/SUB/DEEP/LOW.TXT", "lower\n");
         t.SetTime(b + "/SUB/DEEP/LOW.TXT", 800000000, 0);
       },
       false},
      {"a stamp three levels down", [](SubtreeDigestTest& t, const std::string& b) { t.SetTime(b + "/SUB/DEEP/LOW.TXT", 800000010, 0); },
       false},
      {"an empty directory more", [](SubtreeDigestTest& t, const std::string& b) { t.MakeDir(b + "/SUB/DEEP/NEW"); }, false},
      {"a file made a directory",
       [](SubtreeDigestTest& t, const std::string& b) {
         ASSERT_EQ(unlink(t.Host(b + "/TOP.TXT").c_str()), 0);
         t.MakeDir(b + "/TOP.TXT");
       },
       false},
      {"a directory replaced by a link to the same content",
       [](SubtreeDigestTest& t, const std::string& b) {
         ASSERT_EQ(rename(t.Host(b + "/SUB/DEEP").c_str(), t.Host(b + "/OUTSIDE").c_str()), 0);
         t.Link("../OUTSIDE", b + "/SUB/DEEP");
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string dir = "CASE" + std::to_string(n++);
    MakeDir(dir);
    MakeTree(dir + "/A");
    MakeTree(dir + "/B");
    c.change(*this, dir + "/B");
    ForgetAllSubtrees();
    EXPECT_EQ(Read("D:\\" + dir + "\\A") == Read("D:\\" + dir + "\\B"), c.same) << c.what;
  }
}

TEST_F(SubtreeDigestTest, TheMaskAndTheOrderToTheMinuteDecideWhatCounts) {
  MakeTree("A");
  MakeTree("B");
  MakeFile("B/SUB/MID.DAT", "a longer middle\n");
  SetTime("B/SUB/MID.DAT", 800000000, 0);
  SetTime("B/SUB", 800000000, 0);
  EXPECT_FALSE(Read("D:\\A") == Read("D:\\B"));
  // A mask that leaves the .DAT file out leaves the difference out.
  EXPECT_TRUE(Read("D:\\A", "*.TXT") == Read("D:\\B", "*.TXT"));

  MakeTree("C");
  MakeTree("E");
  SetTime("E/SUB/DEEP/LOW.TXT", 800000000 + 20, 0);  // the same minute, other seconds
  EXPECT_FALSE(Read("D:\\C") == Read("D:\\E"));
  EXPECT_TRUE(Read("D:\\C", "*.*", 1) == Read("D:\\E", "*.*", 1));
}

TEST_F(SubtreeDigestTest, TheMemoKnowsOnlyCompletedReadingsAndRenewsWhatChanged) {
  MakeTree("A");
  {
    // A reading that is not committed leaves nothing known.
    SubtreeReading reading("*.*", 0);
    digest::Digest d;
    ASSERT_TRUE(reading.Read(Path("D:\\A").get(), d));
  }
  EXPECT_FALSE(KnownSubtreeDigest(Path("D:\\A").get(), "*.*", 0).has_value());
  const digest::Digest first = Read("D:\\A");
  ASSERT_EQ(KnownSubtreeDigest(Path("D:\\A").get(), "*.*", 0), first);
  // Another mask is another reading.
  EXPECT_FALSE(KnownSubtreeDigest(Path("D:\\A").get(), "*.TXT", 0).has_value());

  // A change that moves a directory's stamp is seen without a fresh reading.
  MakeFile("A/SUB/DEEP/NEW.TXT", "new\n");
  std::optional<digest::Digest> renewed = KnownSubtreeDigest(Path("D:\\A").get(), "*.*", 0);
  ASSERT_TRUE(renewed.has_value());
  EXPECT_FALSE(*renewed == first);
  EXPECT_EQ(renewed, Read("D:\\A"));

  // A change the stamps do not show (the directory's stamp put back, as two changes within
  // one tick of the clock leave it): the memo keeps the old digest until told of the write.
  const struct timespec before = TimeOf("A/SUB/DEEP");
  MakeFile("A/SUB/DEEP/NEWER.TXT", "newer\n");
  SetTime("A/SUB/DEEP", before.tv_sec, before.tv_nsec);
  EXPECT_EQ(KnownSubtreeDigest(Path("D:\\A").get(), "*.*", 0), renewed);
  ForgetSubtreesUnder("D:\\A\\SUB");
  std::optional<digest::Digest> afterWrite = KnownSubtreeDigest(Path("D:\\A").get(), "*.*", 0);
  ASSERT_TRUE(afterWrite.has_value());
  EXPECT_FALSE(*afterWrite == *renewed);
  EXPECT_EQ(afterWrite, Read("D:\\A"));
}

}  // namespace
