// The fault suite of the write commands: every way a copy, delete or rename could lose,
// widen or rename the user's data, driven on fixture trees, with every byte checked after.
//
// Each case states what must survive exactly: a snapshot of the tree (names, kinds,
// permissions, sizes, time stamps, bytes, link targets) taken before is compared with one
// taken after, and no temporary entry of the program may be left anywhere.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/child_process.h"
#include "../support/mount_fallback.h"
#include "writes/copy_tree.h"
#include "writes/delete_tree.h"
#include "names/name_match.h"
#include "interaction/work_progress.h"
#include "platform/console/terminal_restore.h"
#include "platform/dos/dos.h"
#include "platform/names83/names83.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"
#include "tree_ops_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using SafeWrites = TreeOpsTest;

// ----- One matching rule: what is counted is what is deleted -----

TEST_F(SafeWrites, DeleteRemovesExactlyWhatTheCountCounted) {
  const Texts all = {"A.TXT", "A1.TXT", "A2.TXT", "AX.TXT", "B.DOC", "README"};
  struct Case {
    const char* mask;
    Texts deleted;
  } cases[] = {
      {"*X.TXT", {"AX.TXT"}},                      // a DOS search reads "*X" as "*"
      {"A?.TXT", {"A1.TXT", "A2.TXT", "AX.TXT"}},  // "?" is one character, never none
      {"[AB]*.*", {"A.TXT", "A1.TXT", "A2.TXT", "AX.TXT", "B.DOC"}},
      {"*.", {"README"}},
      {"A.TXT", {"A.TXT"}},
  };
  for (const Case& c : cases) {
    for (const std::string& name : all) MakeFile(name, name);
    int count = CountMatches(Path("D:\\").get(), c.mask);
    EXPECT_EQ(count, static_cast<int>(c.deleted.size())) << c.mask;
    EXPECT_TRUE(DeleteTree(Path("D:\\").get(), c.mask, 1).ok()) << c.mask;
    std::set<std::string> expected(all.begin(), all.end());
    for (const std::string& d : c.deleted) expected.erase(d);
    EXPECT_EQ(HostNames(""), Texts(expected.begin(), expected.end())) << c.mask;
    for (const std::string& name : HostNames("")) std::remove(Host(name).c_str());
  }
}

TEST_F(SafeWrites, AMaskWithAPathNamesNothing) {
  MakeDir("TOP");
  MakeFile("TOP/KEEP.TXT", "keep");
  MakeDir("TOP/SUB");
  MakeFile("TOP/SUB/INNER.TXT", "inner");
  MakeDir("DST");
  const std::string before = Snapshot(root_);
  for (const char* mask : {"/*.*", ".\\*.*", "SUB\\*.*", "..\\*.*", "D:*.*", "\\*.*"}) {
    EXPECT_EQ(CountMatches(Path("D:\\TOP").get(), mask), 0) << mask;
    EXPECT_FALSE(DeleteTree(Path("D:\\TOP\\SUB").get(), mask, 1).ok()) << mask;
    EXPECT_FALSE(DeleteTree(Path("D:\\TOP").get(), mask, 1).ok()) << mask;
    EXPECT_FALSE(CopyTree(Path("D:\\TOP").get(), Path("D:\\DST").get(), mask, 1).ok()) << mask;
  }
  EXPECT_EQ(Snapshot(root_), before);
}

// ----- Identity, not texts -----

TEST_F(SafeWrites, AFileIsNeverCopiedOntoItself) {
  MakeFile("A.TXT", "the only copy");
  ASSERT_EQ(link(Host("A.TXT").c_str(), Host("B.TXT").c_str()), 0);  // the same file twice
  MakeDir("DIR");
  MakeFile("DIR/F.TXT", "f");
  Link(Host("DIR"), "ALIAS");  // the same directory under another name
  const std::string before = Snapshot(root_);
  EXPECT_EQ(CopyFileI("D:\\A.TXT", "D:\\B.TXT"), -1);
  EXPECT_FALSE(CopyTree(Path("D:\\DIR").get(), Path("D:\\ALIAS").get(), "*.*", 0).ok());
  EXPECT_EQ(Shown(), (Texts{"D:\\A.TXT and its destination are the same file.\n\nCopy aborted.",
                            "Destination contains source.\n\nCopy aborted."}));
  EXPECT_EQ(Snapshot(root_), before);
}


