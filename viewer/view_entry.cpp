// "View this" and "View with selectable method": the step of every shown path down into a
// directory or archive, or up, and a file shown in the File Viewer (a compressed one as its
// decompressed text).
#include "viewer/view_entry.h"

#include <cstring>
#include <string>

#include "names/archive_type.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "files/archive_kind.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/fatal_error.h"
#include "foundation/ref.h"
#include "panes/boxed_list.h"
#include "panes/frame.h"
#include "panes/list_pane.h"
#include "interaction/message_box.h"
#include "viewer/file_browser.h"
#include "viewer/lists_viewer.h"

namespace {

enum class Direction { kUp, kDown };

// Whether one of the entry's versions of the kind entered (a directory, or a file) is located
// in the directory. Where the name is of the other kind, there is nothing to enter.
bool HasVersionIn(NameEntry* entry, PathName* directory, bool asDirectory) {
  bool found = false;
  ForEachItem(entry->versions, [&](Item* item) {
    auto* version = static_cast<Version*>(item);
    if (found || (IsDirectoryVersion(version) != 0) != asDirectory) return;
    found = Contains(version->locations.get(), Obligate<Item>(directory)) != 0;
  });
  return found;
}

// "Select view mode:": TEXT, then the archive types in the order of their table. The chosen
// type's extension in `type`; false when the list was left without a choice.
bool ChooseViewMode(std::string& type) {
  CollectionCursor rows(EmptyCollection(), Obligate<Tool>(&TheInsertionOrderTool()));
  // The TEXT record is the table's own: a row made here would start with the table's user
  // (a static row's) and never be disposed.
  rows.Insert(Obligate(&TheArchiveTypeTable().textMode), 1);
  for (int i = 0; ArchiveTypeRow(i)->extension != nullptr; ++i) rows.Insert(Obligate(ArchiveTypeRow(i)), 1);
  auto* list = new SelectList(nullptr, new CollectionCursor(rows.Result(), nullptr),
                              "Select view mode:", kStandardFrame);
  list->MRunI();
  bool chosen = list->selected != 0 && CurrentItem(list) != nullptr;
  if (chosen) type = static_cast<ArchiveType*>(CurrentItem(list))->extension;
  DestroyPane(list);
  return chosen;
}

// The file behind each of the paths, chosen from "Alternative Files" when there are several.
void BrowseCopies(Collection* paths, int hostNames) {
  auto browse = [&](PathName* path) {
    std::string shown = hostNames != 0 ? ShownPath(path, hostNames) : std::string();
    BrowseFile(path, nullptr, hostNames != 0 ? shown.c_str() : nullptr);
  };
  if (paths->count == 1) {
    browse(static_cast<PathName*>(ItemAt(paths, 0)));
    return;
  }
  auto* list = new SelectList(nullptr, new CollectionCursor(Obligate(paths), MakeShownPathTool(hostNames).Take()),
                              "Alternative Files", kStandardFrame);
  for (;;) {
    list->selected = 0;
    if (list->MRunI() != 1 || !list->selected) break;
    if (auto* path = static_cast<PathName*>(CurrentItem(list))) browse(path);
  }
  DestroyPane(list);
}

// A copy of the file entry in one of the shown paths (the first that holds one), or null.
Ref<PathName> FirstCopy(ListsViewer* viewer, NameEntry* entry) {
  Ref<PathName> copy;
  ForEachItem(viewer->Shown()->key->paths.get(), [&](Item* item) {
    auto* p = static_cast<PathName*>(item);
    if (copy || !HasVersionIn(entry, p, false)) return;
    copy = ChildOrParent(p, AliasIn(p, entry).c_str(), "");
  });
  return copy;
}

// Whether two paths end in the same name: the same host name, or, where a tree cannot tell the
// host name (a path that does not exist, an archive member) or in the 8.3 view, the same own
// alias (the 8.3 view walks HTTP and Http in step).
bool SameEnd(NameEntry* a, NameEntry* b, int hostNames) {
  if (a == b) return true;
  if (hostNames != 0 && ((a->form | b->form) & NameEntry::kHostUnknown) == 0) return false;
  return std::strcmp(OwnAlias(a), OwnAlias(b)) == 0;
}

}  // namespace

