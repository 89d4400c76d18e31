// Content identity (Alt-B) on a real terminal: copies compared byte for byte, a touched-only
// file marked the same content, a same-size same-stamp pair with other bytes split apart,
// archive members through their extracted copies, Esc stopping the reading of a big file
// with nothing marked, and a batch that goes on past what it cannot read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

// Builds pairs of files under A and B, starts the viewer on both paths, and checks how Alt-B
// changes the rows of the file list. The constants are the rows as they stand before a comparison,
// and the tests append the expected mark to them or replace a row that is split. The fixture
// writes its files before the viewer starts and waits for the full unmarked list, so a mark seen
// later comes from the key. The two tests outside the fixture build their own trees, for archives
// and for files too big to finish reading.
const std::string kFileHeading = "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR";
// The two places after the name stand for the two paths: 12 means that A and B hold the same
// version, 1- that this row is A's copy alone, -2 that it is B's.
const std::string kEqual = "EQUAL.TXT --- 12 -------- 5 1996-01-01 00:00:00 A---";
// This row is the copy under B: "yy\n" has 3 bytes. The row below it, with 2 bytes, is the copy
// under A. Their stamps are equal, and the larger one is listed first.
const std::string kOtherA = "OTHER.TXT --- -2 -------- 3 1996-01-01 00:00:00 A---";
const std::string kOtherB = "              1-          2 1996-01-01 00:00:00 A---";
const std::string kSplit = "SPLIT.TXT --- 12 -------- 5 1997-01-01 00:00:00 A---";
// A's copy is the newer one and comes first. The second version has no name in its row, only
// blanks up to the path places.
const std::string kTouchedA = "TOUCHED.TXT - 1- ------- 11 1999-01-01 00:00:00 A---";
const std::string kTouchedB = "              -2         11 1998-01-01 00:00:00 A---";

class ContentIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Ok()) << tree.Error();
    for (const std::string side : {"d/A", "d/B"}) tree.TextFile(side + "/EQUAL.TXT", "same\n", "1996-01-01 00:00:00");
    tree.TextFile("d/A/OTHER.TXT", "x\n", "1996-01-01 00:00:00");
    tree.TextFile("d/B/OTHER.TXT", "yy\n", "1996-01-01 00:00:00");
    // Equal size and stamp, other bytes: one version until the bytes are compared.
    tree.TextFile("d/A/SPLIT.TXT", "aaaa\n", "1997-01-01 00:00:00");
    tree.TextFile("d/B/SPLIT.TXT", "bbbb\n", "1997-01-01 00:00:00");
    // Only touched: two versions of the same bytes.
    tree.TextFile("d/A/TOUCHED.TXT", "same bytes\n", "1999-01-01 00:00:00");
    tree.TextFile("d/B/TOUCHED.TXT", "same bytes\n", "1998-01-01 00:00:00");
    tev = StartTev(tree, {"A", "B"}, "d");
    ASSERT_TRUE(tev->Started()) << tev->Error();
    ASSERT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", kEqual, kOtherA, kOtherB, kSplit, kTouchedA,
                                   kTouchedB}))
        << Dump(*tev);
  }
  void TearDown() override { ExpectCleanEnd(tev.get()); }

  tevtest::TreeFixture tree{"content"};
  std::unique_ptr<tevtest::TmuxSession> tev;
};

TEST_F(ContentIdentity, OnOneFileOnlyThatFileIsCompared) {
  // The cursor steps from file to file, not from row to row: four moves from the parent entry pass
  // EQUAL, OTHER and SPLIT and end on TOUCHED, though OTHER takes two rows.
  tev->Keys({"Down", "Down", "Down", "Down"});
  ASSERT_TRUE(WaitForCursor(*tev, kTouchedA)) << Dump(*tev);
  tev->Keys({"M-b"});
  // SPLIT still shows 12 here: its bytes were not read, so equal size and stamp still count as one
  // version.
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", kEqual, kOtherA, kOtherB, kSplit,
                                 kTouchedA + " same content: 12", kTouchedB + " same content: 12"}))
      << Dump(*tev);
  EXPECT_TRUE(WaitForCursor(*tev, kTouchedA + " same content: 12")) << Dump(*tev);
}