TEST_F(SafeWrites, ABindMountIntoTheSourceIsContainment) {
  MakeDir("SRC");
  MakeDir("SRC/S");
  MakeFile("SRC/S/KEEP.TXT", "keep");
  MakeFile("SRC/TOP.TXT", "top");
  MakeDir("MNT");
  const std::string before = Snapshot(Host("SRC"));
  std::string out = InMountNamespace([&] {
    if (mount(Host("SRC").c_str(), Host("MNT").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      std::printf("SKIP bind mount refused (%s)", std::strerror(errno));
      return;
    }
    MessageLog log;
    // The source itself, reached through the mount; then a directory below the source.
    int a = (CopyTree(Path("D:\\SRC").get(), Path("D:\\MNT").get(), "*.*", 0).ok() ? 0 : 1);
    int b = (CopyTree(Path("D:\\SRC").get(), Path("D:\\MNT\\S").get(), "*.*", 0).ok() ? 0 : 1);
    std::printf("%d %d|", a, b);
    for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
    umount(Host("MNT").c_str());
    std::printf("%s", Snapshot(Host("SRC")).c_str());
  });
  if (out.rfind("SKIP", 0) == 0) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED(out);
  EXPECT_EQ(out, "1 1|Destination contains source.\n\nCopy aborted.|"
                 "Source contains destination.\n\nCopy aborted.|" + before);
}

TEST_F(SafeWrites, AMountInsideTheTreeStopsADeleteAndAReplacement) {
  MakeDir("OUTSIDE");
  MakeFile("OUTSIDE/PRECIOUS.TXT", "not in the tree");
  MakeDir("TREE");
  MakeFile("TREE/A.TXT", "a");
  MakeDir("TREE/MNT");
  MakeDir("SRC");
  MakeDir("SRC/SUB");
  MakeFile("SRC/SUB/NEW.TXT", "new");
  MakeDir("DST");
  MakeDir("DST/SUB");
  MakeDir("DST/SUB/MNT");
  const std::string outside = Snapshot(Host("OUTSIDE"));
  std::string out = InMountNamespace([&] {
    if (mount(Host("OUTSIDE").c_str(), Host("TREE/MNT").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(Host("OUTSIDE").c_str(), Host("DST/SUB/MNT").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      std::printf("SKIP bind mount refused (%s)", std::strerror(errno));
      return;
    }
    MessageLog log;
    int a = (DeleteTree(Path("D:\\TREE").get(), "*.*", 0).ok() ? 0 : 1);
    int b = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "SUB", 0).ok() ? 0 : 1);
    std::printf("%d %d|", a, b);
    for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
    std::printf("%s", Snapshot(Host("OUTSIDE")).c_str());
    umount(Host("TREE/MNT").c_str());
    umount(Host("DST/SUB/MNT").c_str());
  });
  if (out.rfind("SKIP", 0) == 0) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED(out);
  EXPECT_EQ(out, "1 1|D:\\TREE\\MNT\nis a mount point.  Nothing below it is deleted.|Copying D:\\SRC\\SUB|"
                 "Failure in Unable to create destination directory\n D:\\DST\\SUB.\n\nPermission denied\n\nError code : 5|" +
                 outside);
  EXPECT_EQ(Snapshot(Host("OUTSIDE")), outside);
}

// ----- A failed copy keeps the old destination -----

// The fixture of the failure cases: a source with a big file and a subdirectory, and an old
// destination that holds both under the same names.
class FailedCopies : public SafeWrites {
 protected:
  void SetUp() override {
    SafeWrites::SetUp();
    MakeFaultTrees();
  }
};

TEST_F(FailedCopies, AReadErrorPartWayLeavesTheOldDestination) {
  const std::string before = Snapshot(Host("DST"));
  for (const char* mask : {"BIG.BIN", "SUB"}) {
    dos::SetReadFault(100000, EIO);
    EXPECT_FALSE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), mask, 1).ok()) << mask;
    dos::SetReadFault(-1, 0);
    EXPECT_EQ(Snapshot(Host("DST")), before) << mask;
    EXPECT_FALSE(TemporaryLeft(Host("DST"))) << mask;
  }
  EXPECT_EQ(Shown(), (Texts{"Failure in CopyFileI: read error D:\\SRC\\BIG.BIN.\n\nInput/output error\n\nError code : 23",
                            "Failure in CopyFileI: read error D:\\SRC\\SUB\\HUGE.BIN.\n\nInput/output error\n\nError code : 23"}));
}

