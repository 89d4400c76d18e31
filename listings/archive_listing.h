// The archive branch of ListDirectory: one level of an archive, read from its captured listing.
//
// An archive is listed by running its archiver once (ArchiveFile); the listing it printed is
// parsed once by the column table of the archive's type (files/archive_listing_index.h), and
// every level is taken from that parse. Members below the inner path are taken; deeper members
// fold into one subdirectory entry per first component. Members the listing holds that no level
// shows (unsafe names, members hidden behind a file of their folder's name) are told once per
// archive and run, when the archive is first read.
//
//   Ref<Item> level(ListArchiveLevel(path.Share(), 0, "*.*"));   // "C:\A.ZIP\SUB"
//   if (IsEmptyItem(level.get())) ...                             // unreadable
#pragma once

#include <string>

#include "names/path_name.h"
#include "foundation/ref.h"
#include "foundation/result.h"

struct ListingIndex;

// The entries of the archive level that `path` names (the archive itself or a directory
// inside it): a collection of NameEntry items in name order, with a NameTool, or EmptyItem()
// when the listing cannot be had or parsed, or when no member lies below the inner path.
// With pickerFlag non-zero only subdirectory entries are taken; mask filters the relative
// names (MatchName rules). hostNames: the host-names view's order. When `why` is given it is
// set to how the reading ended: done, or failed with the path (error kNotEnoughMemory when
// the heap ran short of room for the members, 0 otherwise).
Ref<Item> ListArchiveLevel(Ref<PathName> path, int pickerFlag, const char* mask, int hostNames = 0,
                           Result* why = nullptr);

// The same level taken from an archive's parsed listing (files/archive_listing_index.h); path
// names the level as above. In listing order, the first member that gives an entry its name
// decides whether it is a file or a folded subdirectory.
Ref<Item> LevelOfListing(const ListingIndex& index, Ref<PathName> path, int pickerFlag, const char* mask,
                     int hostNames = 0, Result* why = nullptr);
// The same with the inner path given: the names below the listed tree's root joined with "\\"
// (a remote tree's listing is one, listings/remote_listing.h).
Ref<Item> LevelOfListingBelow(const ListingIndex& index, Ref<PathName> path, std::string inner, int pickerFlag,
                              const char* mask, int hostNames = 0, Result* why = nullptr);
