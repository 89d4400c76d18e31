// The faults of one file copy and of a rename, driven through the DOS layer's seams and real
// signals: an error at write or at close, SIGKILL in the middle, a source that another program
// changes while it is copied, a name that appears just before a rename. Each leaves the old
// destination byte for byte as it was, nothing of the program's behind, and a message that
// names the file and the system's reason.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "writes/copy_tree.h"
#include "writes/delete_tree.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// A source with a big file and a subdirectory, and an old destination that holds both.
class FileFaults : public TreeOpsTest {
 protected:
  void SetUp() override {
    TreeOpsTest::SetUp();
    MakeFaultTrees();
  }
  void TearDown() override {
    dos::SetWriteFault(-1, 0);
    dos::SetCloseFault(0);
    dos::SetReadFault(-1, 0);
    dos::SetUnnamedFilesRefused(false);
    TreeOpsTest::TearDown();
  }
};

TEST_F(FileFaults, AnErrorAtWriteOrAtCloseLeavesTheOldDestination) {
  struct Case {
    const char* label;
    std::int64_t writeAfter;  // -1: the write succeeds
    int writeErrno;
    int closeErrno;
    const char* text;
    const char* failingInSub;  // the file of SUB whose write fails
  } cases[] = {
      {"disk full part way", 100000, ENOSPC, 0, "No space left on device\n\nError code : 28", "HUGE.BIN"},
      {"I/O error at once", 0, EIO, 0, "Input/output error\n\nError code : 23", "A.TXT"},
      {"disk full at close", -1, 0, ENOSPC, "No space left on device\n\nError code : 28", "A.TXT"},
      {"I/O error at close", -1, 0, EIO, "Input/output error\n\nError code : 23", "A.TXT"},
  };
  const std::string before = Snapshot(Host("DST"));
  for (bool unnamed : {true, false}) {
    dos::SetUnnamedFilesRefused(!unnamed);
    for (const Case& c : cases) {
      for (const char* mask : {"BIG.BIN", "SUB"}) {
        const std::string label = std::string(c.label) + " " + mask + (unnamed ? " unnamed" : " named");
        log_.entries.clear();
        dos::SetWriteFault(c.writeAfter, c.writeErrno);
        dos::SetCloseFault(c.closeErrno);
        EXPECT_FALSE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), mask, 1).ok()) << label;
        dos::SetWriteFault(-1, 0);
        dos::SetCloseFault(0);
        EXPECT_EQ(Snapshot(Host("DST")), before) << label;
        EXPECT_FALSE(TemporaryLeft(Host("DST"))) << label;
        std::string file = std::string(mask) == "SUB" ? std::string("SUB\\") + c.failingInSub : "BIG.BIN";
        EXPECT_EQ(Shown(), Texts{"Failure in CopyFileI: write error D:\\DST\\" + file + ".\n\n" + c.text}) << label;
      }
    }
  }
}

// Starts body in a child; the child's standard output comes back through `output`.
pid_t StartChild(const std::function<void()>& body, int& output) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  output = fds[0];
  return pid;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(fd);
  return text;
}

