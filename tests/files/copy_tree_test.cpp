// Copying files and trees: bytes and exact time stamps through buffers of every size, the
// old destination kept when the source cannot be read, partial copies removed, containment
// refused, destination subdirectories replaced wholly, links, masks, archives as sources,
// the destination chain, the match count and the handle guard.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "writes/copy_buffer.h"
#include "writes/copy_tree.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"

namespace {

using Texts = std::vector<std::string>;

using CopyTreeTest = TreeOpsTest;

std::string Bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7919 + i / 251) & 0xFF);
  return s;
}

// Restores the buffer limit when a test ends.
struct BufferLimit {
  explicit BufferLimit(std::size_t limit) : previous(SetCopyBufferLimit(limit)) {}
  ~BufferLimit() { SetCopyBufferLimit(previous); }
  std::size_t previous;
};

TEST_F(CopyTreeTest, CopyFileKeepsBytesAndExactTimeWithEveryBufferSize) {
  struct Case {
    std::size_t limit;
    std::size_t length;
  } cases[] = {
      {kCopyBufferLargest, 200000},  // several full buffers and a partial one
      {kCopyBufferLargest, 0},       // an empty file
      {5 * 1024, 62464},             // 5 KB granted: exactly 61 KB in 5 KB reads
      {1024, 3000},                  // memory nearly gone: the 1 KB buffer still copies
  };
  // Each through the host's own copy and through the buffer (a read fault that never comes
  // keeps the host's copy out of it).
  for (bool throughBuffer : {false, true}) {
    for (const Case& c : cases) {
      BufferLimit limit(c.limit);
      if (throughBuffer) dos::SetReadFault(std::int64_t(1) << 40, EIO);
      std::string content = Bytes(c.length);
      MakeFile("SRC.BIN", content);
      SetTime("SRC.BIN", 1234567890, 123456789);
      ASSERT_EQ(CopyFileI("D:\\SRC.BIN", "D:\\DST.BIN"), 0) << c.limit;
      dos::SetReadFault(-1, 0);
      EXPECT_EQ(ReadHost(Host("DST.BIN")), content) << c.limit << " " << throughBuffer;
      EXPECT_EQ(TimeOf("DST.BIN").tv_sec, 1234567890);
      EXPECT_EQ(TimeOf("DST.BIN").tv_nsec, 123456789);
    }
  }
  EXPECT_TRUE(log_.entries.empty());
}

TEST_F(CopyTreeTest, CopyFileReplacesAnExistingDestination) {
  MakeFile("NEW.TXT", "new");
  MakeFile("OLD.TXT", "a much longer old content");
  EXPECT_EQ(CopyFileI("D:\\NEW.TXT", "D:\\OLD.TXT"), 0);
  EXPECT_EQ(ReadHost(Host("OLD.TXT")), "new");
}

TEST_F(CopyTreeTest, UnreadableSourceLeavesTheOldDestination) {
  MakeFile("OLD.TXT", "keep me");
  EXPECT_EQ(CopyFileI("D:\\NOSUCH.TXT", "D:\\OLD.TXT"), -1);
  EXPECT_EQ(ReadHost(Host("OLD.TXT")), "keep me");
  ASSERT_EQ(log_.entries.size(), 1u);
  EXPECT_EQ(log_.entries[0].text.rfind("Failure in couldn't open for reading:  D:\\NOSUCH.TXT.\n\n", 0), 0u)
      << log_.entries[0].text;
}

TEST_F(CopyTreeTest, DestinationThatCannotBeCreatedIsReported) {
  MakeFile("A.TXT", "a");
  MakeDir("DIR");
  EXPECT_EQ(CopyFileI("D:\\A.TXT", "D:\\DIR"), -1);
  ASSERT_EQ(log_.entries.size(), 1u);
  EXPECT_EQ(log_.entries[0].text.rfind("Failure in CopyFileI: couldn't open for writing:  D:\\DIR.", 0), 0u)
      << log_.entries[0].text;
}

TEST_F(CopyTreeTest, NoBufferAtAllIsReportedAndLeavesTheDestinationAsItWas) {
  BufferLimit limit(0);
  MakeFile("A.TXT", "abc");
  MakeFile("OLD.TXT", "old bytes");
  EXPECT_EQ(CopyFileI("D:\\A.TXT", "D:\\B.TXT"), -1);
  EXPECT_EQ(CopyFileI("D:\\A.TXT", "D:\\OLD.TXT"), -1);
  EXPECT_EQ(Shown(), (Texts{"CopyFileI: couldn't allocate buffer", "CopyFileI: couldn't allocate buffer"}));
  EXPECT_FALSE(Exists("B.TXT"));
  EXPECT_EQ(ReadHost(Host("OLD.TXT")), "old bytes");
  EXPECT_EQ(HostNames(""), (Texts{"A.TXT", "OLD.TXT"}));  // no temporary file left
}

