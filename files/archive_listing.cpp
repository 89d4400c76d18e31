// The archive branch of ListDirectory (first body: every archive level reads as unreadable
// until the listing parse lands).
#include "files/archive_listing.h"

#include "foundation/hash_package.h"

Item* ListArchiveLevel(PathName* path, int pickerFlag, const char* mask) {
  (void)pickerFlag;
  (void)mask;
  Release(reinterpret_cast<Item*>(path));
  return EmptyItem();
}
