// The directory-model fixture: private drives, dated files, the cache drain, row text.
#include "model_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "foundation/dfstream.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "foundation/tool.h"
#include "foundation/xy.h"
#include "platform/dos/dos.h"

namespace {

// Gives each test two temporary directories mounted as D: and E:, and renders model items as plain
// text. SetUp creates and mounts the roots; TearDown drains the caches, unmounts and deletes them.
// MakeFile and SetStamp give files exact sizes and times so that rows can be compared literally.
// MakeTemp returns an empty string on failure, which SetUp turns into a failed assertion.
std::string MakeTemp(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tevmodel-" + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::string command = "rm -rf '" + path + "'";
  if (system(command.c_str()) != 0) {
  }
}

}  // namespace

void ModelTest::SetUp() {
  rootD_ = MakeTemp("d");
  rootE_ = MakeTemp("e");
  ASSERT_FALSE(rootD_.empty());
  ASSERT_FALSE(rootE_.empty());
  ASSERT_EQ(dos::InitFromTable("D=" + rootD_ + ";E=" + rootE_), 0);
}

void ModelTest::TearDown() {
  DrainCaches();
  // Leaves the trees before they are removed, in case the working directory lies inside one.
  if (chdir("/") != 0) {
  }
  dos::InitFromTable("");
  RemoveTree(rootD_);
  RemoveTree(rootE_);
}

void ModelTest::SetStamp(const std::string& hostPath, const char* stamp) {
  struct tm t = {};
  ASSERT_EQ(sscanf(stamp, "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                   &t.tm_min, &t.tm_sec),
            6);
  // The tm structure counts years from 1900 and months from 0, so 1994-05 becomes 94 and 4. The -1
  // below lets mktime decide on daylight saving.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  t.tm_isdst = -1;
  time_t when = mktime(&t);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << hostPath;
}

void ModelTest::MakeFile(const std::string& hostPath, long size, const char* stamp) {
  {
    // The inner block closes the stream before the stamp is set; a later flush would move the
    // modification time again.
    std::ofstream out(hostPath, std::ios::binary);
    out << std::string(std::size_t(size), 'x');
    ASSERT_TRUE(out.good()) << hostPath;
  }
  SetStamp(hostPath, stamp);
}

void ModelTest::MakeDir(const std::string& hostPath) {
  ASSERT_EQ(mkdir(hostPath.c_str(), 0755), 0) << hostPath;
}

void DrainCaches() {
  while (TheLRUHeap().MDropI() != 0) {
  }
}

std::string RowText(Tool* tool, Item* item, int width, int height) {
  DFStream stream(MakeXY(width, height));
  WriteItem(tool, item, stream);
  Ref<XY> size(stream.FittedSize());
  const CharGrid& grid = stream.Grid();
  std::string text;
  for (int row = 0; row < size->y; ++row) {
    std::string line(reinterpret_cast<const char*>(grid.Row(row)), std::size_t(grid.Width()));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
    // The break goes in before the row, so blank rows survive and no newline trails.
    if (row > 0) text += "\n";
    text += line;
  }
  return text;
}