TEST_F(CopyTreeTest, WriteErrorDeletesThePartialCopyAndKeepsTheSource) {
  std::string content = Bytes(300000);
  MakeFile("BIG.BIN", content);
  // A file size limit makes the disk "full" after 100000 bytes.
  std::string out = RunUnprivileged([] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    MessageLog log;
    int r = CopyFileI("D:\\BIG.BIN", "D:\\COPY.BIN");
    std::printf("%d|%s", r, log.entries.empty() ? "" : log.entries[0].text.c_str());
  });
  EXPECT_EQ(out.rfind("-1|Failure in CopyFileI: write error D:\\COPY.BIN.\n\nFile too large\n", 0), 0u) << out;
  EXPECT_FALSE(Exists("COPY.BIN"));
  EXPECT_EQ(ReadHost(Host("BIG.BIN")), content);
}

TEST_F(CopyTreeTest, TreeIsCopiedAndDestinationSubdirectoriesReplacedWholly) {
  MakeDir("SRC");
  MakeDir("SRC/SUB");
  MakeDir("SRC/SUB/DEEP");
  MakeDir("SRC/EMPTY");
  MakeFile("SRC/A.TXT", "a");
  MakeFile("SRC/SUB/B.TXT", "b");
  MakeFile("SRC/SUB/DEEP/C.TXT", "c");
  SetTime("SRC/SUB/DEEP/C.TXT", 946684800, 5);
  MakeDir("DST");
  MakeDir("DST/SUB");
  MakeFile("DST/SUB/STALE.TXT", "stale");
  MakeFile("DST/OTHER.TXT", "not in the source: stays");
  Ref<PathName> src = Path("D:\\SRC"), dst = Path("D:\\DST");
  EXPECT_TRUE(CopyTree(src.get(), dst.get(), "*.*", 0).ok());
  EXPECT_EQ(ReadHost(Host("DST/A.TXT")), "a");
  EXPECT_EQ(ReadHost(Host("DST/SUB/B.TXT")), "b");
  EXPECT_EQ(ReadHost(Host("DST/SUB/DEEP/C.TXT")), "c");
  EXPECT_EQ(TimeOf("DST/SUB/DEEP/C.TXT").tv_sec, 946684800);
  EXPECT_TRUE(Exists("DST/EMPTY"));
  EXPECT_FALSE(Exists("DST/SUB/STALE.TXT"));
  EXPECT_TRUE(Exists("DST/OTHER.TXT"));
  // An empty subdirectory copied with "*.*" gives no message; only the progress notices show.
  EXPECT_EQ(Shown(), (Texts{"notice: Copying D:\\SRC\\EMPTY", "notice: Copying D:\\SRC\\SUB",
                                   "notice: Copying D:\\SRC\\SUB\\DEEP"}));
  EXPECT_EQ(log_.openNotices, 0);

  log_.entries.clear();
  EXPECT_FALSE(CopyTree(src.get(), Path("D:\\DST2").get(), "*.*", 1).ok());  // missing destination
  for (const auto& e : log_.entries) EXPECT_NE(e.question, -1) << "quiet copy showed " << e.text;
}

TEST_F(CopyTreeTest, ContainmentIsRefusedWhenTheEntryIsReached) {
  MakeDir("A");
  MakeFile("A/B.TXT", "b");
  MakeDir("A/S");
  MakeFile("A/Z.TXT", "z");
  struct Case {
    const char* destination;
    const char* message;
  } cases[] = {
      {"D:\\A", "Destination contains source.\n\nCopy aborted."},
      {"D:\\A\\S", "Source contains destination.\n\nCopy aborted."},
  };
  for (const Case& c : cases) {
    log_.entries.clear();
    EXPECT_FALSE(CopyTree(Path("D:\\A").get(), Path(c.destination).get(), "*.*", 0).ok());
    EXPECT_EQ(Shown(), (Texts{c.message})) << c.destination;
  }
  // B.TXT comes before S and was copied; Z.TXT after it was not; S was never replaced.
  EXPECT_EQ(ReadHost(Host("A/S/B.TXT")), "b");
  EXPECT_FALSE(Exists("A/S/Z.TXT"));
  EXPECT_FALSE(Exists("A/S/S"));
  EXPECT_EQ(ReadHost(Host("A/B.TXT")), "b");
}