// Waits until the child `pid` writes its copy into `directory` (an unnamed file it holds
// open, or a temporary entry).
bool CopyStarted(pid_t pid, const std::string& directory) {
  for (int i = 0; i < 10000; ++i) {
    if (TreeOpsTest::WritesUnnamedFileIn(pid, directory) || TemporaryLeft(directory)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(FileFaults, SigkillInTheMiddleOfACopyLeavesNothingBehind) {
  const std::string before = Snapshot(Host("DST"));
  int output = -1;
  pid_t pid = StartChild(
      [] {
        dos::SetReadFault(100000, 0);  // the disk stalls part way
        CopyFileI("D:\\SRC\\BIG.BIN", "D:\\DST\\BIG.BIN");
      },
      output);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(CopyStarted(pid, Host("DST")));
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ReadAll(output);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Snapshot(Host("DST")), before);
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
}

void ResumeStalledRead(int) { dos::SetReadFault(-1, 0); }

TEST_F(FileFaults, ASourceThatChangesWhileItIsCopiedIsNotCopied) {
  struct Case {
    const char* label;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"grown", [](const std::string& path) {
         int fd = open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(write(fd, "more", 4), 4);
         close(fd);
       }},
      {"shrunk", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 50000), 0); }},
      {"rewritten in place, its times put back", [](const std::string& path) {
         struct stat st;
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         int fd = open(path.c_str(), O_WRONLY);
         ASSERT_EQ(pwrite(fd, "CHANGED", 7, 500000), 7);
         struct timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(futimens(fd, times), 0);
         close(fd);
       }},
  };
  const std::string before = Snapshot(Host("DST"));
  const std::string source = ReadHost(Host("SRC/BIG.BIN"));
  for (const Case& c : cases) {
    MakeFile("SRC/BIG.BIN", source);
    int output = -1;
    pid_t pid = StartChild(
        [] {
          signal(SIGUSR1, ResumeStalledRead);
          dos::SetReadFault(100000, 0);
          MessageLog log;
          int r = CopyFileI("D:\\SRC\\BIG.BIN", "D:\\DST\\BIG.BIN");
          std::printf("%d|", r);
          for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
        },
        output);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(CopyStarted(pid, Host("DST"))) << c.label;
    c.change(Host("SRC/BIG.BIN"));
    // Until the child is done: a signal that came before its read began to wait is repeated.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ReadAll(output), "-1|D:\\SRC\\BIG.BIN\nchanged while it was being copied.  It is not copied.|")
        << c.label;
    EXPECT_EQ(Snapshot(Host("DST")), before) << c.label;
    EXPECT_FALSE(TemporaryLeft(Host("DST"))) << c.label;
  }
}

std::string appearing;  // the host path the rename seam makes an entry at

void MakeTheTarget() { TreeOpsTest::MakeHostFile(appearing, "appeared meanwhile"); }

TEST_F(FileFaults, ANameThatAppearsJustBeforeARenameIsNeverReplaced) {
  MakeFile("OLD.TXT", "old");
  appearing = Host("NEW.TXT");
  dos::SetRenameRaceHook(MakeTheTarget);
  EXPECT_FALSE(RenameEntry(Path("D:\\").get(), "OLD.TXT", "NEW.TXT").ok());
  dos::SetRenameRaceHook(nullptr);
  EXPECT_EQ(Shown(), Texts{"Failure in D:\\OLD.TXT \nbeing renamed to\n D:\\NEW.TXT.\n\nFile already exists\n\nError code : 35"});
  EXPECT_EQ(HostNames(""), (Texts{"DST", "NEW.TXT", "OLD.TXT", "SRC"}));
  EXPECT_EQ(ReadHost(Host("NEW.TXT")), "appeared meanwhile");
  EXPECT_EQ(ReadHost(Host("OLD.TXT")), "old");
}

// A name the DOS view shows as an alias is named by its host path too.
TEST_F(FileFaults, AFailureBehindAnAliasNamesTheHostPath) {
  MakeDir("LONG");
  MakeFile("LONG/report final.docx", Bytes(50000, 3));
  MakeDir("OUT");
  std::string alias;
  dos::FindData found;
  for (int r = dos::FindFirst("D:\\LONG\\*.*", dos::kEveryEntry, found); r == 0; r = dos::FindNext(found)) {
    if (found.host == "report final.docx") alias = found.name;
  }
  ASSERT_NE(alias.find('~'), std::string::npos) << alias;
  dos::SetReadFault(1000, EIO);
  EXPECT_FALSE(CopyTree(Path("D:\\LONG").get(), Path("D:\\OUT").get(), "*.*", 1).ok());
  dos::SetReadFault(-1, 0);
  dos::SetWriteFault(1000, ENOSPC);
  EXPECT_FALSE(CopyTree(Path("D:\\LONG").get(), Path("D:\\OUT").get(), "*.*", 1).ok());
  EXPECT_EQ(Shown(), (Texts{"Failure in CopyFileI: read error D:\\LONG\\" + alias + "\n(" + Host("LONG/report final.docx") +
                                ").\n\nInput/output error\n\nError code : 23",
                            "Failure in CopyFileI: write error D:\\OUT\\" + alias + "\n(" + Host("OUT/report final.docx") +
                                ").\n\nNo space left on device\n\nError code : 28"}));
  EXPECT_EQ(HostNames("OUT"), Texts{});
}

}  // namespace
