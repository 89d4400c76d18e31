// ReadSubtreeStatus: the fresh reading of every tree below the directory rows.
#include "viewer/subtree_status.h"

#include "dirmodel/column_tool.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/path_name.h"
#include "digests/subtree_digest.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "viewer/lists_viewer.h"
#include "viewer/row_marks.h"

bool CanReadSubtreeStatus(ListsViewer* viewer) { return viewer->ShownPathCount() >= 2; }

void ReadSubtreeStatus(ListsViewer* viewer) {
  FileDir* d = viewer->Shown();
  // Holds a reference of its own, so the level stays alive through the message box and the whole
  // reading.
  Ref<FileDir> held = Ref<FileDir>::Obligated(d);
  bool anyDirectory = false;
  ForEachItem(d->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    anyDirectory = anyDirectory || (entry->kind == kFileEntry && HasDirectoryVersion(entry));
  });
  if (!anyDirectory) {
    ShowMessage("No directory on this level to read below.");
    return;
  }
  SubtreeReading reading(d->key->mask->Text(), d->fileRowTool->fileColumns->archiveMode);
  // The visitors below cannot break out of ForEachItem, so once a read fails this flag turns the
  // remaining visits into no-ops.
  bool complete = true;
  {
    WorkProgress progress("Reading the trees below",
                          ShownPath(static_cast<PathName*>(ItemAt(d->key->paths, 0)), d->key->hostNames));
    progress.SetUnit("entries read");
    ForEachItem(d->names, [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      if (!complete || entry->kind != kFileEntry || !HasDirectoryVersion(entry)) return;
      ForEachItem(d->key->paths, [&](Item* p) {
        // A row may be a directory under some shown paths only: with three paths of which two hold
        // it as a directory, two trees are read and the third path is skipped.
        if (!complete || !HoldsAsDirectory(entry, p)) return;
        auto* path = static_cast<PathName*>(p);
        // The alias is looked up for each path, since one host name can have a different 8.3 alias
        // in each directory.
        Ref<PathName> child(ChildOrParent(path, AliasIn(path, entry).c_str(), ""));
        digest::Digest tree;
        if (!reading.Read(child.get(), tree)) complete = false;
      });
    });
    // Asked while the progress object still exists; it also catches a stop that no failed read
    // reported.
    complete = complete && !progress.Abandoned();
  }
  // Stopped: nothing is marked from what was read so far.
  if (!complete) return;
  // Commit must come before the refresh, so that the redrawn rows can find the new digests.
  reading.Commit();
  viewer->RefreshListsKeepingCursor();
}
