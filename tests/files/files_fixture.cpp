// The per-test drive for the file-system services.
#include "files_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/block_heap.h"
#include "foundation/lru_heap.h"
#include "platform/dos/dos.h"

// Gives each test an empty host directory that the DOS layer serves as drive D:, and takes it away
// afterwards. SetUp extends PATH, creates the directory and then maps the drive to it; TearDown
// drains the caches and drops the mapping before the tree is deleted.
std::string MakeHostTempDir(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tevfiles-" + tag + "-XXXXXX";
  // mkdtemp writes the unique name over the six X's in place; on failure the empty result stops
  // SetUp at its assertion.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void RemoveHostTree(const std::string& path) {
  if (path.empty()) return;
  // Write permission comes back first, since rm cannot empty a directory that lacks it.
  std::string command = "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
  if (system(command.c_str()) != 0) {
  }
}

void PutBuildProgramsOnPath() {
  // Set once per process, or PATH would grow with every test.
  static bool done = false;
  if (done) return;
  done = true;
  std::string old = getenv("PATH") ? getenv("PATH") : "";
  std::string path = std::string(TEV_BINARY_DIR) + ":" + TEV_BINARY_DIR + "/tests/programs:" + old;
  setenv("PATH", path.c_str(), 1);
}

std::string TakeText(char* text) {
  std::string s = text != nullptr ? text : "(null)";
  FreeBlock(text);
  return s;
}

void FilesTest::SetUp() {
  PutBuildProgramsOnPath();
  root_ = MakeHostTempDir("d");
  ASSERT_FALSE(root_.empty());
  ASSERT_EQ(dos::InitFromTable("D=" + root_), 0);
}

void FilesTest::TearDown() {
  DrainCaches();
  if (chdir("/") != 0) {
  }
  dos::InitFromTable("");
  RemoveHostTree(root_);
}

void FilesTest::MakeFile(const std::string& relative, const std::string& content) {
  std::ofstream out(Host(relative), std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << relative;
}

void FilesTest::MakeDir(const std::string& relative) {
  ASSERT_EQ(mkdir(Host(relative).c_str(), 0755), 0);
}

std::string FilesTest::ReadHost(const std::string& hostPath) const {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void DrainCaches() {
  while (TheLRUHeap().MDropI() != 0) {
  }
}
