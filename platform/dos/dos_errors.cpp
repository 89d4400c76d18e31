// Host errno values to DOS error numbers, and the texts of the numbers DOS lacks.
//
// The mapping is one table; errno values without a DOS counterpart go to the free numbers
// 23-32 so that a report never shows a wrong text.
#include "platform/dos/dos_errors.h"

#include <cerrno>
#include <cstring>

namespace dos {
namespace {

int lastError = 0;
int lastUnmappedErrno = 0;

}  // namespace

int LastError() { return lastError; }

void SetLastError(int error) { lastError = error; }

int FromErrno(int e) {
  switch (e) {
    case 0: return kNoError;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case ENOTEMPTY: case EISDIR: return kAccessDenied;
    case EBADF: return kBadHandle;
    case ENOMEM: return kNotEnoughMemory;
    case ENODEV: case ENXIO: return kNoSuchDevice;
    case EXDEV: return kNotSameDevice;
    case EINVAL: return kInvalidArgument;
    case E2BIG: return kArgListTooBig;
    case ENOEXEC: return kExecFormat;
    case EIO: return kIoError;
    case ENAMETOOLONG: return kNameTooLong;
    case ELOOP: return kTooManyLinks;
    case EDQUOT: return kQuotaExceeded;
    case EFBIG: return kFileTooLarge;
    case ENOSPC: return kNoSpace;
    case EBUSY: return kBusy;
    case EROFS: return kReadOnlyFileSystem;
    case ETXTBSY: return kTextBusy;
    case ERANGE: case EOVERFLOW: return kResultTooLarge;
    case EDOM: return 33;
    case EEXIST: return kFileExists;
    default:
      lastUnmappedErrno = e;
      return kOtherHostError;
  }
}

int Fail(int hostErrno) {
  lastError = FromErrno(hostErrno);
  return -1;
}

int FailWith(int dosError) {
  lastError = dosError;
  return -1;
}

const char* ExtraErrorText(int error) {
  switch (error) {
    case kIoError: return "Input/output error";
    case kNameTooLong: return "File name too long";
    case kTooManyLinks: return "Too many levels of symbolic links";
    case kQuotaExceeded: return "Disk quota exceeded";
    case kFileTooLarge: return "File too large";
    case kNoSpace: return "No space left on device";
    case kBusy: return "Device or resource busy";
    case kReadOnlyFileSystem: return "Read-only file system";
    case kTextBusy: return "Text file busy";
    case kOtherHostError: return lastUnmappedErrno ? std::strerror(lastUnmappedErrno) : "Host error";
    default: return nullptr;
  }
}

}  // namespace dos
