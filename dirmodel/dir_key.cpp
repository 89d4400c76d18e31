// Directory keys and their changes.
#include "dirmodel/dir_key.h"

#include "names/path_name.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "interaction/message_box.h"

namespace {
// Nonzero means different. Paths and mask are compared as references, not by their contents, so
// two keys match only when they share the same collection and the same mask item.
int KeysUnequal(Item* x, Item* y) {
  DirKey* a = static_cast<DirKey*>(x);
  DirKey* b = static_cast<DirKey*>(y);
  return !(a->paths == b->paths && a->mask == b->mask && a->pickerFlag == b->pickerFlag &&
           a->hostNames == b->hostNames);
}
}  // namespace

DirKey::DirKey(Ref<Collection> keyPaths, int16_t pickerFlag, Ref<TextItem> keyMask, int16_t hostNames)
    : paths(std::move(keyPaths)), pickerFlag(pickerFlag), mask(std::move(keyMask)), hostNames(hostNames) {}

DirKey::~DirKey() {
  if (IsEntered()) MDeleteV(this);
}

UnequalFunction DirKey::MGetUnequalPFI() { return KeysUnequal; }

Ref<DirKey> MakeDirKey(Ref<Collection> paths, int pickerFlag, Ref<TextItem> mask, int hostNames) {
  if (paths == nullptr) paths = Adopt(EmptyCollection());
  if (mask == nullptr) mask = Adopt(InternText("*.*"));
  // The doubled hostNames keeps the two flags apart: pickerFlag 1 alone adds 1, hostNames 1 alone
  // adds 2. Both hashes must be taken before the moves below empty `paths` and `mask`.
  int hash = paths->hash + pickerFlag + mask->hash + 2 * hostNames;
  uint32_t wide = MixWideHash(MixWideHash(paths->WideHash(), uint32_t(pickerFlag + 2 * hostNames)),
                              mask->WideHash());
  return Ref<DirKey>(MInternUHashItem(new DirKey(std::move(paths), int16_t(pickerFlag), std::move(mask), int16_t(hostNames)),
                          uint16_t(hash) & 0x7FFF, wide));
}

// Null means the user declined at the duplicate message; `key` itself keeps its paths either way.
Ref<DirKey> ChangeDirKey(DirKey* key, PathName* remove, PathName* add) {
  CollectionCursor cursor(key->paths.Share(), MakePathTool().Take());
  // Removal comes before the duplicate check, so replacing a path by itself raises no message. A
  // path not found is skipped silently.
  if (remove != nullptr && cursor.Find(remove, 1) != nullptr) cursor.RemoveCurrent(1);
  if (add != nullptr) {
    if (cursor.Find(add, 1) != nullptr) {
      // On a zero answer the removal still counts: from A and B, removing A and adding B leaves B.
      if (ShowMessage("Attempting to create duplicate path.\n\nDuplicate will be removed.") != 0) {
        return nullptr;
      }
    } else {
      cursor.Insert(Obligate(add), 1);
    }
  }
  return MakeDirKey(Adopt(cursor.Result()), key->pickerFlag, key->mask, key->hostNames);
}
