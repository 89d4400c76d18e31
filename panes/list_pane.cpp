// List panes: layout, cursor movement, row drawing, the incremental search.
//
// Repaints go through RepaintRegion, so a list partly covered by a pane in front of it
// paints only what is on view; screen text is moved with ScrollArea only while the list has
// the focus (then nothing covers it) and the rest is repainted.
#include "panes/list_pane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/block_heap.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/container_pane.h"
#include "panes/drawing.h"
#include "panes/item_image.h"
#include "interaction/message_box.h"
#include "panes/paint_later.h"
#include "panes/key_codes.h"
#include "platform/console/keys.h"
#include "panes/region.h"

namespace {

bool multicolour = false;

// Every list that exists, oldest first: the mouse finds the focused one among them.
std::vector<ListPane*>& LiveLists() {
  static std::vector<ListPane*> lists;
  return lists;
}

constexpr const char* kEndMark = "  *** End of Data ***";

char* HeapCopy(const char* text) {
  std::size_t n = std::strlen(text);
  char* copy = static_cast<char*>(AllocText(n + 1));
  std::memcpy(copy, text, n + 1);
  return copy;
}

int RowsWidth(const ListPane* list) { return list->rows.right - list->rows.left + 1; }
int RowsHeight(const ListPane* list) { return list->rows.bottom - list->rows.top + 1; }
int AreaWidth(const ListPane* list) { return list->area.right - list->area.left + 1; }
int AreaHeight(const ListPane* list) { return list->area.bottom - list->area.top + 1; }

// The tool and item that draw the row at the walker (the end mark where there is no item).
Tool* RowTool(ListPane* list, Cursor* walker) {
  return walker->Current() != nullptr ? walker->Tool() : list->endTool.get();
}
Item* RowItem(ListPane* list, Cursor* walker) {
  Item* item = walker->Current();
  return item != nullptr ? item : list->endText.get();
}

// Moves the cursor back to where `saved` stands: by position for collections, else by
// looking the item up.
void ReturnTo(Cursor* cursor, Cursor* saved) {
  if (saved == nullptr) return;
  auto* a = dynamic_cast<CollectionCursor*>(cursor);
  auto* b = dynamic_cast<CollectionCursor*>(saved);
  if (a != nullptr && b != nullptr) {
    cursor->Move(int32_t(b->Position() - a->Position()));
  } else if (saved->Current() != nullptr) {
    cursor->Find(saved->Current(), 1);
  }
}

// After the cursor was moved from outside: the whole list is painted again before the screen
// is next shown (while it is on view), with the cursor row placed first when `placed` is
// false.
void CursorMovedFromOutside(ListPane* list, bool placed) {
  if (!placed) list->cursorMoved = 1;
  if (list->state == kPaneShown && list->rect->right >= 0)
    PaintBeforeShowing(list, RegionOfRect(PaneRect(list)));
}

// Repaints a rectangle of the list (pane coordinates) through the display path.
void RepaintRows(ListPane* list, int top, int bottom) {
  if (top > bottom || RowsWidth(list) <= 0) return;
  top = std::max(top, list->rows.top);
  bottom = std::min(bottom, list->rows.bottom);
  if (top > bottom) return;
  RepaintRegion(list, RegionOfRect(MakeRect(list->rows.left, top, list->rows.right, bottom)));
}

// The cursor row's highlight shortens the search text until the row matches it; returns the
// match (an XY says where the cursor stands in the row), or null.
Ref<Item> FitSearchText(ListPane* list, Tool* tool, Item* item) {
  for (;;) {
    Ref<Item> match(tool->MMatchUHashItem(item, list->searchText));
    if (match != nullptr) return match;
    std::size_t n = std::strlen(list->searchText);
    if (n == 0) return nullptr;
    list->searchText[n - 1] = 0;
  }
}

void DrawRow(ListPane* list, Cursor* walker, int y, bool isCursor, Ref<Collection>& clip) {
  Item* item = walker->Current();
  ColourPair pair;
  if (!isCursor || list->showCursor == 0) {
    pair = multicolour && (walker->Position() & 1) != 0 ? StripeColours : ListColours;
  } else if (IsFocused(list)) {
    pair = CursorColours;
    if (list->searchText != nullptr && item != nullptr) {
      // The cursor stands after the part of the row that matches.
      Ref<Item> match = FitSearchText(list, walker->Tool(), item);
      if (auto* at = dynamic_cast<XY*>(match.get())) {
        GotoPaneXY(list, list->rows.left + at->x, y + at->y, 1);
      }
    }
  } else {
    pair = DimCursorColours;
  }
  SetColours(list, pair);
  const int h = RowHeight(list, walker);
  DrawItem(RowTool(list, walker), Obligated(RowItem(list, walker)), list, list->rows.left, y,
           Adopt(MakeXY(RowsWidth(list), RowsHeight(list))), clip);
  Ref<Rect> line(MakeRect(list->rows.left, y, list->rows.right, y + h - 1));
  FillChar(list, line.get(), ' ', clip);
}

// Leaves a repaint of the list (pane coordinates) for later while more keys are waiting, or
// paints it now. What painting would do to the list's state is done now all the same: when
// `fitted` holds a part of the rows on view that the repaint covers, the cursor row is
// highlighted there, which fits the search text to it, so the next key finds the text as it
// would have key by key.
void RepaintOrLater(ListPane* list, Ref<Collection> region, Ref<Collection> fitted) {
  if (!PaintCanWait(list)) {
    RepaintRegion(list, std::move(region));
    return;
  }
  Item* item = list->cursor->Current();
  if (list->showCursor != 0 && list->searchText != nullptr && item != nullptr && IsFocused(list) &&
      list->state == kPaneShown && RowsWidth(list) > 0 && RowsHeight(list) > 0) {
    Ref<Collection> seen(VisiblePart(list, std::move(fitted)));
    Ref<Collection> rows(ClipRegion(
        seen, MakeRect(list->rows.left, list->rows.top, list->rows.right, list->rows.bottom)));
    if (rows->count != 0) FitSearchText(list, list->cursor->Tool(), item);
  }
  PaintLater(list, std::move(region));
}

// The rows of the list from line top to line bottom (cut to the rows), as a region.
Ref<Collection> RowsRegion(ListPane* list, int top, int bottom) {
  top = std::max(top, list->rows.top);
  bottom = std::min(bottom, list->rows.bottom);
  if (top > bottom || RowsWidth(list) <= 0) return Ref<Collection>(EmptyCollection());
  return RegionOfRect(MakeRect(list->rows.left, top, list->rows.right, bottom));
}

int SearchStep(ListPane* list);

}  // namespace

