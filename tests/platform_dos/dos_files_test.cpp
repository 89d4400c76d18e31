// File handles and entries: open/create refusals, handle exhaustion, stamps, delete, rename.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos_fixture.h"
#include "platform/names83/names83.h"
#include "tests/support/child_process.h"

namespace {

using DosFiles = DosDriveTest;

// One handle carries one position through the whole test. The write leaves it at 11, the seek sets
// it to 6, and the read asks for 16 bytes but gets the 5 that remain, which puts it back at 11. A
// read at the end returns 0, not -1. The buffer starts zeroed, so the 5 bytes read form a
// terminated string.
TEST_F(DosFiles, CreateWriteSeekRead) {
  int h = dos::Create("D:\\NEW.TXT");
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos::Write(h, "hello world", 11), 11);
  EXPECT_EQ(dos::Seek(h, 6, dos::kSeekSet), 6);
  char buf[16] = {};
  EXPECT_EQ(dos::Read(h, buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf), "world");
  EXPECT_EQ(dos::Tell(h), 11);
  EXPECT_EQ(dos::Read(h, buf, sizeof buf), 0);
  EXPECT_EQ(dos::Close(h), 0);
  EXPECT_EQ(ReadHost(Host("NEW.TXT")), "hello world");
  // Truncating an existing file keeps its host name.
  MakeFile("lower.txt", "old content");
  h = dos::Create("D:\\LOWER.TXT");
  ASSERT_GE(h, 0);
  dos::Close(h);
  EXPECT_EQ(ReadHost(Host("lower.txt")), "");
}

