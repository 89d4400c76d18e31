// The remote branch of ListDirectory: one level of a remote tree (names/remote_path.h), taken
// from the tree's one rclone listing (files/remote_tree.h) as an archive's level is taken from
// its captured listing.
//
//   Ref<Item> level(ListRemoteLevel(path.Share(), 0, "*.*"));   // "srv:tree\SUB"
#pragma once

#include "foundation/ref.h"
#include "foundation/result.h"
#include "names/path_name.h"

// The entries of the remote level that `path` names: a collection of NameEntry items in name
// order, or EmptyItem() when the tree cannot be listed (told) or holds no such directory.
Ref<Item> ListRemoteLevel(Ref<PathName> path, int pickerFlag, const char* mask, int hostNames = 0,
                          Result* why = nullptr);
