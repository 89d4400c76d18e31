// What the directory search reports beyond the DOS words: each entry's host stamp and whether
// its words are clamped, and a symbolic link as itself (own stamp, size and target) beside the
// target's words that programs opening the entry rely on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos_fixture.h"
#include "platform/dos/dos_find.h"

namespace {

class FindLinkRangeTest : public DosDriveTest {
 protected:
  dos::FindRecord Find(const std::string& name) {
    dos::FindData found;
    EXPECT_EQ(dos::FindFirst("D:\\" + name, dos::kEveryEntry, found), 0) << name;
    return found;
  }
};

TEST_F(FindLinkRangeTest, HostStampsAndTheirRangeAndLinksAsThemselves) {
  MakeFile("OLD", "abc");
  SetMtime("OLD", 86400, 7);  // 1970-01-02 (the tests run with TZ=UTC or near it)
  MakeFile("FAR", "abc");
  SetMtime("FAR", 4354819200LL, 0);  // 2108
  MakeFile("NOW", "abcdef");
  SetMtime("NOW", 946728002, 100000000);  // 2000-01-01 12:00:02.1
  ASSERT_EQ(symlink("NOW", Host("LNK").c_str()), 0);
  SetMtime("LNK", 86400 * 2, 0);  // the link's own stamp, out of range
  const dos::FindRecord old = Find("OLD"), far = Find("FAR"), now = Find("NOW"), lnk = Find("LNK");
  EXPECT_EQ(old.stampRange, -1);
  EXPECT_EQ(old.hostTime, 86400LL * 1000000000 + 7);
  EXPECT_EQ(old.date, (1 << 5) | 1);  // the words stay clamped
  EXPECT_EQ(far.stampRange, 1);
  EXPECT_EQ(now.stampRange, 0);
  EXPECT_EQ(now.hostTime, 0);  // in range: the words say it
  EXPECT_FALSE(now.link);
  // The link: its target's words and size for whoever opens it, its own in `self`.
  EXPECT_TRUE(lnk.link);
  EXPECT_EQ(lnk.size, 6u);
  EXPECT_EQ(lnk.time, now.time);
  EXPECT_EQ(lnk.self.size, 3u);
  EXPECT_EQ(lnk.self.target, "NOW");
  EXPECT_EQ(lnk.self.stampRange, -1);
  EXPECT_EQ(lnk.self.hostTime, 2 * 86400LL * 1000000000);
  // Every record of a search carries its own: the link's record is not lent to the next one.
  dos::FindData all;
  int links = 0;
  for (int r = dos::FindFirst("D:\\*.*", dos::kEveryEntry, all); r == 0; r = dos::FindNext(all)) {
    if (all.link) {
      ++links;
      EXPECT_EQ(all.self.target, "NOW");
    } else {
      EXPECT_TRUE(all.self.target.empty()) << all.name;
    }
  }
  EXPECT_EQ(links, 1);
}

TEST(DosStampRange, ClampsExactlyTheTimesOutside) {
  std::uint16_t time = 0, date = 0;
  for (std::time_t when : {std::time_t(0), std::time_t(4354819200LL), std::time_t(946728002)}) {
    dos::DosStampFromTime(when, time, date);
    const int range = dos::DosStampRange(when);
    if (range < 0) EXPECT_EQ(date, (1 << 5) | 1);
    if (range > 0) EXPECT_EQ(date, (127 << 9) | (12 << 5) | 31);
    if (range == 0) EXPECT_EQ(dos::TimeFromDosStamp(time, date), when);
  }
  // A time so far ahead that the host cannot say its year is after the range, and clamps to
  // its end (it used to come out as 1980-01-01, older than everything).
  const std::time_t far = std::time_t(100000000000000000LL);
  EXPECT_EQ(dos::DosStampRange(far), 1);
  dos::DosStampFromTime(far, time, date);
  EXPECT_EQ(date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(dos::DosStampRange(-far), -1);
}

}  // namespace