int ViewEntry(ListsViewer* viewer, NameEntry* entry, int selectMode) {
  // 1. The step, and for a step down the type the entry is entered with.
  if (entry->kind == kPresentPathEntry) return 1;
  Direction step = entry->kind == kParentEntry ? Direction::kUp : Direction::kDown;
  // A name that is a directory in some shown tree and a file in another: Enter walks down
  // where it is a directory, and the selectable method views the file's copies.
  const bool asDirectory = selectMode == 0 && HasDirectoryVersion(entry);
  if (step == Direction::kDown && !asDirectory && !HasFileVersion(entry)) return 1;
  std::string type;
  bool asText = false;
  if (step == Direction::kDown && !asDirectory) {
    if (selectMode == 0) {
      type = ViewTypeOfFile(EntryHost(entry), entry->name, FirstCopy(viewer, entry).get());
    } else if (!ChooseViewMode(type)) {
      return 1;
    }
    asText = type == "TEXT" || type == kDecompressedType;
  }

  // 2. Every shown path takes the step; the trees should end in the same name.
  CollectionCursor moved(EmptyCollection(), MakePathTool().Take());
  Ref<NameEntry> firstEnd;
  Collection* shown = viewer->Shown()->key->paths.get();
  bool abandoned = false;
  ForEachItem(shown, [&](Item* item) {
    if (abandoned) return;
    auto* p = static_cast<PathName*>(item);
    Ref<NameEntry> end;
    Ref<PathName> next;
    if (step == Direction::kUp) {
      if (p->parent == nullptr) {
        if (ShowMessage("A path has no Parent.\nThis path will not be changed") != 0) {
          abandoned = true;
          return;
        }
        next = Obligated(p);
      } else {
        // The end is the host name the path ends in, whatever alias it has in this tree.
        bool known = false;
        std::string host = HostNameOf(p, &known);
        end = InternNameEntry(EntryOfHostName(NameText(p), host, known));
        next = p->parent;
      }
    } else {
      end = InternNameEntry(MakeNameEntry(nullptr, 0, nullptr, kParentEntry));
      // Each tree's own alias of the row's host name: a sibling may have moved it.
      next = StepDownInto(p, entry, type.c_str(), HasVersionIn(entry, p, asDirectory), asDirectory,
                          viewer->HostNames());
    }
    if (end) {
      if (!firstEnd) {
        firstEnd = end;
      } else if (!SameEnd(end.get(), firstEnd.get(), viewer->HostNames())) {
        if (ShowMessage("Paths ends are not identical.\n\nMultitree browse synchronization will be lost.") != 0) {
          abandoned = true;
          return;
        }
      }
      // The cursor goes to the row of a host name when some tree knows it.
      if ((firstEnd->form & NameEntry::kHostUnknown) != 0 && (end->form & NameEntry::kHostUnknown) == 0) {
        firstEnd = end;
      }
    }
    moved.Insert(next.Take(), 1);
  });
  if (abandoned) return 1;
  Ref<Collection> paths(moved.Result());

  // 3. A file shown as text: the copies that exist.
  if (asText) {
    CollectionCursor present(EmptyCollection(), MakePathTool().Take());
    ForEachItem(paths.get(), [&](Item* item) {
      if (!IsAbsent(static_cast<PathName*>(item))) present.Insert(Obligate(item), 1);
    });
    Ref<Collection> copies(present.Result());
    if (copies->count == 0) FatalError("No files!");
    BrowseCopies(copies.get(), viewer->HostNames());
    return 0;
  }

  // 4. A directory, an archive, or up: the FileDir of the new paths.
  Ref<FileDir> next(WithPaths(viewer->Shown(), std::move(paths)));
  if (next == nullptr) return 0;
  viewer->InstallFileDir(std::move(next));
  if (firstEnd) viewer->MoveCursorTo(firstEnd.get());
  viewer->StartNewSearch();
  if (viewer->PickerMode()) {
    RefitPane(viewer);
  } else {
    ShowPane(viewer);
  }
  return 0;
}
