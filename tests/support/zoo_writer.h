// A writer of small ZOO archives for test fixtures.
//
// Real ZOO archivers are not packaged for Debian, so tests build their ZOO fixtures here:
// a version 2 archive header, one type-2 directory entry per member (short name, long name,
// directory name, DOS date and time, CRC-16) and the members' bytes stored uncompressed,
// ended by the empty directory entry that readers stop at.
//
//   fixtures::WriteZooArchive("/tmp/t/A.ZOO", {{"sub/a.txt", "alpha\n", {1994, 3, 12, 14, 5, 22}}});
#pragma once
#include <string>
#include <vector>

namespace fixtures {

// A local date and time as DOS stores it (years 1980-2107, seconds rounded down to even).
struct ZooStamp {
  int year = 1994, month = 3, day = 12, hour = 14, minute = 5, second = 22;
};

struct ZooMember {
  std::string path;  // inner path with "/" between directories, e.g. "sub/a.txt"
  std::string data;
  ZooStamp stamp;
};

// Writes the archive; false when the file cannot be written.
bool WriteZooArchive(const std::string& hostPath, const std::vector<ZooMember>& members);

}  // namespace fixtures
