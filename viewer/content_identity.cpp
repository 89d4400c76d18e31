// CompareContents: the copies of the chosen files read into the memo of content digests.
#include "viewer/content_identity.h"

#include <vector>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "digests/content_digest.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "viewer/lists_viewer.h"

namespace {

// The copies of the entry's file versions, as paths of their bytes ("DATA": an archive's own
// bytes, never its listing).
std::vector<Ref<PathName>> CopiesOf(NameEntry* entry) {
  std::vector<Ref<PathName>> copies;
  if (entry->kind != kFileEntry) return copies;
  ForEachItem(entry->versions, [&](Item* v) {
    auto* version = static_cast<Version*>(v);
    if (IsDirectoryVersion(version) || version->size < 0) return;
    ForEachItem(version->locations, [&](Item* l) {
      auto* location = static_cast<PathName*>(l);
      // Each tree's own alias of the row's host name: a case twin may have taken the row's.
      copies.emplace_back(ChildOrParent(location, AliasIn(location, entry).c_str(), "DATA"));
    });
  });
  return copies;
}

// The entries the command reads: the one on the cursor, or on "{ Parent }" every file of the
// level with two or more copies.
std::vector<NameEntry*> ChosenEntries(ListsViewer* viewer, NameEntry* entry) {
  std::vector<NameEntry*> chosen;
  if (entry == nullptr) return chosen;
  if (entry->kind == kParentEntry) {
    ForEachItem(viewer->Shown()->names, [&](Item* item) {
      auto* e = static_cast<NameEntry*>(item);
      if (CopiesOf(e).size() >= 2) chosen.push_back(e);
    });
  } else if (CopiesOf(entry).size() >= 2) {
    chosen.push_back(entry);
  }
  return chosen;
}

}  // namespace

bool CanCompareContents(ListsViewer* viewer, NameEntry* entry) {
  if (entry == nullptr || viewer->ShownPathCount() < 2) return false;
  if (entry->kind == kParentEntry) return true;
  return CopiesOf(entry).size() >= 2;
}

void CompareContents(ListsViewer* viewer, NameEntry* entry) {
  Ref<FileDir> held = Ref<FileDir>::Obligated(viewer->Shown());
  std::vector<NameEntry*> chosen = ChosenEntries(viewer, entry);
  if (chosen.empty()) {
    ShowMessage("No file on this level has two copies to compare.");
    return;
  }
  {
    LongWorkSession work;
    for (NameEntry* e : chosen) {
      for (Ref<PathName>& copy : CopiesOf(e)) {
        digest::Digest bytes;
        bool stopped = false;
        // A copy that cannot be read was reported; its file stays unmarked.
        if (!DigestOfCopy(copy.get(), bytes, stopped) && stopped) break;
      }
      if (work.Abandoned()) break;
    }
  }
  // What was read in full is marked: a file whose copies were not all read is not.
  viewer->RefreshListsKeepingCursor();
}