TEST_F(ContentIdentity, OnParentEveryFileIsComparedAndASameStampPairIsSplit) {
  // The cursor has not moved since the start and is still on the parent entry, which makes the key
  // apply to the whole list.
  tev->Keys({"M-b"});
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", kEqual + " same content: 12",
                                 kOtherA + " other content", kOtherB + " other content",
                                 "SPLIT.TXT --- 1- -------- 5 1997-01-01 00:00:00 A--- split: bytes differ",
                                 "              -2          5 1997-01-01 00:00:00 A--- split: bytes differ",
                                 kTouchedA + " same content: 12", kTouchedB + " same content: 12"}))
      << Dump(*tev);
  // A copy that changes loses its marks: they never speak of bytes that are gone.
  tree.TextFile("d/B/TOUCHED.TXT", "new bytes!\n", "2000-01-01 00:00:00");
  // The first press leaves only the differences and the second brings the full list back, so every
  // row is built anew.
  tev->Keys({"M-o", "M-o"});  // the lists are set up again
  // The new text also has 11 bytes, and the row still carries the listed 1998 stamp, so neither
  // column tells of the change. Only the missing marks do.
  EXPECT_TRUE(WaitForBlock(*tev, {"TOUCHED.TXT - 1- ------- 11 1999-01-01 00:00:00 A---",
                                  "              -2         11 1998-01-01 00:00:00 A---"}))
      << Dump(*tev);
  // EQUAL was not touched, so its mark has to survive the same rebuild.
  EXPECT_TRUE(WaitForBlock(*tev, {kEqual + " same content: 12"})) << Dump(*tev);
}

