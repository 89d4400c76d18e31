// Work on the deep stack: it runs to its end while the caller waits, and what the stack's
// preparation does to the descriptor table leaves every descriptor as it was.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos_deep_stack.h"

namespace {

// The descriptors open now, with what each is (its target in /proc).
std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> open;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return open;
  const int own = dirfd(d);
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' || std::stoi(e->d_name) == own) continue;
    char target[4096] = {};
    const std::string path = std::string("/proc/self/fd/") + e->d_name;
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    open.push_back(std::string(e->d_name) + " " + (n > 0 ? std::string(target, std::size_t(n)) : "?"));
  }
  closedir(d);
  std::sort(open.begin(), open.end());
  return open;
}

TEST(DeepStack, WorkRunsToItsEndAndLeavesTheDescriptorsAsTheyWere) {
  int kept = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(kept, 0);
  const std::vector<std::string> before = OpenDescriptors();
  int levels = 0;
  // Deeper than the caller's levels, so the deep stack is made and used.
  std::function<void(int)> descend = [&](int depth) {
    levels = depth;
    if (depth < 40) dos::DescendOnDeepStack(depth + 1, [&] { descend(depth + 1); });
  };
  descend(0);
  EXPECT_EQ(levels, 40);
  EXPECT_EQ(OpenDescriptors(), before);
  close(kept);
}

}  // namespace
