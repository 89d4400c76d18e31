// DirKey: the set of directories shown together, the picker flag, the file mask and the view
// (8.3 names or host names, which order and mask the names differently).
//
// Keys are always interned, so equal keys are one object and serve as the cache key of the
// FileDir memo (file_dir.h) by identity. A key is changed by building a new one
// (ChangeDirKey), which also refuses a duplicate path with the user's consent.
#pragma once
#include <cstdint>

#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"

class PathName;

class DirKey : public HashItem {
 public:
  DirKey(Ref<Collection> paths, int16_t pickerFlag, Ref<TextItem> mask, int16_t hostNames);
  ~DirKey() override;  // leaves the hash package

  UnequalFunction MGetUnequalPFI() override;

  Ref<Collection> paths;  // PathName items in path order
  int16_t pickerFlag;     // 1 for the Path Picker (directories only)
  Ref<TextItem> mask;     // interned, upper case
  int16_t hostNames;      // 1 for the host-names view
};

// The interned key. Null paths: the empty collection; null mask: "*.*".
Ref<DirKey> MakeDirKey(Ref<Collection> paths, int pickerFlag, Ref<TextItem> mask, int hostNames = 0);
// The key with `remove` taken out and `add` put in (both borrowed, may be null). Adding a path
// the key holds already shows the duplicate message: continuing keeps the key's paths,
// abandoning gives null. Borrows key.
Ref<DirKey> ChangeDirKey(DirKey* key, PathName* remove, PathName* add);