TEST(ContentIdentityInArchives, MembersAreComparedThroughTheirExtractedCopies) {
  tevtest::TreeFixture tree("contentzip");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  // Both members hold the same 12 bytes but are stamped a year apart, which gives two rows to
  // mark.
  tree.Zip("d/A/ARC.ZIP", {{"M.TXT", "member bytes", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  tree.Zip("d/B/ARC.ZIP", {{"M.TXT", "member bytes", "1993-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  auto tev = StartTev(tree, {"A\\ARC.ZIP", "B\\ARC.ZIP"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("M.TXT")) << Dump(*tev);
  tev->Keys({"M-b"});
  EXPECT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    int n = 0;
    // Each comparison adds 1 for a row that holds the mark, so the wait ends when exactly both
    // versions have it.
    for (const std::string& row : rows) n += row.find("same content: 12") != std::string::npos;
    return n == 2;
  })) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

TEST(ContentIdentityStopped, EscStopsTheReadingOfABigFileAndNothingIsMarked) {
  tevtest::TreeFixture tree("contentesc");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  // Two sparse files of 64 GiB, equal in size and stamp: long to read, nothing on the disk.
  for (const std::string side : {"d/A", "d/B"}) {
    tree.Dir(side);
    const std::string path = tree.Host(side + "/BIG.BIN");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The cast comes before the shift because 64 << 30 does not fit a 32-bit int. The result is
    // 68719476736, the size expected in the row below.
    ASSERT_EQ(ftruncate(fd, off_t(64) << 30), 0);
    close(fd);
    // Setting the length changes the modification time, so the stamp is set last. With equal
    // stamps the pair shows as a single row marked 12.
    tree.Stamp(side + "/BIG.BIN", "1999-01-01 00:00:00");
  }
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  const std::string big = "BIG.BIN ----- 12  68719476736 1999-01-01 00:00:00 A---";
  ASSERT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", big})) << Dump(*tev);
  tev->Keys({"Down"});
  ASSERT_TRUE(WaitForCursor(*tev, big)) << Dump(*tev);
  tev->Keys({"M-b"});
  // Esc may be sent only once the reading has begun. Sent earlier, it could reach the file list
  // instead of the comparison.
  ASSERT_TRUE(tev->WaitFor("Comparing the bytes of", 10000)) << Dump(*tev);
  tev->Keys({"Escape"});
  ASSERT_TRUE(WaitGone(*tev, "Comparing the bytes of")) << Dump(*tev);
  EXPECT_TRUE(WaitForList(*tev, {kFileHeading, "{ Parent }", big})) << Dump(*tev);
  // The word "content" is part of both "same content" and "other content", so one search rules out
  // either mark.
  EXPECT_EQ(FindContaining(tev->Screen(), "content"), -1) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

// Links that lead nowhere and FIFOs have no bytes and are left out; a copy gone since the
// listing was shown is told once, at the end, in one message; every other row is read and
// marked, before and after it.
TEST(ContentIdentityFailures, ABatchGoesOnPastWhatItCannotReadAndTellsItOnceAtTheEnd) {
  tevtest::TreeFixture tree("contentfail");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  for (const std::string side : {"d/A", "d/B"}) {
    tree.TextFile(side + "/AAA.TXT", "first\n", "1996-01-01 00:00:00");
    tree.TextFile(side + "/GONE.TXT", "gone\n", "1996-01-01 00:00:00");
    tree.TextFile(side + "/ZZZ.TXT", "last\n", "1996-01-01 00:00:00");
    tree.Fifo(side + "/PIPE", "1996-01-01 00:00:00");
    ASSERT_EQ(symlink("nowhere", tree.Host(side + "/LINK.LNK").c_str()), 0);
  }
  auto tev = StartTev(tree, {"A", "B"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("ZZZ.TXT")) << Dump(*tev);
  ASSERT_EQ(unlink(tree.Host("d/B/GONE.TXT").c_str()), 0);
  tev->Keys({"M-b"});
  // One message, its lines in this order.
  ASSERT_TRUE(tev->WaitUntil([](const std::vector<std::string>& rows) {
    int at = -1;
    for (const char* line : {"A copy could not be read; its file is not marked:", "D:\\B\\GONE.TXT",
                             "No such file or directory", "Press the <Enter> key"}) {
      const int row = FindContaining(rows, line);
      if (row <= at) return false;
      at = row;
    }
    return true;
  })) << Dump(*tev);
  EXPECT_EQ(FindContaining(tev->Screen(), "Failure in"), -1) << Dump(*tev);
  tev->Keys({"Enter"});
  ASSERT_TRUE(WaitGone(*tev, "could not be read")) << Dump(*tev);
  auto marked = [&](const std::string& name) {
    return tev->WaitUntil([&](const std::vector<std::string>& rows) {
      int row = FindContaining(rows, name);
      return row >= 0 && rows[std::size_t(row)].find("same content: 12") != std::string::npos;
    });
  };
  EXPECT_TRUE(marked("AAA.TXT")) << Dump(*tev);
  EXPECT_TRUE(marked("ZZZ.TXT")) << Dump(*tev);
  const std::vector<std::string> rows = tev->Screen();
  for (const char* unmarked : {"GONE.TXT", "LINK.LNK", "PIPE"}) {
    const int row = FindContaining(rows, unmarked);
    ASSERT_GE(row, 0) << unmarked << Dump(*tev);
    EXPECT_EQ(rows[std::size_t(row)].find("content"), std::string::npos) << unmarked << Dump(*tev);
  }
  ExpectCleanEnd(tev.get());
}

// A row whose copies are a FIFO in one tree and files in the others: the files are compared
// and marked, the FIFO (no bytes to read) takes no part.
TEST(ContentIdentityFailures, AFifoBesideFilesTakesNoPartAndTheFilesAreMarked) {
  tevtest::TreeFixture tree("contentfifo");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.Fifo("d/A/MIXED.TXT", "1996-01-01 00:00:00");
  for (const std::string side : {"d/B", "d/C"}) tree.TextFile(side + "/MIXED.TXT", "bytes\n", "1997-01-01 00:00:00");
  auto tev = StartTev(tree, {"A", "B", "C"}, "d");
  ASSERT_TRUE(tev->Started()) << tev->Error();
  ASSERT_TRUE(tev->WaitFor("MIXED.TXT")) << Dump(*tev);
  tev->Keys({"M-b"});
  EXPECT_TRUE(tev->WaitFor("same content: -23")) << Dump(*tev);
  ExpectCleanEnd(tev.get());
}

}  // namespace
}  // namespace viewertest
