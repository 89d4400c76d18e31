// Temporary files: TMP1.$$$, TMP2.$$$ ... in "C:\TEVTMP.$$$", deleted when no longer used.
//
// The archivers' captured output, their list files and extracted members are temporary
// local files. Names come from one counter for the whole run, so a name is never given out
// twice while its file lives; the directory is cleared and made on the first request and
// removed with everything in it when the program ends (the package below, a global object).
//
//   Ref<LocalFile> capture(NewTempFile());   // C:\TEVTMP.$$$\TMP1.$$$, or null (reported)
#pragma once
#include <cstdint>
#include <string>

#include "foundation/ref.h"
#include "foundation/global_slot.h"
#include "foundation/package.h"

class LocalFile;

// A fresh temporary local file (not yet on disk), one user; null when the temporary
// directory cannot be made (reported as "making subdirectory"; the next call tries again).
Ref<LocalFile> NewTempFile();

// A fresh empty subdirectory of the temporary directory ("C:\TEVTMP.$$$\TMP5.$$$"), made on
// disk, or "" after a reported failure. RemoveTempDirectory takes it away again with the
// files in it.
std::string NewTempDirectory();
void RemoveTempDirectory(const std::string& directory);

// The temporary-file package (global object 14): the name counter; its destructor removes
// the temporary directory with all its content.
class TempFilePackage : public Package {
 public:
  TempFilePackage();   // needs the hash package and DirPackage
  ~TempFilePackage();

  int32_t counter = 0;
  bool directoryMade = false;
};
inline TempFilePackage& TheTempFilePackage() { return GlobalSlot<TempFilePackage>::Get(); }
