// A small writer of tar archives for tests, byte by byte, so that a test can make the tars no
// well-behaved tool writes: names that climb out ("../x") or are rooted ("/x"), links that
// point out of the tree with members stored through them, device nodes, hard links, and
// members whose header declares more bytes than the archive holds.
//
//   std::vector<fixtures::TarMember> m = {{"a.txt", "hello\n"}, {"../evil", "x"}};
//   WriteFile(path, fixtures::TarBytes(m));
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct TarMember {
  std::string name;
  std::string data;
  char type = '0';            // '0' file, '1' hard link, '2' symbolic link, '3' character device, '5' directory, '6' FIFO
  std::string linkName;       // the target of a link
  int64_t declaredSize = -1;  // the size the header gives; -1: the data's own
  int64_t mtime = 946684800;  // 2000-01-01 00:00:00 UTC
};

// The archive: a ustar header per member, its data padded to 512 bytes, two zero blocks at the
// end. A member whose declared size is larger than its data ends the archive there (cut off).
std::string TarBytes(const std::vector<TarMember>& members);

}  // namespace fixtures
