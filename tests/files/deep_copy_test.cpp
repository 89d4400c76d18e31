// A tree copy thousands of levels deep: the copy holds a few directory handles per level it is
// in, so it must finish under the usual limit of 1024 handles once the program has raised it
// to what the host allows, as tev does at start; it and its survey recurse once per level, on
// a stack of their own (sanitizer builds, whose frames are larger, show it soonest); and the
// copy must equal its source.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/child_process.h"
#include "writes/copy_survey.h"
#include "writes/copy_tree.h"
#include "interaction/message_box.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"

namespace {

using DeepCopy = TreeOpsTest;
using Texts = std::vector<std::string>;

// Each entry of a tree as find prints it (depth, kind, mode, size, name), from its top: find
// walks by handles, so a path longer than the host takes in one call is no trouble.
std::string Listing(const std::string& top) {
  std::string command = "cd '" + top + "' && find . -printf '%d %y %m %s %f\\n' | sort";
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
  }
  return text;
}

TEST_F(DeepCopy, ATreeThreeThousandLevelsDeepCopiesWholeUnderTheUsualHandleLimit) {
  MakeDir("T");
  ASSERT_NO_FATAL_FAILURE(MakeDeepTree(Host("T"), 3000, false));
  MakeDir("COPY");
  ChildResult r = RunInChild([&] {
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 16384) {
      std::printf("SKIP the host allows only %llu handles", (unsigned long long)limit.rlim_max);
      return;
    }
    limit.rlim_cur = 1024;  // what a login session starts with
    setrlimit(RLIMIT_NOFILE, &limit);
    dos::RaiseHandleLimit();
    MessageLog log;
    CopySurvey survey;
    SurveyCopy(ParsePath("D:\\T").get(), ParsePath("D:\\COPY").get(), "*.*", 0, survey);
    std::printf("%d %d", survey.ReplacesAnything() ? 1 : 0,
                (CopyTree(ParsePath("D:\\T").get(), ParsePath("D:\\COPY").get(), "*.*", 1).ok() ? 0 : 1));
  });
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  if (r.standardOutput.rfind("SKIP", 0) == 0) GTEST_SKIP() << r.standardOutput;
  EXPECT_EQ(r.standardOutput, "0 0");
  EXPECT_EQ(Listing(Host("COPY")), Listing(Host("T")));
  EXPECT_NE(Listing(Host("T")).find("3001 f 644 1 bottom.txt"), std::string::npos);
}

// The copy and its survey recurse once per level into trees they copy, replace and count;
// only their first levels may take the program's own stack. With that stack held to 256 KB
// (far less than 3,000 levels of either need), trees 3,000 levels deep are surveyed and copied: a replaced one
// (each level compared), one only the destination holds inside a replaced subdirectory, and
// one a file replaces (both counted), then the copy itself.
TEST_F(DeepCopy, DeepTreesAreSurveyedAndCopiedWithLittleOfTheProgramsOwnStack) {
  MakeDir("T");
  ASSERT_NO_FATAL_FAILURE(MakeDeepTree(Host("T"), 3000, false));
  MakeFile("T/x", "a file where a deep directory stands");
  MakeDir("T/s");
  MakeDir("COPY");
  ASSERT_NO_FATAL_FAILURE(MakeDeepTree(Host("COPY"), 3000, false));
  MakeDir("COPY/x");
  ASSERT_NO_FATAL_FAILURE(MakeDeepTree(Host("COPY/x"), 3000, false));
  MakeDir("COPY/s");
  MakeDir("COPY/s/gone");
  ASSERT_NO_FATAL_FAILURE(MakeDeepTree(Host("COPY/s/gone"), 3000, false));
  ChildResult r = RunInChild([&] {
    struct rlimit stack = {256 << 10, 256 << 10};
    if (setrlimit(RLIMIT_STACK, &stack) != 0) {
      std::printf("SKIP the stack limit cannot be lowered");
      return;
    }
    MessageLog log;
    CopySurvey survey;
    SurveyCopy(ParsePath("D:\T").get(), ParsePath("D:\COPY").get(), "*.*", 0, survey);
    CopyOptions options;
    options.kindChanges = survey.Consent();
    std::printf("%lld %lld %lld %zu %lld %d", (long long)survey.directoriesReplaced,
                (long long)survey.entriesReplaced, (long long)survey.onlyInDestination, survey.kindChanges.size(),
                survey.kindChanges.empty() ? -1ll : (long long)survey.kindChanges[0].entries,
                (CopyTree(ParsePath("D:\T").get(), ParsePath("D:\COPY").get(), "*.*", 1, options).ok() ? 0 : 1));
  });
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  if (r.standardOutput.rfind("SKIP", 0) == 0) GTEST_SKIP() << r.standardOutput;
  // d and s replaced wholly; 2,999 subdirectories and bottom.txt below d replaced; gone, its
  // 3,000 subdirectories and bottom.txt only in the destination; x's 3,001 entries counted.
  EXPECT_EQ(r.standardOutput, "2 3000 3002 1 3001 0");
  EXPECT_EQ(Listing(Host("COPY")), Listing(Host("T")));
}

