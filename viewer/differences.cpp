// The differences-only list and the moves between differences.
#include "viewer/differences.h"

#include <optional>
#include <vector>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/version.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "panes/frame.h"
#include "panes/list_pane.h"
#include "interaction/message_box.h"
#include "panes/pane.h"
#include "viewer/lists_viewer.h"
#include "viewer/row_marks.h"

namespace {

int ShownPaths(FileDir* d) { return d->key->paths->count; }

}  // namespace

// An entry that is not of the file kind counts as the same. A file entry needs exactly one
// version, held in as many locations as there are paths: with three paths, a version found in two
// is a difference. A negative size also makes it one.
bool IsSameEverywhere(const NameEntry* entry, int paths) {
  if (entry->kind != kFileEntry) return true;
  if (entry->versions == nullptr || entry->versions->count != 1) return false;
  auto* version = static_cast<Version*>(ItemAt(entry->versions, 0));
  return version->size >= 0 && version->locations != nullptr && version->locations->count == paths;
}

// The order of the tests matters. Split copies share one size and stamp, so IsSameEverywhere could
// call them equal; their mark is therefore asked first. The versions decide only when no mark has.
bool IsDifference(const NameEntry* entry, int paths, const RowMarks* marks) {
  if (entry->kind != kFileEntry) return false;
  // Copies of one stamp and size whose bytes content identity found to differ.
  if (IsMarkedSplit(marks, entry)) return true;
  // What subtree status found below a directory decides over its own stamps.
  if (std::optional<bool> below = KnownSameBelow(marks, entry)) return !*below;
  return !IsSameEverywhere(entry, paths);
}

Ref<Collection> DifferingEntries(FileDir* fileDir, const RowMarks* marks) {
  const int paths = ShownPaths(fileDir);
  CollectionCursor kept(EmptyCollection(), fileDir->fileRowTool.Share());
  ForEachItem(fileDir->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    // IsDifference is false for entries of other kinds, so they are let in by their kind and keep
    // their place among the rows.
    if (entry->kind != kFileEntry || IsDifference(entry, paths, marks)) kept.Insert(Obligate(item), 1);
  });
  return Ref<Collection>(kept.Result());
}

void ToggleDifferencesOnly(ListsViewer* viewer) { viewer->ShowDifferencesOnly(!viewer->DifferencesOnly()); }

void MoveToDifference(ListsViewer* viewer, int direction) {
  FileDir* d = viewer->Shown();
  const int paths = ShownPaths(d);
  std::vector<Item*> differences;
  int here = -1;  // the index in `differences` at or after which the current entry stands
  Item* current = viewer->CurrentEntry();
  int seen = 0;
  ForEachItem(d->names, [&](Item* item) {
    // Set before the current entry can be added itself. With differences at rows 2, 5 and 9,
    // standing on row 5 gives 1, its own index, and on row 6 gives 2, the next one's.
    if (item == current) here = static_cast<int>(differences.size());
    auto* entry = static_cast<NameEntry*>(item);
    if (IsDifference(entry, paths, viewer->Marks())) differences.push_back(item);
    ++seen;
  });
  if (differences.empty()) {
    ShowMessage("Every entry is the same in every shown path.");
    return;
  }
  const int count = static_cast<int>(differences.size());
  int target;
  if (direction > 0) {
    // The first difference after the current row.
    target = here < 0 ? 0 : here;
    // Standing on a difference, its own index must be passed: from row 5 the target goes from 1 to
    // 2, row 9. From row 6 it is 2 already. From row 9 it reaches 3, the count, and wraps to the
    // first.
    if (target < count && differences[std::size_t(target)] == current) ++target;
    if (target >= count) {
      ShowMessage("No difference below this row: on from the first one.");
      target = 0;
    }
  } else {
    // One less is the difference above, whether or not the current row is one: row 5 leads to row
    // 2, row 6 to row 5. Row 2 gives -1 and wraps to the last. With no current row found, the
    // search starts from the last difference.
    target = (here < 0 ? count : here) - 1;
    if (target < 0) {
      ShowMessage("No difference above this row: on from the last one.");
      target = count - 1;
    }
  }
  viewer->MoveCursorTo(differences[std::size_t(target)]);
}
