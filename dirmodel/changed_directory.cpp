// InvalidateWhereverShown: the cached views whose paths lead to a changed host directory.
#include "dirmodel/changed_directory.h"

#include <string>
#include <vector>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/path_name.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

// Whether the disk directory `path` names is `changed` or lies below it.
bool LeadsInto(PathName* path, const dos::EntryId& changed) {
  if (IsInArchive(path)) return false;
  int handle = dos::OpenDirectory(DosPath(path));
  if (handle < 0) return false;
  // The chain holds host identities, not names, so a path through a link or another drive letter
  // still matches when the changed directory appears in it.
  std::vector<dos::EntryId> chain = dos::ParentChain(handle);
  dos::CloseDirectory(handle);
  for (const dos::EntryId& id : chain) {
    if (id == changed) return true;
  }
  return false;
}

}  // namespace

bool InvalidateWhereverShown(PathName* changed, FileDir* shown) {
  if (IsInArchive(changed)) return false;
  int handle = dos::OpenDirectory(DosPath(changed));
  if (handle < 0) return false;
  const dos::EntryId id = dos::DirectoryId(handle);
  dos::CloseDirectory(handle);
  // Keys are gathered first and the views dropped after the walk, so no item->chain link is
  // followed while the package is being changed. Each Ref keeps its key alive until its turn.
  std::vector<Ref<DirKey>> keys;
  bool shownChanged = false;
  for (HashItem* item = TheDirPackage().head; item != nullptr; item = item->chain) {
    FileDir* f = static_cast<FileDir*>(item);
    bool under = false;
    ForEachItem(f->key->paths, [&](Item* p) {
      // One path leading there is enough; once under is set, the remaining paths are passed over
      // without opening their directories.
      if (!under && LeadsInto(static_cast<PathName*>(p), id)) under = true;
    });
    if (!under) continue;
    keys.push_back(f->key);
    // Compared by address only, so a null shown matches nothing.
    if (f == shown) shownChanged = true;
  }
  for (Ref<DirKey>& key : keys) Adopt(FileDir::MTryUFileDir(std::move(key), nullptr, 2));
  return shownChanged;
}