bool MulticolourLists() { return multicolour; }
void SetMulticolourLists(bool on) { multicolour = on; }

ListPane::ListPane(Pane* parent, Cursor* listCursor)
    : BlankPane(parent),
      heading(EmptyItem()),
      cursor(listCursor),
      endText(InternText(kEndMark)),
      endTool(PlainTool()) {
  colours = ListColours;
  LiveLists().push_back(this);
}

ListPane::~ListPane() {
  std::vector<ListPane*>& lists = LiveLists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  HidePane(this);  // a shown pane leaves the screen first
  if (searchText != nullptr) FreeBlock(searchText);
  searchText = nullptr;
  searchStart = nullptr;
  delete searchFrom;
  searchFrom = nullptr;
  heading = nullptr;
  delete cursor;
  cursor = nullptr;
  endText = nullptr;
  endTool = nullptr;
}

void ListPane::MShowV() {
  if (state != kPaneShown || rect->right < 0) return;
  RepaintRows(this, cursorTop, cursorBottom - 1);
}

void ListPane::MSetRectV(int left, int top, int right, int bottom) {
  Pane::MSetRectV(left, top, right, bottom);
  SetArea(0, 0, Width() - 1, Height() - 1);
}

void ListPane::SetArea(int left, int top, int right, int bottom) {
  area = ScreenRect{left, top, right, bottom};
  int headingHeight = 0;
  if (right >= left && bottom >= top) {
    Ref<XY> size(ItemImageSize(cursor->Tool(), heading,
                               Adopt(MakeXY(right - left + 1, bottom - top + 1))));
    headingHeight = size->y;
  }
  rows = ScreenRect{left, top + headingHeight, right, bottom};
  PlaceCursorRow(this);
}

