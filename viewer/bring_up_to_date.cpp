// BringUpToDate: the targets of the newest copy, the question, the safe copies.
#include "viewer/bring_up_to_date.h"

#include <string>
#include <vector>

#include "dirmodel/changed_directory.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/host_names.h"
#include "dirmodel/name_entry.h"
#include "dirmodel/path_name.h"
#include "dirmodel/version.h"
#include "files/copy_tree.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "panes/message_box.h"
#include "viewer/lists_viewer.h"

namespace {

// The newest version of the entry that is a file, or null.
Version* NewestFile(NameEntry* entry) {
  if (entry->kind != kFileEntry || entry->versions == nullptr) return nullptr;
  Version* newest = nullptr;
  ForEachItem(entry->versions, [&](Item* item) {
    auto* v = static_cast<Version*>(item);
    if (newest == nullptr && v->size >= 0 && (v->attributes & 0x10) == 0) newest = v;
  });
  return newest;
}

bool Holds(Collection* locations, PathName* path) {
  bool found = false;
  ForEachItem(locations, [&](Item* item) { found = found || item == path; });
  return found;
}

// Whether the entry has any version in the path.
bool HasVersionIn(NameEntry* entry, PathName* path) {
  bool found = false;
  ForEachItem(entry->versions, [&](Item* item) {
    found = found || Holds(static_cast<Version*>(item)->locations.get(), path);
  });
  return found;
}

struct Target {
  PathName* path;  // borrowed from the shown paths
  bool replaced;
};

// The shown paths the newest copy goes to.
std::vector<Target> TargetsOf(ListsViewer* viewer, NameEntry* entry, Version* newest) {
  std::vector<Target> targets;
  ForEachItem(viewer->fileDir->key->paths, [&](Item* item) {
    auto* path = static_cast<PathName*>(item);
    if (Holds(newest->locations.get(), path) || IsAbsent(path) || IsInArchive(path)) return;
    targets.push_back(Target{path, HasVersionIn(entry, path)});
  });
  return targets;
}

}  // namespace

bool CanBringUpToDate(ListsViewer* viewer, NameEntry* entry) {
  Version* newest = entry != nullptr ? NewestFile(entry) : nullptr;
  return newest != nullptr && newest->locations->count > 0 && !TargetsOf(viewer, entry, newest).empty();
}

void BringUpToDate(ListsViewer* viewer, NameEntry* entry) {
  Version* newest = NewestFile(entry);
  if (newest == nullptr) return;
  std::vector<Target> targets = TargetsOf(viewer, entry, newest);
  if (targets.empty()) return;
  auto* source = static_cast<PathName*>(ItemAt(newest->locations, 0));
  // Each file as the view names it: the DOS path, or the host path in the host-names view.
  const int hostNames = viewer->fileDir->key->hostNames;
  auto shown = [&](PathName* directory) {
    return hostNames != 0 ? ShownPath(directory, 1) + "/" + ScreenText(EntryHost(entry))
                          : DosPathOf(directory, AliasIn(directory, entry));
  };
  std::string list;
  for (const Target& t : targets) list += "\n  " + shown(t.path) + (t.replaced ? "  (replaced)" : "  (created)");
  // The source's own alias of the row's host name names exactly that file there.
  const std::string alias = AliasIn(source, entry);
  const std::string from = shown(source);
  if (AskYesNo("The newest copy, ", from.c_str(), (" goes to:" + list).c_str()) != 0) return;
  Ref<NameEntry> held = Ref<NameEntry>::Obligated(entry);
  bool failed = false;
  for (const Target& t : targets) {
    if (CopyTree(source, t.path, alias.c_str(), 1) != 0) failed = true;
    InvalidateUnder(t.path);
    InvalidateWhereverShown(t.path, nullptr);
    if (failed) break;
  }
  if (failed) ShowMessage("Bring up to date failed.");
  InstallFileDir(viewer, nullptr);
  MoveCursorToItem(viewer->filePane, held.get());
}
