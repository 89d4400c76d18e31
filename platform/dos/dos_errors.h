// DOS error numbers for host failures.
//
// Every service of the layer reports failure like the C library did on DOS: it returns -1 (or
// another documented failure value) and leaves the DOS error number in LastError(). Host errno
// values map onto the program's own error table (ENOENT 2, a missing directory on the way 3,
// EMFILE 4, EACCES/EPERM/ENOTEMPTY 5, ENOMEM 8, EXDEV 17, EEXIST 35 ...); host errors that DOS
// lacks take the free numbers 23-32, whose texts ExtraErrorText gives.
#pragma once

namespace dos {

// The error numbers the layer reports.
enum Error : int {
  kNoError = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,        // ENOENT
  kPathNotFound = 3,        // a directory on the way is missing, ENOTDIR
  kTooManyOpenFiles = 4,    // EMFILE, ENFILE: no free handle
  kAccessDenied = 5,        // EACCES, EPERM, ENOTEMPTY, EISDIR, refused by the layer
  kBadHandle = 6,           // EBADF
  kNotEnoughMemory = 8,     // ENOMEM
  kInvalidFormat = 11,
  kNoSuchDevice = 15,       // unknown drive, ENODEV, ENXIO
  kCurrentDirectory = 16,
  kNotSameDevice = 17,      // rename across drives, EXDEV
  kNoMoreFiles = 18,        // find next past the last entry
  kInvalidArgument = 19,    // EINVAL
  kArgListTooBig = 20,      // E2BIG
  kExecFormat = 21,         // ENOEXEC
  // Host errors DOS has no number for:
  kIoError = 23,            // EIO
  kNameTooLong = 24,        // ENAMETOOLONG
  kTooManyLinks = 25,       // ELOOP
  kQuotaExceeded = 26,      // EDQUOT
  kFileTooLarge = 27,       // EFBIG
  kNoSpace = 28,            // ENOSPC
  kBusy = 29,               // EBUSY
  kReadOnlyFileSystem = 30, // EROFS
  kTextBusy = 31,           // ETXTBSY
  kOtherHostError = 32,     // any other host errno; its text is the host's
  kResultTooLarge = 34,     // ERANGE, EOVERFLOW
  kFileExists = 35,         // EEXIST
};

// The DOS error number of the last failing call of this layer (not cleared by success).
int LastError();

// Sets the error number (the layer's callers may store their own, e.g. 0 after success).
void SetLastError(int error);

// The DOS error number for a host errno value.
int FromErrno(int hostErrno);

// Sets LastError() from a host errno value and returns -1, for `return Fail(errno);`.
int Fail(int hostErrno);
// Sets LastError() to a DOS error number and returns -1.
int FailWith(int dosError);

// The text of the numbers 23-32, which the program's own error table leaves empty:
// "No space left on device" for 28, "Read-only file system" for 30, ... For 32, the host's
// text of the last unmapped errno. Null for every other number.
const char* ExtraErrorText(int error);

}  // namespace dos
