// Fixture trees of the viewer's screen tests.
#include "viewer_trees.h"

#include <cstdio>

namespace viewertest {

// Each line is 17 bytes plus the length of `which`, newline included, for numbers up to 999. A
// `which` of more than 14 characters would not fit in the 32-byte buffer, and snprintf would cut
// the newline off.
std::string ReadmeLines(const std::string& which, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "README %s line %03d\n", which.c_str(), i);
    text += line;
  }
  return text;
}

void BuildTwoTrees(tevtest::TreeFixture& tree) {
  // 61 lines of 20 bytes and a 14-byte last line: 1234 bytes.
  tree.TextFile("d/A/README.TXT", ReadmeLines("one", 61) + "end of README\n", "1994-05-01 12:30:44");
  // Differs from A's copy in text, size and date: 60 lines of 20 bytes make 1200, and the date is
  // four months earlier.
  tree.TextFile("d/B/README.TXT", ReadmeLines("two", 60), "1994-01-01 10:00:00");
  for (const char* side : {"d/A", "d/B"}) {
    const std::string dir = side;
    tree.File(dir + "/SAME.DAT", 96, "1993-02-03 04:05:06");
    tree.Dir(dir + "/SUB", "1995-02-03 04:05:06");
    tree.File(dir + "/SUB/INNER.TXT", 10, "1996-01-01 00:00:00");
  }
  tree.File("d/B/SUB/EXTRA.DAT", 7, "1996-02-02 02:02:02");
  tree.Dir("d/A/ONLY", "1995-03-04 05:06:08");
  tree.TextFile("d/A/ONLY/NOTE.TXT", "twelve bytes", "1996-03-03 03:03:04");
  // The top directories are stamped last, because creating an entry in a directory updates its
  // modification time.
  tree.Stamp("d/A", "1997-01-01 00:00:00");
  tree.Stamp("d/B", "1997-01-01 00:00:00");
}

void BuildArchiveTrees(tevtest::TreeFixture& tree) {
  const tevtest::ZipMember m1{"M1.TXT", "0123456789", "1994-05-01 12:30:44"};
  const tevtest::ZipMember m2{"M2.TXT", "01234567890123456789", "1994-06-02 08:15:00"};
  tree.Zip("d/A/ARCH.ZIP", {m1}, "1994-07-01 00:00:00");
  // M1 is the same member in both archives, so B's differs by the added 20-byte M2 and by its own
  // date.
  tree.Zip("d/B/ARCH.ZIP", {m1, m2}, "1994-07-02 00:00:00");
  tree.Zip("d/A/DATA.BIN", {{"INSIDE.TXT", "inner", "1994-08-08 08:08:08"}}, "1994-08-09 00:00:00");
  tree.TextFile("d/A/SOLO.TXT", "solo line 1\nsolo line 2\n", "1994-01-01 00:00:00");
  tree.Fifo("d/A/PIPE.TXT", "1994-01-01 00:00:00");
}

}  // namespace viewertest