TEST_F(FailedCopies, AFileSizeLimitIsAWriteErrorNotADeath) {
  const std::string before = Snapshot(Host("DST"));
  std::string out = RunInChild([] {
                      std::signal(SIGXFSZ, SIG_DFL);  // the program's own start must ignore it
                      dos::Init();
                      struct rlimit limit = {100000, 100000};
                      setrlimit(RLIMIT_FSIZE, &limit);
                      MessageLog log;
                      int a = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "BIG.BIN", 0).ok() ? 0 : 1);
                      int b = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "SUB", 0).ok() ? 0 : 1);
                      std::printf("%d %d|", a, b);
                      for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
                    }).standardOutput;
  EXPECT_EQ(out, "1 1|Failure in CopyFileI: write error D:\\DST\\BIG.BIN.\n\nFile too large\n\nError code : 27|"
                 "Copying D:\\SRC\\SUB|"
                 "Failure in CopyFileI: write error D:\\DST\\SUB\\HUGE.BIN.\n\nFile too large\n\nError code : 27|");
  EXPECT_EQ(Snapshot(Host("DST")), before);
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
}

TEST_F(FailedCopies, AFullDiskLeavesTheOldDestination) {
  std::string out = InMountNamespace([&] {
    // A disk of 256 KB that already holds the old destination.
    std::string disk = Host("DST");
    std::string keep = MakeHostTempDir("keep");
    std::system(("cp -a '" + disk + "/.' '" + keep + "'").c_str());
    if (mount("tevtest", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
      std::printf("SKIP tmpfs refused (%s)", std::strerror(errno));
      return;
    }
    std::system(("cp -a '" + keep + "/.' '" + disk + "'").c_str());
    RemoveHostTree(keep);
    const std::string before = Snapshot(disk);
    MessageLog log;
    int a = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "BIG.BIN", 1).ok() ? 0 : 1);
    int b = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "SUB", 1).ok() ? 0 : 1);
    std::printf("%d %d %s %s|", a, b, Snapshot(disk) == before ? "kept" : "CHANGED",
                TemporaryLeft(disk) ? "TEMPORARY LEFT" : "clean");
    for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
    umount(disk.c_str());
  });
  if (out.rfind("SKIP", 0) == 0) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED(out);
  EXPECT_EQ(out, "1 1 kept clean|Failure in CopyFileI: write error D:\\DST\\BIG.BIN.\n\nNo space left on device\n\nError code : 28|"
                 "Failure in CopyFileI: write error D:\\DST\\SUB\\HUGE.BIN.\n\nNo space left on device\n\nError code : 28|");
}

