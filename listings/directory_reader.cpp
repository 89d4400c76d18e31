// The installed directory reader.
#include "listings/directory_reader.h"

#include "foundation/fatal_error.h"

namespace {

// Null until InstallDirectoryReader sets it; TheDirectoryReader hands out this one shared pointer
// and ends in a fatal error before that.
DirectoryReader* installed = nullptr;

}  // namespace

void InstallDirectoryReader(DirectoryReader* reader) { installed = reader; }

DirectoryReader& TheDirectoryReader() {
  if (installed == nullptr) FatalError("no directory reader installed");
  return *installed;
}