// Where the host allows no more handles than the copy needs, the copy fails: the old
// destination stays as it was and nothing of the half-built tree is left, however deep it got.
TEST_F(DeepCopy, ACopyThatRunsOutOfHandlesDeepDownLeavesTheOldDestinationAndNoTemporary) {
  MakeDir("T");
  ASSERT_NO_FATAL_FAILURE(MakeDeepTree(Host("T"), 3000, false));
  MakeDir("COPY");
  MakeDir("COPY/d");
  MakeFile("COPY/d/old.txt", "the old tree");
  const std::string before = Listing(Host("COPY"));
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers test whether memory is readable through a pipe of their own: with every
  // handle taken they take a sound object for a broken one.
  GTEST_SKIP() << "the sanitizers' own checks need free file handles";
#endif
  ChildResult r = RunInChild([&] {
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_NOFILE, &limit);
    dos::RaiseHandleLimit();  // nothing to raise: the hard limit is the soft one
    MessageLog log;
    std::printf("%d", (CopyTree(ParsePath("D:\\T").get(), ParsePath("D:\\COPY").get(), "*.*", 1).ok() ? 0 : 1));
  });
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(r.standardOutput, "1");
  EXPECT_EQ(Listing(Host("COPY")), before);
  EXPECT_EQ(HostNames("COPY"), (Texts{"d"}));
}

// A subdirectory replaced wholly goes wholly, however deep the old one was: nothing of it
// stays behind under a hidden name.
TEST_F(DeepCopy, AReplacedSubdirectoryFarDeeperThanItsReplacementGoesWholly) {
  MakeDir("SRC");
  MakeDir("SRC/d");
  MakeFile("SRC/d/new.txt", "the new tree");
  MakeDir("COPY");
  ASSERT_NO_FATAL_FAILURE(MakeDeepTree(Host("COPY"), 300, false));
  MessageLog log;
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\COPY").get(), "*.*", 1).ok());
  EXPECT_EQ(Listing(Host("COPY")), Listing(Host("SRC")));
}

// A message names the entry it is about at any depth: below the levels on the program's own
// stack, and at a level after one of its subdirectories was copied further down. The source
// is a chain L1\...\L20 holding a socket at its bottom (told and left out), and L19 holds
// a directory Z where the old destination holds a file Z (refused: the replaced subdirectory
// A fails and stays as it was).
TEST_F(DeepCopy, MessagesNameTheirEntriesAtEveryDepth) {
  std::string chain = "T/A", oldChain = "COPY/A", shownChain, shownOld;
  MakeDir("T");
  MakeDir(chain);
  MakeDir("COPY");
  MakeDir(oldChain);
  for (int i = 1; i <= 20; ++i) {
    const std::string name = "L" + std::to_string(i);
    chain += "/" + name;
    oldChain += "/" + name;
    shownChain += "\\" + name;
    if (i < 20) shownOld += "\\" + name;
    MakeDir(chain);
    MakeDir(oldChain);
    if (i == 19) {
      MakeDir(chain + "/Z");
      MakeFile(oldChain + "/Z", "a file where the copy would put a directory");
    }
  }
  // A socket's path must be short: it is made at the top and moved down.
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Host("sock");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(rename(socketPath.c_str(), Host(chain + "/SOCK").c_str()), 0);
  const std::string before = Snapshot(Host("COPY"));
  EXPECT_FALSE(CopyTree(Path("D:\\T").get(), Path("D:\\COPY").get(), "*.*", 1).ok());
  EXPECT_EQ(Shown(), (Texts{"D:\\T\\A" + shownChain + "\\SOCK\nis a socket.  It is not copied.",
                            "D:\\COPY\\A" + shownOld + "\\Z\nis a file; the copy would put a directory in its place.\n"
                            "A copy changes an entry's kind only when its question named the change, so it is left as it is."}));
  EXPECT_EQ(Snapshot(Host("COPY")), before);
  close(sock);
}

}  // namespace