// The same with source and destination on one file system, where the host copies the bytes
// itself (copy_file_range): its "no space" is a write error too, and the old file stays.
TEST_F(FailedCopies, AFullDiskLeavesTheOldDestinationAlsoWhenTheHostCopiesTheBytes) {
  MakeDir("DISK");
  std::string out = InMountNamespace([&] {
    std::string disk = Host("DISK");
    if (mount("tevtest", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
      std::printf("SKIP tmpfs refused (%s)", std::strerror(errno));
      return;
    }
    MakeDir("DISK/SRC");
    MakeFile("DISK/SRC/BIG.BIN", Bytes(600000, 3));
    MakeDir("DISK/DST");
    MakeFile("DISK/DST/BIG.BIN", "the old big file");
    const std::string before = Snapshot(Host("DISK/DST"));
    MessageLog log;
    int a = (CopyTree(Path("D:\\DISK\\SRC").get(), Path("D:\\DISK\\DST").get(), "BIG.BIN", 1).ok() ? 0 : 1);
    std::printf("%d %s %s|", a, Snapshot(Host("DISK/DST")) == before ? "kept" : "CHANGED",
                TemporaryLeft(Host("DISK/DST")) ? "TEMPORARY LEFT" : "clean");
    for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
    umount(disk.c_str());
  });
  if (out.rfind("SKIP", 0) == 0) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED(out);
  EXPECT_EQ(out, "1 kept clean|Failure in CopyFileI: write error D:\\DISK\\DST\\BIG.BIN.\n\nNo space left on device\n\nError code : 28|");
}

TEST_F(FailedCopies, AnArchiveMemberThatFailsToExtractLeavesTheOldDestination) {
  MakeDir("PACK");
  MakeFile("PACK/BIG.BIN", Bytes(20000, 3));
  MakeDir("PACK/SUB");
  MakeFile("PACK/SUB/A.TXT", "new a from the archive");
  ASSERT_EQ(std::system(("cd '" + Host("PACK") + "' && zip -q -0 -r ../T.ZIP BIG.BIN SUB").c_str()), 0);
  // A byte of the stored data flipped: the listing reads, the member fails its CRC.
  {
    std::string zip = ReadHost(Host("T.ZIP"));
    std::size_t at = zip.find(Bytes(20000, 3).substr(100, 64));
    ASSERT_NE(at, std::string::npos);
    zip[at] = char(zip[at] ^ 0x55);
    MakeHostFile(Host("T.ZIP"), zip);
  }
  const std::string before = Snapshot(Host("DST"));
  EXPECT_FALSE(CopyTree(Path("D:\\T.ZIP").get(), Path("D:\\DST").get(), "BIG.BIN", 1).ok());
  EXPECT_EQ(Snapshot(Host("DST")), before);
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
}

// Starts a copy in a child whose source reads stall, waits until its temporary entry is in the
// destination, then ends it with SIGTERM as a user's `kill` would.
void TerminateDuringCopy(const std::function<int()>& copy, const std::string& destination) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    console::AtSignalExit(dos::RemovePendingTemporaries);
    dos::SetReadFault(100000, 0);
    _exit(copy() == 0 ? 0 : 1);
  }
  bool started = false;
  for (int i = 0; i < 10000 && !started; ++i) {
    started = TemporaryLeft(destination) || TreeOpsTest::WritesUnnamedFileIn(pid, destination);
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(started) << "no temporary entry appeared";
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST_F(FailedCopies, SigtermDuringACopyLeavesTheOldDestinationAndNoTemporaryFile) {
  const std::string before = Snapshot(Host("DST"));
  TerminateDuringCopy([] { return CopyFileI("D:\\SRC\\BIG.BIN", "D:\\DST\\BIG.BIN"); }, Host("DST"));
  EXPECT_EQ(Snapshot(Host("DST")), before);
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
  TerminateDuringCopy([] { return (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "SUB", 1).ok() ? 0 : 1); },
                      Host("DST"));
  EXPECT_EQ(Snapshot(Host("DST")), before);
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
}

