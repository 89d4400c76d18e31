// Starting programs: search order, arguments without a shell, inherited handles and
// environment; the private temporary directory of two runs at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>

#include "dos_fixture.h"

namespace {

using DosProcess = DosDriveTest;

// readlink adds no terminating zero, so the string is built from the returned length; a failed
// call yields an empty path.
std::string ExeDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/'));
}

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream out(path);
  out << "#!/bin/sh\n" << body << "\n";
  // Closed before use, because Linux refuses to execute a file that is still open for writing.
  out.close();
  chmod(path.c_str(), 0755);
}

TEST_F(DosProcess, ExecutableDirectoryComesBeforePath) {
  // The executable's directory lies outside root_, so the process id keeps simultaneous runs from
  // overwriting each other's probe.
  std::string name = "dosprobe" + std::to_string(getpid());
  std::string inExe = ExeDir() + "/" + name + ".exe";
  std::string inPath = root_ + "/" + name;
  // The exit codes tell which copy ran: 7 for the one beside the executable, 9 for the one on
  // PATH.
  WriteScript(inExe, "exit 7");
  WriteScript(inPath, "exit 9");
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (root_ + ":" + oldPath).c_str(), 1);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(dos::FindProgram(upper + ".EXE"), inExe);
  EXPECT_EQ(dos::Spawn({upper + ".EXE"}), 7);
  // With this copy gone the same request has to fall through to PATH; it also clears the file from
  // the shared directory.
  unlink(inExe.c_str());
  EXPECT_EQ(dos::FindProgram(upper + ".EXE"), inPath);  // "X.EXE" also finds a Linux "x"
  EXPECT_EQ(dos::Spawn({upper}), 9);
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(dos::Spawn({"NO-SUCH-PROGRAM-" + upper}), -1);
  EXPECT_EQ(dos::LastError(), 2);
}

TEST_F(DosProcess, ArgumentsReachTheChildExactlyAndOutputCanBeCaptured) {
  std::string script = root_ + "/echoargs";
  WriteScript(script, "for a in \"$@\"; do printf '<%s>' \"$a\"; done; echo err >&2; pwd; echo \"$DOSDRIVES\"");
  ASSERT_EQ(dos::ChangeDirectory("D:\\"), 0);
  ASSERT_EQ(dos::SelectDrive(3), 0);
  int capture = dos::Create("D:\\OUT.TXT");
  ASSERT_GE(capture, 0);
  // Text still buffered here would otherwise be flushed into OUT.TXT once descriptors 1 and 2 are
  // redirected.
  fflush(stdout);
  fflush(stderr);
  int savedOut = dos::Dup(1), savedErr = dos::Dup(2);
  dos::Dup2(capture, 1);
  dos::Dup2(capture, 2);
  dos::Close(capture);
  // A shell would split, run, expand or drop these arguments; the child must print each one
  // unchanged between angle brackets, the empty one as <>.
  int code = dos::Spawn({"D:\\ECHOARGS", "a b", "$(touch x)", "*", ""});
  // Restored before the expectations, so that a failure message reaches the real output and not
  // the capture file.
  dos::Dup2(savedOut, 1);
  dos::Dup2(savedErr, 2);
  dos::Close(savedOut);
  dos::Close(savedErr);
  EXPECT_EQ(code, 0);
  std::string out = ReadHost(Host("OUT.TXT"));
  EXPECT_EQ(out, "<a b><$(touch x)><*><>err\n" + root_ + "\n" + getenv("DOSDRIVES") + "\n");
  // A file named x would show that the $(touch x) argument had been executed.
  EXPECT_NE(access(Host("x").c_str(), F_OK), 0);
}

// Run by the test below as a child process: makes its temporary directory, tells the parent
// where it is, and waits for its standard input to close before it exits.
TEST(DosTempHelper, Child) {
  // The variable is set only by StartHelper, so an ordinary run of the whole suite skips this
  // test.
  const char* mode = getenv("TEV_DOS_TEMP_HELPER");
  if (!mode) GTEST_SKIP() << "helper of DosTemporary tests";
  dos::Init();
  if (std::string(mode) == "resolve") {
    std::printf("TEMP:%s\n", dos::ToHostPath("C:\\TEVTMP.$$$\\TMP3.$$$").value_or("?").c_str());
    std::fflush(stdout);
    return;
  }
  ASSERT_EQ(dos::MakeDirectory("C:\\TEVTMP.$$$"), 0);
  int h = dos::Create("C:\\TEVTMP.$$$\\TMP1.$$$");
  ASSERT_GE(h, 0);
  dos::Close(h);
  std::printf("TEMP:%s\n", dos::TemporaryHostDirectory()->c_str());
  // Standard output is a pipe here and therefore fully buffered; without the flush the parent
  // would wait for the line while this process waits for the parent.
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
}

