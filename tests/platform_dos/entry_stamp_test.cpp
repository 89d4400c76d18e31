// The stamp of a directory entry for decisions of age: its own kind, modification time to the
// nanosecond and size; a link is the link itself, never what it points to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos_fixture.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_tree.h"

namespace {

class EntryStampTest : public DosDriveTest {};

TEST_F(EntryStampTest, EachKindWithItsOwnStampAndSize) {
  MakeFile("file.txt", "0123456789");
  SetMtime("file.txt", 946728002, 100000000);
  MakeFile("target.txt", "the target, larger than the link itself");
  SetMtime("target.txt", 1104537600, 0);
  ASSERT_EQ(symlink("target.txt", Host("link.txt").c_str()), 0);
  SetMtime("link.txt", 946728003, 900000000);  // the link's own stamp
  MakeDir("sub");
  SetMtime("sub", 946728004, 5);

  struct Case {
    const char* host;
    bool regular, link, directory;
    time_t seconds;
    long nanoseconds;
    std::int64_t size;
  };
  const Case cases[] = {
      {"file.txt", true, false, false, 946728002, 100000000, 10},
      {"link.txt", false, true, false, 946728003, 900000000, std::int64_t(std::string("target.txt").size())},
      {"sub", false, false, true, 946728004, 5, -1},
  };
  int directory = dos::OpenDirectory("D:\\");
  ASSERT_GE(directory, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    dos::EntryStamp stamp;
    ASSERT_EQ(dos::LookEntryStamp(directory, c.host, stamp), 0);
    EXPECT_EQ(stamp.state.regular, c.regular);
    EXPECT_EQ(stamp.state.link, c.link);
    EXPECT_EQ(stamp.state.directory, c.directory);
    EXPECT_EQ(stamp.modified.tv_sec, c.seconds);
    EXPECT_EQ(stamp.modified.tv_nsec, c.nanoseconds);
    if (c.size >= 0) {
      EXPECT_EQ(stamp.size, c.size);
    }
    // LookEntry tells the same kind.
    dos::EntryState state;
    ASSERT_EQ(dos::LookEntry(directory, c.host, state), 0);
    EXPECT_EQ(state.regular, c.regular);
    EXPECT_EQ(state.link, c.link);
    EXPECT_EQ(state.id, stamp.state.id);
  }
  dos::EntryStamp none;
  EXPECT_EQ(dos::LookEntryStamp(directory, "missing.txt", none), -1);
  EXPECT_EQ(dos::LastError(), dos::kFileNotFound);
  dos::CloseDirectory(directory);
}

}  // namespace
