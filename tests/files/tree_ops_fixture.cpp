// The copy, delete and rename tests' fixture.
#include "tree_ops_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "../support/child_process.h"
#include "foundation/block_heap.h"
#include "foundation/hash_package.h"

void TreeOpsTest::SetUp() {
  FilesTest::SetUp();
  DrainCaches();
  blocksBefore_ = TheHeap().BlocksInUse();
  hashUsersBefore_ = TheHashPackage().UserCount();
}

void TreeOpsTest::TearDown() {
  DrainCaches();
  EXPECT_EQ(TheHeap().BlocksInUse(), blocksBefore_) << "blocks left in the heap";
  EXPECT_EQ(TheHashPackage().UserCount(), hashUsersBefore_) << "items left in the hash package";
  FilesTest::TearDown();
}

bool TreeOpsTest::Exists(const std::string& relative) const {
  struct stat st;
  return lstat(Host(relative).c_str(), &st) == 0;
}

std::vector<std::string> TreeOpsTest::Shown() const {
  std::vector<std::string> texts;
  for (const auto& e : log_.entries) texts.push_back(e.question == -1 ? "notice: " + e.text : e.text);
  return texts;
}

void TreeOpsTest::SetTime(const std::string& relative, std::time_t seconds, long nanoseconds) {
  struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

struct timespec TreeOpsTest::TimeOf(const std::string& relative) const {
  struct stat st {};
  lstat(Host(relative).c_str(), &st);
  return st.st_mtim;
}

void TreeOpsTest::Link(const std::string& target, const std::string& relative) {
  ASSERT_EQ(symlink(target.c_str(), Host(relative).c_str()), 0);
}

std::string TreeOpsTest::RunUnprivileged(const std::function<void()>& body) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0) {
    std::string command = "chown -R " + std::to_string(kNobody) + ":" + std::to_string(kNobody) +
                          " '" + root_ + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
  }
  ChildResult r = RunInChild([&] {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(70);
    body();
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  return r.standardOutput;
}
