// File handles and directory entries: open, create, read, write, seek, duplicate, stamp;
// make and remove directories, delete and rename.
//
// Handles are host file descriptors; opened files are closed in children (close-on-exec),
// except what Dup2 puts onto standard output or error, which a child inherits as on DOS.
// Every call returns 0 (or a count, a handle, a position) on success and -1 on failure, with
// the DOS error number in LastError(): 2 no such file, 3 a directory on the way missing (or a
// name DOS cannot hold), 4 no free handle, 5 refused, 17 rename across drives ...
//
//   int h = dos::Open("C:\\WORK\\A.TXT");
//   char buf[4096];
//   for (std::int64_t n; (n = dos::Read(h, buf, sizeof buf)) > 0;) ...
//   dos::Close(h);
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dos {

enum SeekOrigin { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// Opens an existing regular file for reading (binary). Anything else (directory, FIFO,
// device, socket) is refused with error 5 without ever being opened, so nothing can hang.
int Open(std::string_view path);

// Creates a file, or truncates an existing regular file, for reading and writing (binary,
// permissions 0666 less the umask). A directory or special file is refused with error 5; a
// new name DOS cannot hold (not valid 8.3) with error 3.
int Create(std::string_view path);

// Reads up to `count` bytes: the number read, 0 at end of file, -1 on failure.
std::int64_t Read(int handle, void* buffer, std::size_t count);
// The same from the file offset `at`, leaving the handle's own position where it was (one
// call of the host instead of a seek and a read).
std::int64_t ReadAt(int handle, void* buffer, std::size_t count, std::int64_t at);

// Copies up to `count` bytes from one open file to another inside the host (no trip through
// the program's memory): the number copied, 0 at the end of the source, -1 on failure
// (LastError: 28 a full disk, 27 a file-size limit, 23 a read error ...), or -2 when the host
// cannot copy between these two files this way (the caller copies through a buffer).
std::int64_t CopyRange(int from, int to, std::size_t count);

// The data of a file with holes (a sparse file): the first extent of data at or after `at`,
// from `start` to `end` (where the next hole or the end of the file begins). 1 when there is
// one, 0 when only a hole (or nothing) follows `at`, -1 on failure. On a file system that
// does not tell holes, the whole rest of the file is data.
int NextDataExtent(int handle, std::int64_t at, std::int64_t& start, std::int64_t& end);

// Sets the size of a file open for writing: cut, or grown by a hole.
int SetFileSize(int handle, std::int64_t size);

#ifdef TEV_TEST_SEAMS
// The fault seams of test builds.
//
// For tests: after `bytes` more bytes have been read by Read, every Read fails with the host
// error `hostErrno` (EIO: a disk that fails part way) until the fault is cleared with -1.
// With `hostErrno` 0 the read waits instead (a stalled disk) until a signal handler clears
// the fault (SetReadFault(-1, 0)), or for ever.
void SetReadFault(std::int64_t bytes, int hostErrno);
// For tests: after `bytes` more bytes have been written by Write or CopyRange, every write
// fails with the host error `hostErrno` (ENOSPC, EIO) until the fault is cleared with -1.
// While it is set, CopyRange leaves the copying to Write (it gives -2).
void SetWriteFault(std::int64_t bytes, int hostErrno);
// For tests: the next Close of a handle that Write or CopyRange wrote to fails with the host
// error `hostErrno` (ENOSPC or EIO: delayed allocation, a network file system), the handle
// being closed all the same, as the host does; 0 clears the fault.
void SetCloseFault(int hostErrno);
#endif

// Writes all `count` bytes: `count`, or -1 (e.g. error 28 when the disk is full).
std::int64_t Write(int handle, const void* buffer, std::size_t count);

int Close(int handle);

// Moves the file position; returns the new position from the start, or -1.
std::int64_t Seek(int handle, std::int64_t offset, int origin);
std::int64_t Tell(int handle);

// A new handle for the same open file (the lowest free one, not inherited by children).
int Dup(int handle);
// Makes `target` (e.g. 1 or 2) a duplicate of `handle`, inherited by children. Returns `target`.
int Dup2(int handle, int target);

// Lets the process hold as many handles as the host allows (the soft limit raised to the hard
// one). A tree copy holds a few directory handles per level it is in, so a tree thousands of
// levels deep needs more than the usual 1024. Called once at start; children inherit it.
void RaiseHandleLimit();

// The DOS time and date words of an open file's local modification time.
int GetFileTime(int handle, std::uint16_t& time, std::uint16_t& date);
// Sets an open file's modification time from DOS words (local time).
int SetFileTime(int handle, std::uint16_t time, std::uint16_t date);
// Gives `to` the exact host modification time of `from` (to the nanosecond, as cp -p).
int CopyFileTime(int from, int to);

// Makes a directory; an existing entry of that name gives error 5. A component that was typed
// (ArgumentToDosPath) is made as typed, case kept, and may be any valid host name. Making
// "C:\TEVTMP.$$$" makes this run's private temporary directory.
int MakeDirectory(std::string_view path);

// Removes an empty directory (error 5 when not empty, 16 for the current directory of its
// drive, 5 for a drive's root). A link to a directory is removed itself, never its target.
int RemoveDirectory(std::string_view path);

// Deletes a file or link (the link itself, never what it points at). A directory, or a file
// not writable by this user (read-only as DOS sees it), is refused with error 5.
int Delete(std::string_view path);

// Renames or moves an entry within one drive: error 17 across drives; error 35 when the new
// name already names an entry (its alias included): nothing is ever replaced.
int Rename(std::string_view from, std::string_view to);

}  // namespace dos
