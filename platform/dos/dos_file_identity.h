// Whether an open file is still the file its name names, as it was when it was opened.
//
// A reader that keeps a file open for a while (the file browser) takes the identity of its
// handle when it opens it and compares it later with the identity of the file the name
// names now: another device or inode (the file was replaced under its name), another size,
// or another modification or change time (to the nanosecond) means that the bytes it holds
// are no longer the file's.
//
//   dos::FileIdentity opened, now;
//   dos::IdentityOfHandle(h, opened);
//   ...
//   if (dos::IdentityOfPath("C:\\LOG\\A.TXT", now) == 0 && now != opened) ... read anew
#pragma once
#include <time.h>

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_tree.h"

namespace dos {

struct FileIdentity {
  EntryId id;
  std::int64_t size = 0;
  struct timespec modified {};
  struct timespec changed {};  // the inode's change time: also a write that restored the times
  bool operator==(const FileIdentity& other) const;
};

// The identity of an open file.
int IdentityOfHandle(int handle, FileIdentity& identity);
// The identity of the file a DOS path names now (links followed, as Open follows them):
// 0, or -1 with error 2 or 3 when it does not exist.
int IdentityOfPath(std::string_view dosPath, FileIdentity& identity);

}  // namespace dos
