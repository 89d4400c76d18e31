// Drawing primitives: clipped fills, texts and scrolls in pane coordinates.
#include "panes/drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/glyph_text.h"
#include "panes/pane.h"
#include "panes/screen.h"
#include "panes/region.h"

namespace {

// FillPattern falls back to this text when it is given nothing to repeat, which also keeps its
// modulo by the pattern length from dividing by zero.
const char kNullPattern[] = "NULL STRING!";

// A rectangle part moved to the screen and cut to it; false when nothing of it is on the
// screen.
bool OnScreen(const Rect* part, ScreenPoint origin, int* x, int* y, int* w, int* h,
              int* skipX, int* skipY) {
  console::Console& screen = console::Active();
  int left = part->left + origin.x;
  int top = part->top + origin.y;
  int right = std::min(part->right + origin.x, screen.Width() - 1);
  int bottom = std::min(part->bottom + origin.y, screen.Height() - 1);
  *skipX = left < 0 ? -left : 0;
  *skipY = top < 0 ? -top : 0;
  // Clamped only after skipX and skipY are taken, since those measure the overhang past the left
  // and top edges. A part from column -3 to 6 gives skipX 3, x 0 and w 7. The corners are
  // inclusive, hence the + 1 in the sizes.
  left = std::max(left, 0);
  top = std::max(top, 0);
  // Nothing is left after the cut. The output position and size stay unset here, so a caller must
  // not read them after false.
  if (right < left || bottom < top) return false;
  *x = left;
  *y = top;
  *w = right - left + 1;
  *h = bottom - top + 1;
  return true;
}

}  // namespace

// The attribute belongs to the screen, not to the pane: it holds for whatever is painted next, by
// any pane, until the next call.
void SetColours(Pane*, ColourPair pair) { TheScreen().attribute = pair.Attribute(); }

void GotoPaneXY(Pane* pane, int x, int y, int show) {
  ScreenPackage& screen = TheScreen();
  ScreenPoint origin = PaneOrigin(pane);
  screen.cursorX = origin.x + x;
  screen.cursorY = origin.y + y;
  console::Active().SetCursor(screen.cursorX, screen.cursorY);
  // The console cursor moves for any pane, but only the focused one may record where the cursor is
  // to be shown during the wait for a key.
  if (show != 0 && IsFocused(pane)) {
    screen.cursorRequestX = screen.cursorX;
    screen.cursorRequestY = screen.cursorY;
  }
}

void WriteRun(Pane*, const char* text, int count) {
  if (text == nullptr || count <= 0) return;
  ScreenPackage& screen = TheScreen();
  console::Cell* cells = screen.Shadow(std::size_t(count));
  for (int i = 0; i < count; ++i) cells[i] = console::Cell{uint8_t(text[i]), screen.attribute};
  console::Active().PutText(screen.cursorX, screen.cursorY, count, 1, cells);
  // Only the screen's own record advances, so consecutive runs join up without another GotoPaneXY.
  // Nothing wraps at the row's end.
  screen.cursorX += count;
}

void FillPattern(Pane* pane, const Rect* rect, const char* pattern, Ref<Collection>& clip) {
  if (pattern == nullptr || pattern[0] == '\0') pattern = kNullPattern;
  const int length = int(std::strlen(pattern));
  ScreenPackage& screen = TheScreen();
  ScreenPoint origin = PaneOrigin(pane);
  // The area leaves the clip before the screen test below, so cells off the screen count as
  // painted too and no later fill meets them again.
  Ref<Collection> inside(ClipRegion(clip, MakeRect(rect->left, rect->top, rect->right, rect->bottom)));
  ForEachItem(inside.get(), [&](Item* item) {
    auto* part = static_cast<Rect*>(item);
    int x, y, w, h, skipX, skipY;
    if (!OnScreen(part, origin, &x, &y, &w, &h, &skipX, &skipY)) return;
    // The pattern runs on from the part's own top left corner, also where the screen's
    // edge cuts the part.
    const int partWidth = part->Width();
    console::Cell* cells = screen.Shadow(std::size_t(w) * std::size_t(h));
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        // With the pattern "AB" and a part 5 wide, the second row starts at index 5 and so with
        // 'B'. If the screen cuts 2 columns off the left, the first visible cell has index 2, the
        // character it would have had uncut.
        long index = long(row + skipY) * partWidth + (col + skipX);
        cells[row * w + col] = console::Cell{uint8_t(pattern[index % length]), screen.attribute};
      }
    }
    console::Active().PutText(x, y, w, h, cells);
  });
}

