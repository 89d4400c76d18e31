// The per-test drive fixture: D: and E: mounted on fresh host directories.
#include "dos_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// Returns an empty string on failure, which SetUp and RemoveTree both check for. An empty TMPDIR
// counts as unset. mkdtemp replaces the X's inside pattern itself, so the same string is then the
// path.
std::string MakeTempDir(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tevdos-" + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  // The chmod comes first because tests leave directories at mode 0, which rm could not enter as
  // an ordinary user.
  std::string command = "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
  if (system(command.c_str()) != 0) {
  }
}

void DosDriveTest::SetUp() {
  root_ = MakeTempDir("d");
  root2_ = MakeTempDir("e");
  ASSERT_FALSE(root_.empty());
  ASSERT_EQ(dos::InitFromTable("D=" + root_ + ";E=" + root2_), 0);
}

void DosDriveTest::TearDown() {
  // A test may have left the process inside one of the trees, so it steps out before they are
  // removed.
  if (chdir("/") != 0) {
  }
  dos::InitFromTable("");
  RemoveTree(root_);
  RemoveTree(root2_);
}

void DosDriveTest::MakeFile(const std::string& relative, const std::string& content) {
  std::ofstream out(Host(relative), std::ios::binary);
  out << content;
  // A fatal assertion in a helper leaves only the helper, and the test goes on. The parent
  // directory must exist already.
  ASSERT_TRUE(out.good()) << relative;
}

void DosDriveTest::MakeDir(const std::string& relative) { ASSERT_EQ(mkdir(Host(relative).c_str(), 0755), 0); }

// An empty file and one that cannot be opened both give "".
std::string DosDriveTest::ReadHost(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DosDriveTest::ReadDos(const std::string& dosPath) {
  int h = dos::Open(dosPath);
  if (h < 0) {
    ADD_FAILURE() << "cannot open " << dosPath << ": error " << dos::LastError();
    return {};
  }
  std::string out;
  char buf[256];
  for (std::int64_t n; (n = dos::Read(h, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  dos::Close(h);
  return out;
}

void DosDriveTest::SetMtime(const std::string& relative, time_t seconds, long nanoseconds) {
  struct timespec t[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  // With this flag a symbolic link is stamped itself and its target is left alone.
  ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
}
