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
#include <string_view>

#include "names/path_name.h"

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
Ref<NameEntry> EntryOfHostName(const char* alias, const std::string& host, bool known);
// The path one step down from the directory into the row's name (borrowed), with the type:
// the tree's own alias of the row's host name, when the tree holds a version of the kind
// entered (`held`). Otherwise the path is marked absent, except in the 8.3 view where the tree
// holds another host name of the same 8.3 name and kind (a case twin: that DOS path exists);
// in the host-names view the absent path ends in the host name that is missing. One user.
Ref<PathName> StepDownInto(PathName* directory, const NameEntry* entry, const char* type, bool held,
                           bool asDirectory, int hostNames);
// The path as the 8.3 view walks it (one user): an absent path ending in a host name (from the
// host-names view) whose DOS path names an entry of the kind it stands for is that entry.
Ref<PathName> PathForShortNames(PathName* path);
// The host path of a path, shown in the host-names view: the host path on disk, an archive's
// inner components after the archive's host path. Absent components are never resolved: they
// follow the host path of what exists as they are named.
std::string HostPathText(PathName* path);

// The host text as the screen shows it (text/screen_cells.h): its real characters, wide ones
// in two cells, every byte that cannot be shown escaped as "\xNN". A text wider than `width`
// cells is cut to width - 1 cells and marked with "\xAF" (the glyph ">>") after them.
std::string ScreenText(std::string_view host, int width = 1 << 30);
// The number of cells of ScreenText(host).
int ScreenWidth(std::string_view host);

// A path as the view shows it: DisplayPath with " [DOES NOT EXIST]" in the 8.3 view (its
// MOutToV), the host path as the screen shows it in the host-names view (hostNames 1).
std::string ShownPath(PathName* path, int hostNames);

// The path tool of lists of paths shown to the user: rows written by ShownPath.
class ShownPathTool : public PathTool {
 public:
  explicit ShownPathTool(int hostNames) : hostNames(hostNames) {}
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;
  int hostNames;
};
Ref<PathTool> MakeShownPathTool(int hostNames);