int RowHeight(ListPane* list, Cursor* walker) {
  const int w = RowsWidth(list);
  const int h = RowsHeight(list);
  if (w <= 0 || h <= 0) return 1;
  Ref<XY> size(ItemImageSize(RowTool(list, walker), Obligated(RowItem(list, walker)), Adopt(MakeXY(w, h))));
  // A row that writes nothing still takes a line, so the cursor always has a place.
  return std::max<int>(1, size->y);
}

XY* ListPane::MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) {
  Ref<XY> least(minimum != nullptr ? std::move(minimum) : Adopt(MakeXY(0, 0)));
  Ref<XY> most(std::move(maximum));
  if (!most) {
    console::Console& screen = console::Active();
    most = Adopt(MakeXY(screen.Width(), screen.Height()));
  }
  const int mw = std::max<int>(0, most->x);
  const int mh = std::max<int>(0, most->y);
  if (mw == 0 || mh == 0) return MakeXY(0, 0);
  auto measure = [&](Tool* tool, Item* item) {
    return ItemImageSize(tool, Obligated(item), Adopt(MakeXY(mw, mh)));
  };
  Ref<XY> end(measure(endTool.get(), endText.get()));
  int w = std::max<int>(least->x, end->x);
  int h = cursor->Current() == nullptr ? std::max<int>(1, end->y) : 0;
  Cursor* walker = cursor->Clone();
  walker->Reset(1);
  walker->Forward(1);
  while (h < mh && walker->Current() != nullptr) {
    Ref<XY> row(measure(walker->Tool(), walker->Current()));
    h += std::max<int>(1, row->y);
    w = std::max<int>(w, row->x);
    walker->Forward(1);
  }
  // Rows left over: the list wants the whole width.
  if (walker->Current() != nullptr) w = mw;
  delete walker;
  Ref<XY> head(measure(cursor->Tool(), heading.get()));
  h += head->y;
  w = std::max<int>(w, head->x);
  return MakeXY(std::min(w, mw), std::min(h, mh));
}

void PlaceCursorRow(ListPane* list) {
  list->cursorMoved = 0;
  const int limit = list->rows.bottom + 1;
  int t = list->rows.top;
  Cursor* cursor = list->cursor;
  const int64_t target = cursor->Position();
  Cursor* walker = cursor->Clone();
  walker->Reset(1);
  if (walker->Position() != target && walker->Forward(1) == 1) {
    while (walker->Position() != target && t <= limit) {
      t += RowHeight(list, walker);
      if (walker->Forward(1) == 0) break;
    }
  }
  delete walker;
  list->cursorTop = t;
  list->cursorHeight = RowHeight(list, cursor);
  list->cursorBottom = t + list->cursorHeight;
  const int e = list->cursorBottom - limit;
  if (e > 0) {
    list->cursorBottom -= e;
    list->cursorTop = std::max(list->cursorTop - e, list->rows.top);
  }
}

int Step(ListPane* list, int direction) {
  Cursor* cursor = list->cursor;
  if (direction > 0) {
    if (cursor->Forward(1) == 0) return 0;
    if (cursor->Current() == nullptr && list->allowEnd == 0) {
      cursor->Back(1);
      return 0;
    }
    list->cursorTop = list->cursorBottom;
    list->cursorHeight = RowHeight(list, cursor);
    list->cursorBottom = list->cursorTop + list->cursorHeight;
    return 1;
  }
  if (cursor->Back(1) == 0) return 0;
  if (cursor->Current() == nullptr && list->allowEnd == 0) {
    cursor->Forward(1);
    return 0;
  }
  list->cursorBottom = list->cursorTop;
  list->cursorHeight = RowHeight(list, cursor);
  list->cursorTop = list->cursorBottom - list->cursorHeight;
  return -1;
}