TEST_F(DosFiles, ReadAtReadsFromItsOffsetAndLeavesThePositionAlone) {
  MakeFile("AT.TXT", "hello world");
  int h = dos::Open("D:\\AT.TXT");
  ASSERT_GE(h, 0);
  char buf[16] = {};
  EXPECT_EQ(dos::Seek(h, 2, dos::kSeekSet), 2);
  // The arguments are the count, then the offset: 5 bytes from offset 6 of "hello world" give
  // "world". The position stays at the 2 set by the seek.
  EXPECT_EQ(dos::ReadAt(h, buf, 5, 6), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(dos::Tell(h), 2);
  EXPECT_EQ(dos::ReadAt(h, buf, sizeof buf, 11), 0);  // at the end
  EXPECT_EQ(dos::ReadAt(h, buf, sizeof buf, -1), -1);
  // A test's read fault holds for positioned reads too.
  dos::SetReadFault(3, EIO);
  // With the fault at offset 3, a read across it returns the 3 bytes before it; only a read that
  // starts on it fails, with error 23.
  EXPECT_EQ(dos::ReadAt(h, buf, 5, 0), 3);
  EXPECT_EQ(dos::ReadAt(h, buf, 5, 3), -1);
  EXPECT_EQ(dos::LastError(), 23);
  // The fault is set without naming a handle, so it is switched off here before it can reach later
  // reads.
  dos::SetReadFault(-1, 0);
  EXPECT_EQ(dos::Close(h), 0);
}

TEST_F(DosFiles, OpenRefusesAnythingButARegularFile) {
  MakeDir("dir");
  // Opening a FIFO that has no peer normally blocks, so a wrong open would show up here as a hang
  // rather than a failed check.
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere", Host("dangling").c_str()), 0);
  struct Case { const char* path; int error; };
  // Error 5 stands for an entry that exists but is no regular file, 2 for a missing last name, and
  // 3 for a missing directory on the way. A dangling link counts as missing, so it gives 2.
  const Case cases[] = {
      {"D:\\PIPE", 5}, {"D:\\DIR", 5}, {"D:\\NOSUCH", 2}, {"D:\\NODIR\\X", 3}, {"D:\\DANGLING", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::Open(c.path), -1) << c.path;
    EXPECT_EQ(dos::LastError(), c.error) << c.path;
  }
  // Creating over a FIFO must not hang either.
  EXPECT_EQ(dos::Create("D:\\PIPE"), -1);
  EXPECT_EQ(dos::LastError(), 5);
  EXPECT_EQ(dos::Create("D:\\BAD NAME"), -1);
  EXPECT_EQ(dos::LastError(), 3);
}

TEST_F(DosFiles, NoFreeHandleIsError4) {
  MakeFile("f.txt");
  // The descriptor limit is lowered in a child so that the test process keeps its own. The handles
  // are left open on purpose: 64 opens cannot fit under a limit of 16. The exit code carries the
  // DOS error; 90 means the limit could not be set, 99 that no open failed.
  ChildResult r = RunInChild([] {
    struct rlimit lim = {16, 16};
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(90);
    for (int i = 0; i < 64; ++i)
      if (dos::Open("D:\\F.TXT") < 0) _exit(dos::LastError());
    _exit(99);
  });
  EXPECT_EQ(r.exitCode, 4);
  r = RunInChild([] {
    struct rlimit lim = {16, 16};
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(90);
    for (int i = 0; i < 64; ++i)
      if (dos::Dup(1) < 0) _exit(dos::LastError());
    _exit(99);
  });
  EXPECT_EQ(r.exitCode, 4);
}

TEST_F(DosFiles, CopyKeepsTheExactModificationTime) {
  MakeFile("src.txt", "data");
  SetMtime("src.txt", 1234567890, 123456789);
  int from = dos::Open("D:\\SRC.TXT");
  int to = dos::Create("E:\\DST.TXT");
  ASSERT_GE(from, 0);
  ASSERT_GE(to, 0);
  // The write comes before the stamp is copied, because writing afterwards would give the file a
  // new modification time.
  dos::Write(to, "data", 4);
  ASSERT_EQ(dos::CopyFileTime(from, to), 0);
  std::uint16_t t1, d1, t2, d2;
  dos::GetFileTime(from, t1, d1);
  dos::GetFileTime(to, t2, d2);
  dos::Close(from);
  dos::Close(to);
  // The DOS words count seconds in steps of two, so their being equal would not reveal lost
  // nanoseconds. The host's own stamp does, read after both handles are closed.
  struct stat st;
  ASSERT_EQ(stat((root2_ + "/DST.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(d1, d2);
}

TEST_F(DosFiles, SetFileTimeFromDosWords) {
  int h = dos::Create("D:\\T.TXT");
  ASSERT_GE(h, 0);
  // The words encode 10:20:30 on 12 March 1994: seconds are stored halved (15 for 30) and years
  // count from 1980 (14 for 1994). An odd second could not survive the round trip.
  std::uint16_t time = (10 << 11) | (20 << 5) | 15, date = (14 << 9) | (3 << 5) | 12;
  ASSERT_EQ(dos::SetFileTime(h, time, date), 0);
  std::uint16_t t, d;
  ASSERT_EQ(dos::GetFileTime(h, t, d), 0);
  dos::Close(h);
  EXPECT_EQ(t, time);
  EXPECT_EQ(d, date);
}

TEST_F(DosFiles, DeleteRefusesReadOnlyAndNeverFollowsLinks) {
  MakeFile("ro.txt");
  ASSERT_EQ(chmod(Host("ro.txt").c_str(), 0444), 0);
  // The directory is opened to everyone so that the child's user may unlink entries in it. The
  // refusal then has to come from the file's read-only attribute.
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  std::string root = root_;
  ChildResult r = RunInChild([&] {
    // Root may write a file whatever its mode, so the child gives up root. The group goes first,
    // since it can no longer be changed once the user has.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    dos::InitFromTable("D=" + root);
    dos::FindData f;
    if (dos::FindFirst("D:\\RO.TXT", 0, f) != 0 || f.attributes != (32 | 1)) _exit(91);
    _exit(dos::Delete("D:\\RO.TXT") == -1 ? dos::LastError() : 99);
  });
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(access(Host("ro.txt").c_str(), F_OK), 0);

  MakeDir("target");
  MakeFile("target/keep");
  MakeFile("file");
  ASSERT_EQ(symlink("target", Host("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("file", Host("filelink").c_str()), 0);
  EXPECT_EQ(dos::Delete("D:\\FILELINK"), 0);
  EXPECT_EQ(access(Host("file").c_str(), F_OK), 0);
  // The link itself is removed, even though the directory it points to is not empty.
  EXPECT_EQ(dos::RemoveDirectory("D:\\DIRLINK"), 0);
  EXPECT_EQ(access(Host("target/keep").c_str(), F_OK), 0);
  EXPECT_EQ(dos::Delete("D:\\TARGET"), -1);
  EXPECT_EQ(dos::LastError(), 5);
}

TEST_F(DosFiles, RenameNeverReplaces) {
  MakeFile("a.txt", "a");
  MakeFile("b.txt", "b");
  MakeFile("Long Name.txt", "l");
  MakeDir("sub");
  struct Case { const char* from; std::string to; int result; int error; };
  // The order matters: the last case moves A.TXT away, and the refusals before it need the file
  // still in place.
  const Case cases[] = {
      {"D:\\A.TXT", "D:\\B.TXT", -1, 35},  // "File already exists", not a refusal
      {"D:\\A.TXT", "D:\\" + names83::Alias("Long Name.txt"), -1, 35},  // an alias names an entry too
      {"D:\\A.TXT", "E:\\A.TXT", -1, 17},
      {"D:\\NOSUCH", "D:\\X", -1, 2},
      {"D:\\A.TXT", "D:\\NODIR\\A.TXT", -1, 3},
      {"D:\\A.TXT", "D:\\SUB\\MOVED.TXT", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::Rename(c.from, c.to), c.result) << c.from << " -> " << c.to;
    if (c.result) {
      EXPECT_EQ(dos::LastError(), c.error) << c.from << " -> " << c.to;
    }
  }
  EXPECT_EQ(ReadHost(Host("b.txt")), "b");
  EXPECT_EQ(ReadHost(Host("Long Name.txt")), "l");
  EXPECT_EQ(ReadHost(Host("sub/MOVED.TXT")), "a");
}

TEST_F(DosFiles, MakeAndRemoveDirectories) {
  EXPECT_EQ(dos::MakeDirectory("D:\\NEW"), 0);
  EXPECT_EQ(dos::MakeDirectory("D:\\NEW"), -1);
  EXPECT_EQ(dos::LastError(), 5);
  EXPECT_EQ(dos::MakeDirectory("D:\\NO\\NEW"), -1);
  EXPECT_EQ(dos::LastError(), 3);
  MakeFile("NEW/f");
  EXPECT_EQ(dos::RemoveDirectory("D:\\NEW"), -1);
  EXPECT_EQ(dos::LastError(), 5);
  ASSERT_EQ(dos::Delete("D:\\NEW\\F"), 0);
  // The directory is empty by now, so the refusal with 16 comes from its being the current one.
  // Changing to the root lets the removal succeed.
  ASSERT_EQ(dos::ChangeDirectory("D:\\NEW"), 0);
  EXPECT_EQ(dos::RemoveDirectory("D:\\NEW"), -1);
  EXPECT_EQ(dos::LastError(), 16);
  ASSERT_EQ(dos::ChangeDirectory("D:\\"), 0);
  EXPECT_EQ(dos::RemoveDirectory("D:\\NEW"), 0);
  EXPECT_EQ(dos::RemoveDirectory("D:\\"), -1);
}

TEST_F(DosFiles, TheTemporaryDirectoryIsMadeAndRemovedByItsDosName) {
  ASSERT_FALSE(dos::TemporaryHostDirectory());
  dos::FindData f;
  // Mask 22 is 2 + 4 + 16: hidden, system and directory entries are found as well as plain files.
  EXPECT_EQ(dos::FindFirst("C:\\TEVTMP.$$$", 22, f), -1);
  ASSERT_EQ(dos::MakeDirectory("C:\\TEVTMP.$$$"), 0);
  std::optional<std::string> host = dos::TemporaryHostDirectory();
  ASSERT_TRUE(host);
  ASSERT_EQ(dos::FindFirst("C:\\TEVTMP.$$$", 22, f), 0);
  EXPECT_EQ(f.attributes, 16);
  int h = dos::Create("C:\\TEVTMP.$$$\\TMP1.$$$");
  ASSERT_GE(h, 0);
  dos::Close(h);
  EXPECT_EQ(access((*host + "/TMP1.$$$").c_str(), F_OK), 0);
  EXPECT_EQ(dos::Delete("C:\\TEVTMP.$$$\\TMP1.$$$"), 0);
  EXPECT_EQ(dos::RemoveDirectory("C:\\TEVTMP.$$$"), 0);
  EXPECT_NE(access(host->c_str(), F_OK), 0);
  EXPECT_FALSE(dos::TemporaryHostDirectory());
}

TEST_F(DosFiles, RemovingTheTemporaryDirectoryNeverFollowsLinks) {
  MakeDir("outside");
  MakeFile("outside/precious", "keep");
  ASSERT_EQ(dos::MakeDirectory("C:\\TEVTMP.$$$"), 0);
  // The host path is copied while the directory exists, because it is needed to check that the
  // directory is gone.
  std::string tmp = *dos::TemporaryHostDirectory();
  ASSERT_EQ(mkdir((tmp + "/sub").c_str(), 0700), 0);
  // One link to a directory sits a level down and one to a file at the top, so the removal meets
  // both kinds at different depths.
  ASSERT_EQ(symlink(Host("outside").c_str(), (tmp + "/sub/link").c_str()), 0);
  ASSERT_EQ(symlink(Host("outside/precious").c_str(), (tmp + "/flink").c_str()), 0);
  int h = dos::Create("C:\\TEVTMP.$$$\\SUB\\F");
  ASSERT_GE(h, 0);
  dos::Close(h);
  dos::RemoveTemporaryDirectory();
  EXPECT_NE(access(tmp.c_str(), F_OK), 0);
  EXPECT_EQ(ReadHost(Host("outside/precious")), "keep");
}

}  // namespace

namespace {

// A remote tree's text ("srv:tree\X") names no drive; before, it was taken as a directory
// "srv:tree" below the current one, so a write meant for the remote landed on local disk.
TEST_F(DosFiles, RemoteTextsAreNoPathsOfTheCurrentDirectory) {
  // Drive 3 is D, counting from A as 0. With its root current, a text wrongly read as a relative
  // path would land in the "srv:tree" directory made below, where the checks can see it.
  ASSERT_EQ(dos::SelectDrive(3), 0);
  ASSERT_EQ(dos::ChangeDirectory("D:\\"), 0);
  MakeDir("srv:tree");
  MakeFile("srv:tree/OLD.TXT", "kept");
  for (const char* path : {"srv:tree\\NEW.TXT", "srv:tree", ":sftp,host=h:tree\\NEW.TXT"}) {
    EXPECT_LT(dos::Create(path), 0) << path;
    EXPECT_NE(dos::MakeDirectory(path), 0) << path;
    EXPECT_FALSE(dos::ToHostPath(path).has_value()) << path;
  }
  EXPECT_NE(dos::Delete("srv:tree\\OLD.TXT"), 0);
  EXPECT_LT(dos::Open("srv:tree\\OLD.TXT"), 0);
  EXPECT_EQ(access(Host("srv:tree/NEW.TXT").c_str(), F_OK), -1);
  EXPECT_EQ(ReadHost(Host("srv:tree/OLD.TXT")), "kept");
  // A drive's colon and a name past a separator are as before.
  EXPECT_TRUE(dos::ToHostPath("D:\\SRV").has_value());
}

}  // namespace