TEST_F(FailedCopies, ReadOnlyDestinationsAreKeptForAnOrdinaryUser) {
  MakeFile("SRC/RO.TXT", "new");
  MakeFile("DST/RO.TXT", "read-only: kept");
  MakeFile("DST/SUB/LOCKED.TXT", "read-only inside a subdirectory: the subdirectory is kept");
  chmod(Host("DST/RO.TXT").c_str(), 0444);
  chmod(Host("DST/SUB/LOCKED.TXT").c_str(), 0444);
  MakeDir("SHUT");
  MakeFile("SHUT/OLD.TXT", "in a read-only directory");
  chmod(Host("SHUT").c_str(), 0555);
  std::string out = RunUnprivileged([&] {
    std::string dst = Snapshot(Host("DST")), shut = Snapshot(Host("SHUT"));
    MessageLog log;
    int a = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "RO.TXT", 0).ok() ? 0 : 1);
    int b = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "SUB", 0).ok() ? 0 : 1);
    int c = (CopyTree(Path("D:\\SRC").get(), Path("D:\\SHUT").get(), "BIG.BIN", 0).ok() ? 0 : 1);
    std::printf("%d %d %d %s %s %s|", a, b, c, Snapshot(Host("DST")) == dst ? "kept" : "CHANGED",
                Snapshot(Host("SHUT")) == shut ? "kept" : "CHANGED",
                TemporaryLeft(Host("DST")) || TemporaryLeft(Host("SHUT")) ? "TEMPORARY LEFT" : "clean");
    for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
  });
  EXPECT_EQ(out, "1 1 1 kept kept clean|"
                 "Failure in CopyFileI: couldn't open for writing:  D:\\DST\\RO.TXT.\n\nPermission denied\n\nError code : 5|"
                 "Copying D:\\SRC\\SUB|"
                 "Failure in Unable to create destination directory\n D:\\DST\\SUB.\n\nPermission denied\n\nError code : 5|"
                 "Failure in CopyFileI: couldn't open for writing:  D:\\SHUT\\BIG.BIN.\n\nPermission denied\n\nError code : 5|");
}

// ----- Names on disk are host names -----

TEST_F(SafeWrites, ACopyKeepsEveryHostNameByteForByte) {
  MakeDir("SRC");
  const Texts names = {"report-final.docx", ".hidden", "a1.txt", "Foo.c", "foo.c",
                       "r\xC3\xA9sum\xC3\xA9_\xCE\xA9mega.txt", "name with blanks.txt",
                       std::string(251, 'L') + ".txt"};  // the longest name the host takes
  unsigned seed = 0;
  for (const std::string& n : names) MakeFile("SRC/" + n, Bytes(100 + seed, seed++));
  MakeDir("SRC/bash");
  for (int i = 0; i < 40; ++i) MakeFile("SRC/bash/completion-for-command-" + std::to_string(i) + ".sh", "#!");
  chmod(Host("SRC/bash/completion-for-command-1.sh").c_str(), 0755);
  Link("../a1.txt", "SRC/bash/link to a1");
  SetTime("SRC/a1.txt", 1234567890, 987654321);
  // The old destination: a1.txt and a bash directory to be replaced, and README.TXT, which
  // shares the source's readme.txt's DOS name but is another file (another row): it stays.
  MakeFile("SRC/readme.txt", "new readme");
  MakeDir("DST");
  MakeFile("DST/a1.txt", "old");
  MakeDir("DST/bash");
  MakeFile("DST/bash/stale", "stale");
  MakeFile("DST/README.TXT", "old readme");
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  std::string source = Snapshot(Host("SRC")), copy = Snapshot(Host("DST"));
  // Everything but the old README.TXT is the source exactly: names, bytes, stamps, permissions.
  auto dropOldReadme = [](std::string s) {
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
      std::size_t end = s.find('\n', pos);
      std::string line = s.substr(pos, end - pos + 1);
      if (line.rfind("README.TXT ", 0) != 0) out += line;
      pos = end + 1;
    }
    return out;
  };
  EXPECT_EQ(dropOldReadme(copy), dropOldReadme(source));
  EXPECT_EQ(ReadHost(Host("DST/readme.txt")), "new readme");
  EXPECT_EQ(ReadHost(Host("DST/README.TXT")), "old readme");
}

TEST_F(SafeWrites, AFifoInTheSourceIsMadeAgainWithoutBlocking) {
  MakeDir("SRC");
  MakeFile("SRC/A.TXT", "a");
  ASSERT_EQ(mkfifo(Host("SRC/PIPE").c_str(), 0640), 0);
  MakeFile("SRC/Z.TXT", "z");
  MakeDir("DST");
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  EXPECT_EQ(Shown(), Texts{});
  EXPECT_EQ(Snapshot(Host("DST")), Snapshot(Host("SRC")));
}