TEST_F(CopyTreeTest, ALinkThatLeadsBackIntoTheSourceIsContainment) {
  // D:\B is the source directory under another name: replacing its subdirectories would
  // delete the source's own, so the copy must see through the link and refuse.
  MakeDir("A");
  MakeDir("A/S");
  MakeFile("A/S/KEEP.TXT", "keep");
  Link(Host("A"), "B");
  EXPECT_FALSE(CopyTree(Path("D:\\A").get(), Path("D:\\B").get(), "*.*", 0).ok());
  EXPECT_EQ(Shown(), (Texts{"Destination contains source.\n\nCopy aborted."}));
  EXPECT_EQ(ReadHost(Host("A/S/KEEP.TXT")), "keep");
  log_.entries.clear();
  Link(Host("A/S"), "SUBLINK");  // the destination reached through a link below the source
  EXPECT_FALSE(CopyTree(Path("D:\\A").get(), Path("D:\\SUBLINK").get(), "*.*", 0).ok());
  EXPECT_EQ(Shown(), (Texts{"Source contains destination.\n\nCopy aborted."}));
  EXPECT_EQ(ReadHost(Host("A/S/KEEP.TXT")), "keep");
}

TEST_F(CopyTreeTest, MasksThatSelectNothing) {
  MakeDir("SRC");
  MakeFile("SRC/A.TXT", "a");
  MakeDir("DST");
  Ref<PathName> src = Path("D:\\SRC"), dst = Path("D:\\DST");
  EXPECT_FALSE(CopyTree(src.get(), dst.get(), "*.DOC", 0).ok());
  EXPECT_EQ(Shown(), (Texts{"No files to copy in D:\\DST"}));
  log_.entries.clear();
  for (const char* masks : {"", "   "}) EXPECT_FALSE(CopyTree(src.get(), dst.get(), masks, 0).ok());
  EXPECT_FALSE(CopyTree(src.get(), dst.get(), nullptr, 0).ok());
  EXPECT_TRUE(log_.entries.empty());
  EXPECT_TRUE(CopyTree(src.get(), dst.get(), "*.TXT", 0).ok());
  EXPECT_EQ(ReadHost(Host("DST/A.TXT")), "a");
}

TEST_F(CopyTreeTest, UnreadableSourceIsToldAndFails) {
  MakeDir("DST");
  EXPECT_FALSE(CopyTree(Path("D:\\NOSUCH").get(), Path("D:\\DST").get(), "*.*", 0).ok());
  EXPECT_EQ(Shown(), (Texts{"Path D:\\NOSUCH is unreadable."}));
}

TEST_F(CopyTreeTest, LinksAreCopiedAsLinksAndNeverFollowed) {
  MakeDir("SRC");
  MakeFile("SRC/A.TXT", "a");
  MakeDir("SRC/REAL");
  MakeFile("SRC/REAL/R.TXT", "r");
  std::string outside = MakeHostTempDir("target");
  MakeHostFile(outside + "/T.TXT", "target bytes");
  Link(outside + "/T.TXT", "SRC/L.TXT");     // to a file outside the tree
  Link(outside, "SRC/OUTDIR");               // to a directory outside the tree
  Link("no/such/target", "SRC/DANGLING");    // to nothing
  Link(Host("SRC"), "SRC/LOOP");             // a cycle back to the source
  MakeDir("DST");
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 0).ok());
  EXPECT_EQ(Shown(), (Texts{"notice: Copying D:\\SRC\\REAL"}));
  struct {
    const char* name;
    std::string target;
  } links[] = {{"L.TXT", outside + "/T.TXT"}, {"OUTDIR", outside}, {"DANGLING", "no/such/target"},
               {"LOOP", Host("SRC")}};
  for (const auto& l : links) {
    struct stat st;
    ASSERT_EQ(lstat(Host(std::string("DST/") + l.name).c_str(), &st), 0) << l.name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << l.name;
    EXPECT_EQ(LinkTarget(Host(std::string("DST/") + l.name)), l.target) << l.name;
  }
  EXPECT_EQ(ReadHost(Host("DST/REAL/R.TXT")), "r");
  // Nothing was written through a link: the outside tree and the source are as they were.
  EXPECT_EQ(HostNamesAt(outside), (Texts{"T.TXT"}));
  EXPECT_EQ(ReadHost(outside + "/T.TXT"), "target bytes");
  EXPECT_EQ(HostNames("SRC"), (Texts{"A.TXT", "DANGLING", "L.TXT", "LOOP", "OUTDIR", "REAL"}));
  EXPECT_EQ(HostNames("DST"), (Texts{"A.TXT", "DANGLING", "L.TXT", "LOOP", "OUTDIR", "REAL"}));
  RemoveHostTree(outside);
}

