// Host names of the paths the model holds: a path is a chain of 8.3 aliases, each settled
// inside its own directory, so one host name can be a different alias in each tree.
//
// A row of the file list is one host name; to act on it in a tree the program needs that
// tree's alias of the name (AliasIn), and to find the row a path ends in, the path's host name
// (HostNameOf). Inside an archive the listing names members by alias only: there the alias is
// the name.
//
//   Ref<PathName> child(ChildOrParent(tree, AliasIn(tree, entry).c_str(), nullptr));
#pragma once
#include <string>

class NameEntry;
class PathName;

// The host name of the path's last component: byte for byte as on disk when it exists there;
// the component's own name inside an archive, at a drive root, or when it does not exist
// (`known` then false).
std::string HostNameOf(PathName* path, bool* known = nullptr);
// The alias under which the entry's host name stands in the directory: the directory's own
// settlement when it holds that name, else the entry's alias.
std::string AliasIn(PathName* directory, const NameEntry* entry);
// A search entry for the host name with its own alias (attributes 255, no versions), as the
// rows of both views order it; an unknown host name gives an entry of the alias alone.
NameEntry* EntryOfHostName(const char* alias, const std::string& host, bool known);
// The host path of a path, shown in the host-names view: the host path on disk, an archive's
// inner components after the archive's host path. Absent components keep their alias.
std::string HostPathText(PathName* path);