void FillChar(Pane* pane, const Rect* rect, char character, Ref<Collection>& clip) {
  const char pattern[2] = {character, '\0'};
  // A zero byte is a character cell like any other, not an empty pattern.
  if (character == '\0') {
    // As a one-character pattern a zero byte would be an empty string, for which FillPattern
    // paints its notice, so a blank is painted instead.
    const char blank[2] = {' ', '\0'};
    FillPattern(pane, rect, blank, clip);
    return;
  }
  FillPattern(pane, rect, pattern, clip);
}

void PutCharAt(Pane* pane, char character, int x, int y, Ref<Collection>& clip) {
  // Both corners are inclusive, so this is exactly one cell. If it has already left the clip,
  // nothing is painted.
  Ref<Rect> cell(MakeRect(x, y, x, y));
  FillChar(pane, cell.get(), character, clip);
}

void DrawText(Pane* pane, const char* text, int count, Ref<Collection>& clip, int x, int y,
              const uint32_t* glyphs) {
  if (text == nullptr || count <= 0) return;
  ScreenPackage& screen = TheScreen();
  ScreenPoint origin = PaneOrigin(pane);
  Ref<Collection> inside(ClipRegion(clip, MakeRect(x, y, x + count - 1, y)));
  ForEachItem(inside.get(), [&](Item* item) {
    auto* part = static_cast<Rect*>(item);
    int sx, sy, w, h, skipX, skipY;
    if (!OnScreen(part, origin, &sx, &sy, &w, &h, &skipX, &skipY)) return;
    // Index into the text of the first cell to paint. Text at x 2 with a part starting at column 4
    // begins at text[2]; if the screen's left edge hides one more column, at text[3].
    const int first = (part->left - x) + skipX;
    const char* from = text + first;
    console::Cell* cells = screen.Shadow(std::size_t(w));
    for (int i = 0; i < w; ++i) {
      // The glyph row runs parallel to the whole text, so it needs the offset that `from` already
      // includes. Other bytes get glyph 0.
      const uint32_t glyph = glyphs != nullptr && from[i] == kGlyphStandIn ? glyphs[first + i] : 0;
      cells[i] = console::Cell{uint8_t(from[i]), screen.attribute, glyph};
    }
    console::Active().PutText(sx, sy, w, 1, cells);
  });
}

void ScrollArea(Pane* pane, const Rect* rect, int dx, int dy, Ref<Collection>& clip) {
  // Cells whose new place and old place are both inside rect and in the clip can be moved;
  // the rest is left in the clip for the caller to paint.
  Ref<Rect> area(MakeRect(rect->left, rect->top, rect->right, rect->bottom));
  Ref<Collection> visible(IntersectRegions(clip.get(), Ref<Collection>(RegionOfRect(area)).get()));
  // Shifting the visible region gives the places its cells would land on. For rows 0 to 9 and dy
  // -1 these are rows -1 to 8; the intersection leaves rows 0 to 8 movable and row 9 for the
  // caller to paint.
  Ref<Collection> sources(OffsetRegion(visible, dx, dy));
  Ref<Collection> movable(IntersectRegions(visible.get(), sources.get()));
  console::Console& screen = console::Active();
  ScreenPoint origin = PaneOrigin(pane);
  // Every block is read before any is written: one block's old place may be another's new.
  struct Block {
    int x, y, w, h;
    std::vector<console::Cell> cells;
  };
  std::vector<Block> blocks;
  ForEachItem(movable.get(), [&](Item* item) {
    auto* part = static_cast<Rect*>(item);
    Block block{part->left + origin.x, part->top + origin.y, part->Width(), part->Height(), {}};
    block.cells.resize(std::size_t(block.w) * std::size_t(block.h));
    // The block is described by its new place, so its old contents lie at that place minus the
    // shift: with dy -1, row 0 is read from row 1.
    screen.GetText(block.x - dx, block.y - dy, block.w, block.h, block.cells.data());
    blocks.push_back(std::move(block));
  });
  for (const Block& block : blocks) screen.PutText(block.x, block.y, block.w, block.h, block.cells.data());
  ForEachItem(movable.get(), [&](Item* item) {
    auto* part = static_cast<Rect*>(item);
    ClipRegion(clip, MakeRect(part->left, part->top, part->right, part->bottom));
  });
}

// Works without a clip: covered cells are copied like any others, and the caller's clip still
// lists the destination as unpainted.
void MoveScreenText(Pane* pane, int x, int y, int toX, int toY, int width, int height) {
  ScreenPoint origin = PaneOrigin(pane);
  console::Active().MoveText(origin.x + x, origin.y + y, width, height, origin.x + toX,
                             origin.y + toY);
}