struct Helper {
  FILE* out = nullptr;
  int in = -1;
  pid_t pid = -1;
};

Helper StartHelper(const char* mode) {
  int toChild[2], fromChild[2];
  Helper h;
  // Close-on-exec keeps a second helper from inheriting the first one's pipe ends. If it held a
  // copy of a.in, closing that in the parent would not give the first helper end of file. The dup2
  // copies on 0 and 1 do stay open across exec.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return h;
  h.pid = fork();
  if (h.pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    setenv("TEV_DOS_TEMP_HELPER", mode, 1);
    execl("/proc/self/exe", "test", "--gtest_filter=DosTempHelper.Child", static_cast<char*>(nullptr));
    // Reached only if exec fails; leaves without running the exit handlers copied from the parent.
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  h.in = toChild[1];
  h.out = fdopen(fromChild[0], "r");
  return h;
}

// The helper's answer: its line that starts with "TEMP:" (the test framework prints too).
std::string ReadLine(FILE* f) {
  char buf[PATH_MAX] = {};
  while (fgets(buf, sizeof buf, f)) {
    std::string s = buf;
    if (s.compare(0, 5, "TEMP:") != 0) continue;
    s.erase(0, 5);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // End of output without an answer gives an empty string, which the callers' checks report as a
  // failure.
  return {};
}

int Finish(Helper& h) {
  // Closing the pipe ends the helper's read loop. Its remaining output is then drained to end of
  // file before waiting, so it cannot block on a full pipe. A helper killed by a signal gives -1.
  close(h.in);
  char buf[256];
  while (fgets(buf, sizeof buf, h.out)) {
  }
  fclose(h.out);
  int status = 0;
  waitpid(h.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DosTemporary, TwoRunsAtOnceGetDifferentDirectoriesBothRemovedAtExit) {
  // Cleared so that neither helper inherits a directory through the environment.
  unsetenv(dos::kTemporaryDirectoryVariable);
  Helper a = StartHelper("make"), b = StartHelper("make");
  // Both answers are read before either helper is finished, so the two are alive together when
  // their directories are compared.
  std::string da = ReadLine(a.out), db = ReadLine(b.out);
  ASSERT_FALSE(da.empty());
  ASSERT_FALSE(db.empty());
  EXPECT_NE(da, db);
  struct stat st;
  EXPECT_EQ(stat((da + "/TMP1.$$$").c_str(), &st), 0);
  EXPECT_EQ(stat((db + "/TMP1.$$$").c_str(), &st), 0);
  EXPECT_EQ(Finish(a), 0);
  EXPECT_NE(stat(da.c_str(), &st), 0);  // a's exit removed a's directory only
  EXPECT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(Finish(b), 0);
  EXPECT_NE(stat(db.c_str(), &st), 0);
}

TEST(DosTemporary, AChildResolvesTheParentsTemporaryFiles) {
  unsetenv(dos::kTemporaryDirectoryVariable);
  dos::InitFromTable("");
  // Resolved before the helper is forked, so the helper starts with the environment this process
  // has by then.
  std::optional<std::string> mine = dos::ToHostPath("C:\\TEVTMP.$$$\\TMP3.$$$");
  ASSERT_TRUE(mine);
  Helper c = StartHelper("resolve");
  EXPECT_EQ(ReadLine(c.out), *mine);
  EXPECT_EQ(Finish(c), 0);
  std::optional<std::string> dir = dos::TemporaryHostDirectory();
  ASSERT_TRUE(dir);
  struct stat st;
  EXPECT_EQ(stat(dir->c_str(), &st), 0);  // the child left the parent's directory alone
  // Removed explicitly, because the check that it is gone must run before this process exits.
  dos::RemoveTemporaryDirectory();
  EXPECT_NE(stat(dir->c_str(), &st), 0);
}

}  // namespace