// A file of the disk never replaces another host name that shares its DOS name: foo.c copied
// where only Foo.c is makes foo.c beside it, and Foo.c keeps its bytes. So does a member
// extracted from an archive, which lands under the name it is stored under.
TEST_F(SafeWrites, ACopyNeverWritesOverAnotherHostNameOfTheSameDosName) {
  MakeDir("SRC");
  MakeFile("SRC/foo.c", "lower");
  MakeDir("SRC/docs");
  MakeFile("SRC/docs/new.txt", "new");
  MakeDir("DST");
  MakeFile("DST/Foo.c", "upper, another file");
  MakeDir("DST/DOCS");
  MakeFile("DST/DOCS/keep.txt", "kept");
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  EXPECT_EQ(HostNames("DST"), (Texts{"DOCS", "Foo.c", "docs", "foo.c"}));
  EXPECT_EQ(ReadHost(Host("DST/Foo.c")), "upper, another file");
  EXPECT_EQ(ReadHost(Host("DST/foo.c")), "lower");
  EXPECT_EQ(HostNames("DST/DOCS"), (Texts{"keep.txt"}));
  EXPECT_EQ(HostNames("DST/docs"), (Texts{"new.txt"}));
  // From an archive: the member TOP.TXT lands beside top.txt, which keeps its bytes.
  MakeDir("PACK");
  MakeFile("PACK/TOP.TXT", "from the archive");
  ASSERT_EQ(std::system(("cd '" + Host("PACK") + "' && zip -q ../T.ZIP TOP.TXT").c_str()), 0);
  MakeDir("OUT");
  MakeFile("OUT/top.txt", "old");
  EXPECT_TRUE(CopyTree(Path("D:\\T.ZIP").get(), Path("D:\\OUT").get(), "*.*", 1).ok());
  EXPECT_EQ(HostNames("OUT"), (Texts{"TOP.TXT", "top.txt"}));
  EXPECT_EQ(ReadHost(Host("OUT/TOP.TXT")), "from the archive");
  EXPECT_EQ(ReadHost(Host("OUT/top.txt")), "old");
}

TEST_F(SafeWrites, CaseTwinsStayTwoFiles) {
  MakeDir("SRC");
  MakeFile("SRC/Foo.c", "upper");
  MakeFile("SRC/foo.c", "lower");
  MakeDir("DST");
  MakeFile("DST/foo.c", "old lower");
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  EXPECT_EQ(HostNames("DST"), (Texts{"Foo.c", "foo.c"}));
  EXPECT_EQ(ReadHost(Host("DST/Foo.c")), "upper");
  EXPECT_EQ(ReadHost(Host("DST/foo.c")), "lower");
}