void MoveRows(ListPane* list, int kind, int direction) {
  list->lastMove = int16_t(direction);
  // With more keys waiting, only the cursor moves now; the rows are painted once, later.
  const bool later = PaintCanWait(list);
  const int oldTop = list->cursorTop;
  const int oldBottom = list->cursorBottom;
  if (!later) {
    // The old cursor row in plain row colours.
    const int16_t shown = list->showCursor;
    list->showCursor = 0;
    RepaintRows(list, list->cursorTop, list->cursorBottom - 1);
    list->showCursor = shown;
  }

  const int height = RowsHeight(list);
  int s = 0;
  if (kind == kMoveLine) {
    Step(list, direction);
  } else if (kind == kMoveScreen) {
    while (s <= height) {
      if (Step(list, direction) == 0) break;
      s += list->cursorHeight;
      if (s > height) {
        Step(list, -direction);
        break;
      }
    }
  } else {
    while (s <= 2 * height) {
      if (Step(list, direction) == 0) break;
      s += list->cursorHeight;
      if (s > 2 * height) {
        // Far away: jump to the end and step back onto the last (first) item.
        list->cursor->Reset(-direction);
        Step(list, -direction);
        break;
      }
    }
  }

  const ScreenRect& r = list->rows;
  int shift = 0;
  Ref<Rect> moved;
  if (list->cursorTop < r.top) {
    shift = r.top - list->cursorTop;
    moved = MakeRect(r.left, r.top + list->cursorHeight, r.right, r.bottom);
    list->cursorTop = r.top;
    list->cursorBottom = r.top + list->cursorHeight;
  } else if (list->cursorBottom > r.bottom + 1) {
    shift = r.bottom + 1 - list->cursorBottom;
    moved = MakeRect(r.left, r.top, r.right, r.bottom - list->cursorHeight);
    list->cursorBottom = r.bottom + 1;
    list->cursorTop = list->cursorBottom - list->cursorHeight;
  }
  if (later) {
    // What key by key would repaint: the old and the new cursor row, or all rows when the
    // view moved.
    if (moved == nullptr) {
      RepaintOrLater(list,
                     RowsRegion(list, std::min(oldTop, list->cursorTop),
                                      std::max(oldBottom, list->cursorBottom) - 1),
                     RowsRegion(list, list->cursorTop, list->cursorBottom - 1));
    } else {
      RepaintOrLater(list, RowsRegion(list, r.top, r.bottom),
                     RowsRegion(list, r.top, r.bottom));
    }
    return;
  }
  if (moved == nullptr) {
    RepaintRows(list, list->cursorTop, list->cursorBottom - 1);
    return;
  }
  Ref<Collection> rest(RegionOfRect(MakeRect(r.left, r.top, r.right, r.bottom)));
  if (IsFocused(list) && list->state == kPaneShown && std::abs(shift) < height && moved->Height() > 0) {
    ScrollArea(list, moved.get(), 0, shift, rest);
  }
  moved = nullptr;
  if (rest->count != 0 && RowsWidth(list) > 0) RepaintRegion(list, std::move(rest));
}

void DrawRows(ListPane* list, Ref<Collection>& clip) {
  const ScreenRect& r = list->rows;
  if (r.right < r.left || r.bottom < r.top) return;
  Ref<Collection> part(ClipRegion(clip, MakeRect(r.left, r.top, r.right, r.bottom)));
  if (part->count != 0) {
    Cursor* down = list->cursor->Clone();
    int y = list->cursorTop;
    DrawRow(list, down, y, true, part);
    y += RowHeight(list, down);
    // The end mark shows once, also in an empty list where both ends are without an item.
    bool endShown = down->Current() == nullptr;
    while (part->count != 0 && y <= r.bottom && down->Forward(1) == 1) {
      if (down->Current() == nullptr && endShown) break;
      endShown = down->Current() == nullptr;
      DrawRow(list, down, y, false, part);
      y += RowHeight(list, down);
    }
    delete down;
    Cursor* up = list->cursor->Clone();
    y = list->cursorTop;
    endShown = up->Current() == nullptr;
    while (part->count != 0 && y > r.top && up->Back(1) == 1) {
      if (up->Current() == nullptr && endShown) break;
      endShown = up->Current() == nullptr;
      y -= RowHeight(list, up);
      DrawRow(list, up, y, false, part);
    }
    delete up;
  }
  clip.Reset(Concat(clip.Take(), part.Take()));
}

