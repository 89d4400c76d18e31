// What a copy takes over from its source besides the bytes, as `cp -a` does: the time stamps,
// the mode with its setuid, setgid and sticky bits, the owner and group (when running as
// root), and the extended attributes, POSIX ACLs among them.
//
// The order matters and is kept here, in one place: the owner first (a change of owner
// clears the setuid and setgid bits and file capabilities), then the mode, then the extended
// attributes (an ACL set after the mode keeps its own mask; a mode set after the ACL would
// write the group bits into the mask). What a file system or this user refuses (an xattr
// namespace such as `trusted.*` for an ordinary user, ACLs on a file system without them, an
// owner only root may give) is left out without failing the copy, but never so that the copy
// grants more than its source: a setuid or setgid bit stays only with the owner or group it
// was given for, and an ACL that cannot be set narrows the group bits to what the ACL gave
// the owning group.
//
//   dos::FileStamp stamp;
//   int in = dos::OpenEntry(from, host, &stamp);
//   ... write the bytes to out ...
//   dos::CopyMetadata(in, out);
//   dos::SetFileStamp(out, stamp);
#pragma once
#include <time.h>

#include <cstdint>
#include <string_view>

namespace dos {

// An open file's or directory's stamp as a copy takes it over, and what tells whether it
// changed meanwhile (size and the time of the last change of any kind).
struct FileStamp {
  struct timespec accessed {};
  struct timespec modified {};
  struct timespec changed {};  // the inode's change time: any write, also one that restored the times
  std::int64_t size = 0;
  std::int64_t allocated = 0;  // the bytes its blocks take: fewer than its size, it has holes
  unsigned mode = 0644;  // rwx for user, group and others, and the setuid, setgid and sticky bits
};

// True when the two stamps of one file say it was changed in between (size, modification
// or change time differ).
bool StampsDiffer(const FileStamp& before, const FileStamp& after);

// The stamp of an open file or directory.
int StampOfHandle(int handle, FileStamp& stamp);
// Gives the open file (or directory) the stamp's times, to the nanosecond (as cp -p).
int SetFileStamp(int handle, const FileStamp& stamp);
// Sets the permission bits of an open file or directory, the setuid, setgid and sticky bits
// too (set them after any change of owner, which clears them).
int SetMode(int handle, unsigned mode);

// Gives the open file or directory `toHandle` the owner and group (when running as root; an
// ordinary user keeps the group where it may), the mode and the extended attributes of
// `fromHandle`; ACLs that `toHandle` inherited from its directory and the source lacks are
// removed. 0, or -1 with LastError() set when the host failed (a full disk, an I/O error);
// refusals are skipped as the file header says.
int CopyMetadata(int fromHandle, int toHandle);

// The same for entries that cannot be opened for it: the link or special file `fromName` of
// the open directory `fromDirectory` and `toName` of `toDirectory` (a link keeps its owner
// and extended attributes; a link has no mode of its own).
int CopyEntryMetadata(int fromDirectory, std::string_view fromName, int toDirectory, std::string_view toName);

}  // namespace dos