// Every directory of the chain is made under the name typed, also below one that is made
// first: names that are no 8.3 names (blanks, characters beyond ASCII) included.
TEST_F(SafeWrites, ADestinationDirectoryIsCreatedAsTyped) {
  struct Case {
    std::string top, sub;
  } cases[] = {
      {"New Dir", "Sub-Two"},
      {"new dir", "sub dir"},
      {"d\xC3\xA9st", "s\xC5\x93ur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top + "/" + c.sub);
    Ref<PathName> destination(ParsePath(dos::ArgumentToDosPath(root_ + "/" + c.top + "/" + c.sub)));
    EXPECT_TRUE(EnsureDirectory(destination.get()).ok());
    EXPECT_EQ(HostNames(c.top), (Texts{c.sub}));
    ASSERT_EQ(rmdir(Host(c.top + "/" + c.sub).c_str()), 0);
    ASSERT_EQ(rmdir(Host(c.top).c_str()), 0);
  }
  EXPECT_EQ(HostNames(""), Texts{});
}

TEST_F(SafeWrites, RenameMakesTheNameAsTypedAndNeverReplaces) {
  MakeFile("bzdoc", "doc");
  MakeFile("other.txt", "other");
  MakeFile("BIG", "a different file");
  struct Case {
    const char* oldName;
    const char* newName;
    int result;
    Texts names;  // the directory afterwards
    const char* shown;
  } cases[] = {
      {"BZDOC", "bzip2-doc", 0, {"BIG", "bzip2-doc", "other.txt"}, nullptr},
      {"bzip2-doc", "Bzip2 Doc \xCE\xA9", 0, {"BIG", "Bzip2 Doc \xCE\xA9", "other.txt"}, nullptr},
      {"OTHER.TXT", "Bzip2 Doc \xCE\xA9", -1, {"BIG", "Bzip2 Doc \xCE\xA9", "other.txt"},
       "Failure in D:\\OTHER.TXT \nbeing renamed to\n D:\\Bzip2 Doc \xCE\xA9.\n\nFile already exists\n\nError code : 35"},
      {"OTHER.TXT", "big", -1, {"BIG", "Bzip2 Doc \xCE\xA9", "other.txt"},  // BIG's DOS name
       "Failure in D:\\OTHER.TXT \nbeing renamed to\n D:\\big.\n\nFile already exists\n\nError code : 35"},
      {"OTHER.TXT", "OTHER.txt", 0, {"BIG", "Bzip2 Doc \xCE\xA9", "OTHER.txt"}, nullptr},  // its own name
      {"BIG", "a/b", -1, {"BIG", "Bzip2 Doc \xCE\xA9", "OTHER.txt"},
       "a/b is not a valid new name.\nA name holds no \"/\" and is not \".\" or \"..\"."},
      {"BIG", "..", -1, {"BIG", "Bzip2 Doc \xCE\xA9", "OTHER.txt"},
       ".. is not a valid new name.\nA name holds no \"/\" and is not \".\" or \"..\"."},
  };
  for (const Case& c : cases) {
    log_.entries.clear();
    EXPECT_EQ(RenameEntry(Path("D:\\").get(), c.oldName, c.newName).ok(), c.result == 0) << c.newName;
    EXPECT_EQ(HostNames(""), c.names) << c.newName;
    EXPECT_EQ(Shown(), c.shown ? Texts{c.shown} : Texts{}) << c.newName;
  }
  EXPECT_EQ(ReadHost(Host("BIG")), "a different file");
}

// ----- Shifting aliases -----

TEST_F(SafeWrites, ADeleteAmongClashingLongNamesTakesExactlyWhatWasCounted) {
  // 16,000 files, 15,000 with long names of one prefix and extension: about a hundred aliases
  // are settled by clashes of their 20-bit hashes and shift as their siblings go.
  for (int i = 0; i < 15000; ++i) {
    MakeFile("file4-" + std::to_string(i * 7) + "-long-name.txt", "");
    if (i < 1000) MakeFile("S" + std::to_string(i) + ".DAT", "");
  }
  dos::FindData found;
  std::set<std::string> spared;
  int clashes = 0;
  // The mask picks aliases by their hash digits: it spares part of every clashing family.
  const char* mask = "FIL~[0-9A-H]*.TXT";
  std::set<std::string> expectedGone;
  for (int r = dos::FindFirst("D:\\*.*", dos::kEveryEntry, found); r == 0; r = dos::FindNext(found)) {
    if (found.name != names83::Alias(found.host)) ++clashes;
    bool named = Match(mask, found.name.c_str()) != 0;
    (named ? expectedGone : spared).insert(found.host);
  }
  ASSERT_GT(clashes, 50);
  ASSERT_GT(expectedGone.size(), 100u);
  EXPECT_EQ(CountMatches(Path("D:\\").get(), mask), static_cast<int>(expectedGone.size()));
  EXPECT_TRUE(DeleteTree(Path("D:\\").get(), mask, 1).ok());
  EXPECT_EQ(HostNames(""), Texts(spared.begin(), spared.end()));
}

TEST_F(SafeWrites, WritesThroughAPackedNameTableReachExactlyTheirDirectory) {
  // A directory's cached names are packed, each against the name before it (whole every 16th
  // name): a copy and a delete into subdirectories reached by their aliases, inside such a
  // block and beside a case twin, change exactly those two subdirectories.
  MakeDir("TREE");
  std::vector<std::string> subs;
  for (int i = 0; i < 40; ++i) subs.push_back("project backup 2024-" + std::to_string(100 + i) + "x");
  subs.push_back("project backup 2024-121X");  // the twin of ...121x but for the case
  for (std::size_t i = 0; i < subs.size(); ++i) {
    MakeDir("TREE/" + subs[i]);
    MakeFile("TREE/" + subs[i] + "/data.bin", Bytes(3000 + i, unsigned(i)));
  }
  MakeDir("SRC");
  MakeFile("SRC/NEW.TXT", "new bytes");
  std::vector<std::string> before;
  for (const std::string& sub : subs) before.push_back(Snapshot(Host("TREE/" + sub)));
  std::map<std::string, std::string> aliasOf;
  dos::FindData found;
  for (int r = dos::FindFirst("D:\\TREE\\*.*", dos::kEveryEntry, found); r == 0; r = dos::FindNext(found)) {
    aliasOf[found.host] = found.name;
  }
  const std::string copiedInto = "project backup 2024-121X", emptied = "project backup 2024-137x";
  ASSERT_EQ(aliasOf.count(copiedInto) + aliasOf.count(emptied), 2u);
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\TREE\\" + aliasOf[copiedInto]).get(), "*.*", 1).ok());
  EXPECT_TRUE(DeleteTree(Path("D:\\TREE\\" + aliasOf[emptied]).get(), "*.*", 1).ok());
  for (std::size_t i = 0; i < subs.size(); ++i) {
    if (subs[i] == copiedInto || subs[i] == emptied) continue;
    EXPECT_EQ(Snapshot(Host("TREE/" + subs[i])), before[i]) << subs[i];
  }
  EXPECT_EQ(HostNames("TREE/" + copiedInto), (Texts{"NEW.TXT", "data.bin"}));
  EXPECT_EQ(ReadHost(Host("TREE/" + copiedInto + "/NEW.TXT")), "new bytes");
  EXPECT_EQ(ReadHost(Host("TREE/" + copiedInto + "/data.bin")), Bytes(3000 + 40, 40u));
  EXPECT_EQ(HostNames("TREE/" + emptied), Texts{});
  EXPECT_EQ(HostNames("TREE").size(), subs.size());
}

// ----- Long work: Esc stops a copy or a delete between two entries -----

// The screen taken over, as in the program, with Esc waiting, and the count due at once.
class EscWaiting {
 public:
  EscWaiting() : delay_(SetWorkProgressDelay(std::chrono::milliseconds(0))), previous_(console::Install(&screen_)) {
    FillParent(backdrop_);
    ShowPane(backdrop_);
    screen_.PushKeys({keys::kEsc});
  }
  ~EscWaiting() {
    DestroyPane(backdrop_);
    console::Install(previous_);
    SetWorkProgressDelay(delay_);
  }

 private:
  console::MemoryConsole screen_{80, 25};
  std::chrono::milliseconds delay_;
  console::Console* previous_;
  panetest::ScriptPane* backdrop_ = new panetest::ScriptPane;
};

TEST_F(SafeWrites, EscStopsALongCopyAndLeavesEveryFileWholeOrOld) {
  MakeDir("SRC");
  MakeDir("DST");
  for (int i = 0; i < 300; ++i) {
    MakeFile("SRC/F" + std::to_string(i), "new " + std::to_string(i));
    MakeFile("DST/F" + std::to_string(i), "old " + std::to_string(i));
  }
  {
    EscWaiting esc;
    EXPECT_FALSE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 0).ok());
  }
  int copied = 0;
  for (int i = 0; i < 300; ++i) {
    std::string now = ReadHost(Host("DST/F" + std::to_string(i)));
    EXPECT_TRUE(now == "new " + std::to_string(i) || now == "old " + std::to_string(i)) << now;
    copied += now.rfind("new", 0) == 0;
  }
  EXPECT_GT(copied, 0);
  EXPECT_LT(copied, 300);
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
  EXPECT_EQ(log_.openNotices, 0);
}

TEST_F(SafeWrites, EscStopsALongDeleteBetweenTwoEntries) {
  for (int i = 0; i < 300; ++i) MakeFile("F" + std::to_string(i), "x");
  {
    EscWaiting esc;
    EXPECT_FALSE(DeleteTree(Path("D:\\").get(), "*.*", 0).ok());
  }
  std::size_t left = HostNames("").size();
  EXPECT_GT(left, 0u);
  EXPECT_LT(left, 300u);
  EXPECT_EQ(log_.openNotices, 0);
}

}  // namespace