int ListPane::MHandleJobI() {
  if (IsDisplay(job)) {
    if (cursorMoved) PlaceCursorRow(this);
    {
      PaneClip clip(this);
      if (area.right >= area.left && area.bottom >= area.top) {
        Ref<Collection> inside(ClipRegion(clip.region, MakeRect(area.left, area.top, area.right, area.bottom)));
        DrawRows(this, inside);
        SetColours(this, NormalColours);
        DrawItem(cursor->Tool(), heading, this, area.left, area.top,
                 Adopt(MakeXY(AreaWidth(this), AreaHeight(this))), inside);
        Ref<Rect> whole(MakeRect(area.left, area.top, area.right, area.bottom));
        FillChar(this, whole.get(), ' ', inside);
      }
    }
    // What is left of the pane outside the area is blanked.
    SetColours(this, colours);
    return BlankPane::MHandleJobI();
  }
  if (WantsKeys(this) == 0) return 0;
  {
    Ref<Rect> row(MakeRect(rows.left, cursorTop, rows.left, cursorBottom - 1));
    SetAnchor(this, row.get());
  }
  if (Item* item = cursor->Current()) {
    if (Tool* changed = cursor->Tool()->MActUTool(this, item)) {
      cursor->SetTool(changed);
      RefitPane(this);
    }
  }
  while (KeyGroup(this, "Line Cursor Movement")) {
    if (MatchKey(this, keys::kDown, "Forward")) MoveRows(this, kMoveLine, 1);
    if (MatchKey(this, keys::kUp, "Backward")) MoveRows(this, kMoveLine, -1);
    if (MatchKey(this, keys::kPgDn, "Forward screen")) MoveRows(this, kMoveScreen, 1);
    if (MatchKey(this, keys::kPgUp, "Backward screen")) MoveRows(this, kMoveScreen, -1);
    if (MatchKey(this, keys::kHome, "To Top")) MoveRows(this, kMoveEnds, -1);
    if (MatchKey(this, keys::kEnd, "To Bottom")) MoveRows(this, kMoveEnds, 1);
    SearchStep(this);
  }
  if (MatchKey(this, keys::kAltM, "toggle Multicolor lists")) {
    multicolour = !multicolour;
    if (TheScreen().root != nullptr) ShowPane(TheScreen().root);
  }
  return 0;
}

namespace {

// The incremental search: typed characters extend the search text, Backspace shortens it.
int SearchStep(ListPane* list) {
  if (list->searchText == nullptr || list->cursor->Current() == nullptr || WantsKeys(list) == 0) {
    return 0;
  }
  const std::size_t n = std::strlen(list->searchText);
  std::string typed;
  const int r = MatchKeyRange(list, 33, 126, "Incremental Search Character");
  if ((r & 0xFF) != 0) {
    // From a menu (-1) the character is 255.
    typed = std::string(list->searchText) + char(r & 0xFF);
  } else if (n > 0 && list->job->kind == kKeyJob && MatchKey(list, ' ', nullptr)) {
    // A blank continues a search under way, so names with blanks can be found by typing; it
    // starts none, and it is part of the search characters rather than a command of its own.
    typed = std::string(list->searchText) + ' ';
  } else if (n > 0 && MatchKey(list, keys::kBackspace, "Incremental Search Backspace")) {
    typed.assign(list->searchText, n - 1);
  } else {
    return 0;
  }
  Cursor* cursor = list->cursor;
  if (!typed.empty()) {
    if (n == 0) {
      list->searchStart = Obligated(cursor->Current());
      delete list->searchFrom;
      list->searchFrom = cursor->Clone();
    }
    for (char& c : typed) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 'a' && b <= 'z') c = char(b - 'a' + 'A');
    }
    Cursor* previous = cursor->Clone();
    // The tool may shorten the text in place while it matches: a writable copy.
    char* buffer = HeapCopy(typed.c_str());
    Tool* tool = cursor->Tool();
    Ref<Item> key(tool->MMakeSearchUHashItem(buffer));
    Item* found = cursor->Find(key.get(), 1);
    key = nullptr;
    if (found == nullptr) Step(list, 1);
    Ref<Item> match(cursor->Current() != nullptr ? tool->MMatchUHashItem(cursor->Current(), buffer)
                                                 : nullptr);
    if (match != nullptr) {
      match = nullptr;
      FreeBlock(list->searchText);
      list->searchText = buffer;
    } else {
      FreeBlock(buffer);
      ReturnTo(cursor, previous);
      ShowMessage("Failed Increment Search for string: ", typed.c_str());
    }
    delete previous;
  } else {
    ReturnTo(cursor, list->searchFrom);
    list->searchText[0] = 0;
  }
  PlaceCursorRow(list);
  if (list->rect->right >= 0) {
    // As ShowPane: the whole pane, now or once the keys waiting behind this one are done.
    list->state = kPaneShown;
    RepaintOrLater(list, RegionOfRect(PaneRect(list)),
                   RegionOfRect(PaneRect(list)));
  }
  return 1;
}

}  // namespace

