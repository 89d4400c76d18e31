// The path table's height and its turn at the keys.
#include "viewer/path_table.h"

#include <algorithm>

#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/xy.h"
#include "panes/item_image.h"
#include "panes/job.h"
#include "panes/list_pane.h"
#include "panes/key_codes.h"

namespace {

// The lines an item of the file list takes in the list's width.
int FileListLines(ListPane* files, Item* item, int innerWidth, int h) {
  Ref<XY> size(ItemImageSize(files->cursor->Tool(), Obligated(item), Adopt(MakeXY(innerWidth, h))));
  return std::max<int>(1, size->y);
}

void GiveKeysTo(ListPane* to, ListPane* from) {
  from->MSetActiveV(0);
  to->MSetActiveV(1);
}

}  // namespace

int PathTable::Height(int innerWidth, int h, int wanted) {
  const int heading = FileListLines(files, files->heading.get(), innerWidth, h);
  // The cursor row, and the row below it, so that the next row is not cut either (a row
  // takes a line per version, and more when its key column is wider than the list).
  int cursorRow = 1;
  Cursor* walker = files->cursor->Clone();
  for (int i = 0; i < 2 && walker->Current() != nullptr; ++i, walker->Forward(1)) {
    cursorRow = std::max(cursorRow, FileListLines(files, walker->Current(), innerWidth, h));
  }
  delete walker;
  // What the file list keeps, and the empty row between the lists. When even that does not
  // fit (thousands of keys), the table keeps its heading and one path, so Tab still has a
  // table to scroll.
  int most = h - 1 - heading - cursorRow;
  if (most < 2) most = std::min(2, std::max(h - 2, 0));
  const int c = std::clamp(wanted, 0, most);
  cut = int16_t(c < wanted ? 1 : 0);
  return c;
}

bool PathTable::IsCurrent() const { return paths->active != 0; }

int PathTable::Offer(Pane* viewer) {
  if (!WantsKeys(viewer) || cut == 0) return 0;
  if (MatchKey(viewer, keys::kTab, "Scroll the path list")) {
    paths->showCursor = 1;
    GiveKeysTo(paths, files);
  }
  return 0;
}

int PathTable::Keys(Pane* viewer) {
  if (!WantsKeys(viewer)) return 0;
  if (MatchKey(viewer, keys::kTab, "Back to the file list") ||
      MatchKey(viewer, keys::kShiftTab, "Back to the file list")) {
    GiveKeysToFileList();
    return 0;
  }
  return PassToChild(paths);
}

void PathTable::GiveKeysToFileList() {
  if (!IsCurrent()) return;
  paths->showCursor = 0;
  GiveKeysTo(files, paths);
}
