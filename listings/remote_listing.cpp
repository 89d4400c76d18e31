// The remote branch of ListDirectory: a level of a remote tree from its listing.
#include "listings/remote_listing.h"

#include <string>

#include "files/archive_listing_index.h"
#include "files/remote_tree.h"
#include "foundation/hash_package.h"
#include "listings/archive_listing.h"
#include "names/remote_path.h"

Ref<Item> ListRemoteLevel(Ref<PathName> path, int pickerFlag, const char* mask, int hostNames, Result* why) {
  // The tree's listing could not be had: what went wrong was told to the user.
  auto unreadable = [&] {
    if (why != nullptr) *why = Result::Failed("reading", 0, DosPath(path.get()));
    return Ref<Item>(EmptyItem());
  };
  PathName* root = RemoteRootOf(path.get());
  if (root == nullptr) return unreadable();
  const ListingIndex* index = IndexOfRemote(root);
  if (index == nullptr) return unreadable();
  std::string inner = RemoteInnerPath(path.get());
  return LevelOfListingBelow(*index, std::move(path), std::move(inner), pickerFlag, mask, hostNames, why);
}