TEST_F(CopyTreeTest, CopyingFromInsideAZipExtracts) {
  MakeDir("PACK");
  MakeDir("PACK/SUB");
  MakeFile("PACK/TOP.TXT", "top\n");
  MakeFile("PACK/SUB/A.TXT", "alpha\n");
  ASSERT_EQ(std::system(("cd '" + Host("PACK") + "' && zip -q -r ../T.ZIP TOP.TXT SUB").c_str()), 0);
  MakeDir("OUT");
  MakeDir("OUT/SUB");
  MakeFile("OUT/SUB/OLD.TXT", "replaced");
  EXPECT_TRUE(CopyTree(Path("D:\\T.ZIP").get(), Path("D:\\OUT").get(), "*.*", 0).ok());
  EXPECT_EQ(ReadHost(Host("OUT/TOP.TXT")), "top\n");
  EXPECT_EQ(ReadHost(Host("OUT/SUB/A.TXT")), "alpha\n");
  EXPECT_FALSE(Exists("OUT/SUB/OLD.TXT"));
  for (const auto& e : log_.entries) EXPECT_EQ(e.question, -1) << e.text;
}

TEST_F(CopyTreeTest, EnsureDirectoryCreatesTheChainFromTheTop) {
  EXPECT_TRUE(EnsureDirectory(Path("D:\\").get()).ok());
  EXPECT_TRUE(EnsureDirectory(Path("D:\\X\\Y").get()).ok());
  EXPECT_EQ(Shown(), (Texts{"D:\\X\ndoes not exist.  It must be created.",
                                   "D:\\X\\Y\ndoes not exist.  It must be created."}));
  EXPECT_TRUE(Exists("X/Y"));
  log_.entries.clear();
  EXPECT_TRUE(EnsureDirectory(Path("D:\\X\\Y").get()).ok());  // exists: nothing asked
  EXPECT_TRUE(log_.entries.empty());

  log_.answers = {2};
  EXPECT_FALSE(EnsureDirectory(Path("D:\\NO").get()).ok());
  EXPECT_FALSE(Exists("NO"));

  MakeFile("F.TXT", "file");
  log_.entries.clear();
  EXPECT_FALSE(EnsureDirectory(Path("D:\\F.TXT").get()).ok());
  EXPECT_FALSE(EnsureDirectory(Path("D:\\F.TXT\\SUB").get()).ok());
  EXPECT_EQ(Shown(), (Texts{"D:\\F.TXT exists but is not a subdirectory.",
                                   "D:\\F.TXT exists but is not a subdirectory."}));
}

TEST_F(CopyTreeTest, CountMatchesCountsDirectoriesTwice) {
  MakeDir("EMPTY");
  MakeDir("T");
  MakeDir("T/SUB.TXT");
  MakeFile("T/A.TXT", "");
  MakeFile("T/B.DOC", "");
  MakeFile("T/.HIDDEN", "");
  struct Case {
    const char* directory;
    const char* mask;
    int count;
  } cases[] = {
      {"D:\\EMPTY", "*.*", 4},  // "." and ".."
      {"D:\\T", "*.*", 4 + 2 + 1 + 1 + 1},
      {"D:\\T", "*.TXT", 2 + 1},
      {"D:\\T", "B.DOC", 1},
      {"D:\\T", "*.XYZ", 0},
      {"D:\\", "*.*", 2 + 2},  // no "." or ".." at a root
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountMatches(Path(c.directory).get(), c.mask), c.count) << c.directory << " " << c.mask;
}

TEST_F(CopyTreeTest, ReserveFileHandles) {
  EXPECT_EQ(ReserveFileHandles(0), 0);
  EXPECT_EQ(ReserveFileHandles(3), 3);
  EXPECT_TRUE(log_.entries.empty());
#ifndef TEV_ASAN  // the sanitizers' own probes need free descriptors too
  std::string out = RunUnprivileged([] {
    // Every descriptor in use but two.
    struct rlimit limit = {64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
    close(taken.back());
    close(taken[taken.size() - 2]);
    MessageLog log;
    int r = ReserveFileHandles(5);
    std::printf("%d|%s", r, log.entries.empty() ? "" : log.entries[0].text.c_str());
  });
  EXPECT_EQ(out.rfind("2|Failure in reserving file handles.\n\n", 0), 0u) << out;
  EXPECT_NE(out.find("Error code : 4"), std::string::npos) << out;
#endif
}

}  // namespace
