// Directory keys and their changes.
#include "dirmodel/dir_key.h"

#include "dirmodel/path_name.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/message_box.h"

namespace {
int KeysUnequal(Item* x, Item* y) {
  DirKey* a = static_cast<DirKey*>(x);
  DirKey* b = static_cast<DirKey*>(y);
  return !(a->paths == b->paths && a->mask == b->mask && a->pickerFlag == b->pickerFlag &&
           a->hostNames == b->hostNames);
}
}  // namespace

DirKey::DirKey(Collection* paths, int16_t pickerFlag, TextItem* mask, int16_t hostNames)
    : paths(paths), pickerFlag(pickerFlag), mask(mask), hostNames(hostNames) {}

DirKey::~DirKey() {
  if (IsEntered()) MDeleteV(this);
  Release(mask);
  Release(paths);
}

UnequalFunction DirKey::MGetUnequalPFI() { return KeysUnequal; }

DirKey* MakeDirKey(Collection* paths, int pickerFlag, TextItem* mask, int hostNames) {
  if (paths == nullptr) paths = EmptyCollection();
  if (mask == nullptr) mask = InternText("*.*");
  int hash = paths->hash + pickerFlag + mask->hash + 2 * hostNames;
  uint32_t wide = MixWideHash(MixWideHash(paths->WideHash(), uint32_t(pickerFlag + 2 * hostNames)),
                              mask->WideHash());
  return MInternUHashItem(new DirKey(paths, int16_t(pickerFlag), mask, int16_t(hostNames)),
                          uint16_t(hash) & 0x7FFF, wide);
}

DirKey* ChangeDirKey(DirKey* key, PathName* remove, PathName* add) {
  CollectionCursor cursor(Obligate(key->paths), MakePathTool());
  if (remove != nullptr && cursor.Find(remove, 1) != nullptr) cursor.RemoveCurrent(1);
  if (add != nullptr) {
    if (cursor.Find(add, 1) != nullptr) {
      if (ShowMessage("Attempting to create duplicate path.\n\nDuplicate will be removed.") != 0) {
        return nullptr;
      }
    } else {
      cursor.Insert(Obligate(add), 1);
    }
  }
  return MakeDirKey(cursor.Result(), key->pickerFlag, Obligate(key->mask), key->hostNames);
}
