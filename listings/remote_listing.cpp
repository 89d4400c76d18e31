// The remote branch of ListDirectory: a level of a remote tree from its listing.
#include "listings/remote_listing.h"

#include <string>

#include "files/archive_listing_index.h"
#include "files/remote_tree.h"
#include "foundation/hash_package.h"
#include "listings/archive_listing.h"
#include "names/remote_path.h"

Ref<Item> ListRemoteLevel(Ref<PathName> path, int pickerFlag, const char* mask, int hostNames) {
  PathName* root = RemoteRootOf(path.get());
  if (root == nullptr) return Ref<Item>(EmptyItem());
  const ListingIndex* index = IndexOfRemote(root);
  if (index == nullptr) return Ref<Item>(EmptyItem());
  std::string inner = RemoteInnerPath(path.get());
  return LevelOfListingBelow(*index, std::move(path), std::move(inner), pickerFlag, mask, hostNames);
}
