// Many entries looked at at once, on this thread and on helpers: each is found as it is (a
// link not followed, what is gone not found), in the order added; a stop ends the looks; and
// the directories' handles go with their batch.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dos_fixture.h"
#include "platform/dos/dos_look_many.h"

namespace {

using ManyLooksTest = DosDriveTest;

std::size_t OpenDescriptorCount() {
  std::size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (struct dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

struct Expected {
  std::string host;
  bool found, directory, regular;
  std::uint64_t size;
  dos::EntryId id;
};

// Three directories of many files (enough chunks for helpers), and in the first a link, a
// subdirectory, a FIFO and a name that is not there.
TEST_F(ManyLooksTest, EachEntryIsFoundAsItIsInTheOrderAdded) {
  std::vector<std::pair<std::string, std::vector<Expected>>> directories;
  for (const char* dir : {"A", "B", "C"}) {
    MakeDir(dir);
    std::vector<Expected> entries;
    for (int i = 0; i < 200; ++i) {
      const std::string name = "file " + std::to_string(i) + ".txt";
      MakeFile(std::string(dir) + "/" + name, std::string(std::size_t(i * 7 % 301), 'x'));
      entries.push_back({name, true, false, true, std::uint64_t(i * 7 % 301), {}});
    }
    directories.push_back({dir, entries});
  }
  ASSERT_EQ(symlink("file 1.txt", Host("A/link").c_str()), 0);
  MakeDir("A/sub");
  ASSERT_EQ(mkfifo(Host("A/fifo").c_str(), 0600), 0);
  auto& first = directories[0].second;
  first.insert(first.begin() + 50, {"link", true, false, false, 0, {}});
  first.insert(first.begin() + 100, {"sub", true, true, false, 0, {}});
  first.insert(first.begin() + 150, {"fifo", true, false, false, 0, {}});
  first.insert(first.begin() + 160, {"not there", false, false, false, 0, {}});
  for (auto& [dir, entries] : directories) {
    for (Expected& e : entries) {
      struct stat st;
      if (lstat(Host(dir + "/" + e.host).c_str(), &st) == 0)
        e.id = dos::EntryId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    }
  }

  dos::ManyLooks looks;
  for (auto& [dir, entries] : directories) {
    int handle = dos::OpenDirectory("D:\\" + dir);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(looks.BeginDirectory(handle));
    dos::CloseDirectory(handle);  // the looks keep a handle of their own
    for (const Expected& e : entries) looks.Add(e.host);
  }
  std::uint64_t stepped = 0;
  std::vector<std::pair<std::string, dos::LookedEntry>> seen;
  ASSERT_TRUE(looks.Run([&](std::uint64_t n) { return stepped += n, true; },
                        [&](std::string_view host, const dos::LookedEntry& e) { seen.push_back({std::string(host), e}); }));
  std::vector<Expected> all;
  for (auto& [dir, entries] : directories) all.insert(all.end(), entries.begin(), entries.end());
  EXPECT_EQ(stepped, all.size());
  ASSERT_EQ(seen.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].host);
    EXPECT_EQ(seen[i].first, all[i].host);
    EXPECT_EQ(seen[i].second.found, all[i].found);
    EXPECT_EQ(seen[i].second.directory, all[i].directory);
    EXPECT_EQ(seen[i].second.regular, all[i].regular);
    EXPECT_EQ(seen[i].second.size, all[i].size);
    if (all[i].found) {
      EXPECT_TRUE(seen[i].second.id == all[i].id);
    }
  }
}

TEST_F(ManyLooksTest, AStepThatSaysStopEndsTheLooksAndTheirHandlesGo) {
  MakeDir("A");
  for (int i = 0; i < 1000; ++i) MakeFile("A/f" + std::to_string(i));
  const std::size_t before = OpenDescriptorCount();
  {
    dos::ManyLooks looks;
    int handle = dos::OpenDirectory("D:\\A");
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(looks.BeginDirectory(handle));
    dos::CloseDirectory(handle);
    for (int i = 0; i < 1000; ++i) looks.Add("f" + std::to_string(i));
    int used = 0;
    EXPECT_FALSE(looks.Run([](std::uint64_t) { return false; }, [&](std::string_view, const dos::LookedEntry&) { ++used; }));
    EXPECT_EQ(used, 0);
    looks.Clear();
  }
  // A helper that was at work lets the batch, and its handle, go once it sees the stop.
  for (int i = 0; i < 200 && OpenDescriptorCount() != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