void SetCursor(ListPane* list, Cursor* cursor) {
  delete list->cursor;
  list->cursor = cursor;
  delete list->searchFrom;
  list->searchFrom = nullptr;
  list->cursorTop = 0;
  list->cursorBottom = -1;
  PlaceCursorRow(list);
  CursorMovedFromOutside(list, true);
}

void SetSearchText(ListPane* list, const char* text) {
  if (list->searchText != nullptr) FreeBlock(list->searchText);
  list->searchText = HeapCopy(text != nullptr ? text : "");
}

void SetHeading(ListPane* list, Ref<Item> heading) {
  list->heading = heading != nullptr ? std::move(heading) : Adopt(EmptyItem());
}

Item* CurrentItem(ListPane* list) { return list->cursor->Current(); }

Item* FindItem(ListPane* list, Item* item, int direction) {
  Item* found = list->cursor->Find(item, direction);
  CursorMovedFromOutside(list, false);
  return found;
}

int MoveCursor(ListPane* list, int n) {
  const int moved = list->cursor->Move(n);
  CursorMovedFromOutside(list, false);
  return moved;
}

namespace {

// Moves the cursor row line by line until it covers row y of the pane, or no further row
// exists; true when it covers y.
bool MoveToLine(ListPane* list, int y) {
  while (y >= list->cursorBottom) {
    const int before = list->cursorBottom;
    MoveRows(list, kMoveLine, 1);
    if (list->cursorBottom == before && y >= list->cursorBottom) return false;
  }
  while (y < list->cursorTop) {
    const int before = list->cursorTop;
    MoveRows(list, kMoveLine, -1);
    if (list->cursorTop == before && y < list->cursorTop) return false;
  }
  return true;
}

}  // namespace

bool HandleMouse(uint16_t key, int x, int y) {
  // The focused list the report concerns: the newest, as the newest stands in front.
  const std::vector<ListPane*>& lists = LiveLists();
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    ListPane* list = *it;
    if (list->state != kPaneShown || !IsFocused(list) || list->rect->right < 0) continue;
    const ScreenPoint origin = PaneOrigin(list);
    const int px = x - origin.x, py = y - origin.y;
    const bool onRows = px >= list->rows.left && px <= list->rows.right && py >= list->rows.top &&
                        py <= list->rows.bottom;
    if (key == console::kKeyWheelUp || key == console::kKeyWheelDown) {
      const bool onArea = px >= list->area.left && px <= list->area.right && py >= list->area.top &&
                          py <= list->area.bottom;
      if (!onArea) return false;
      for (int i = 0; i < 3; ++i) MoveRows(list, kMoveLine, key == console::kKeyWheelUp ? -1 : 1);
      return true;
    }
    if (!onRows) return false;
    // A click on the end mark below the last row moves there only where the cursor may rest.
    if (!MoveToLine(list, py)) return true;
    // The second click of a double click is Enter on the row now under the cursor.
    if (key == console::kKeyMouseDouble && list->cursor->Current() != nullptr) console::KeepKey(keys::kEnter);
    return true;
  }
  return false;
}
