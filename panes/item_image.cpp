// Rendering items into cached images and drawing them through a clip.
#include "panes/item_image.h"

#include "foundation/dfstream.h"
#include "foundation/lru_heap.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "foundation/tool.h"
#include "panes/drawing.h"
#include "panes/long_work.h"

namespace {

MemoTag fittedImages;     // fill 0
MemoTag fullWidthImages;  // fill 1

RectImage* RenderItem(Tool* tool, Item* item, XY* bound, int fill) {
  DFStream stream(Obligate(bound), fill != 0);
  WriteItem(tool, item, stream);
  Ref<XY> size(stream.FittedSize());
  return MakeImageFromGrid(stream.Grid(), 0, 0, size->x, size->y);
}

void WriteToPane(void* target, const char* text, int count, Collection*& clip, int x, int y) {
  DrawText(static_cast<Pane*>(target), text, count, clip, x, y);
}

}  // namespace

RectImage* ItemImage(Tool* tool, Item* item, XY* bound, int fill) {
  const MemoTag& tag = fill != 0 ? fullWidthImages : fittedImages;
  MemoEntry3* entry = MemoFindU(tag, Obligate(tool), item, bound);
  if (!entry->HasResult()) {
    RectImage* image = RenderItem(tool, entry->a2, static_cast<XY*>(entry->a3), fill);
    if (WorkAbandoned()) {
      // Drawn from a read that was cut short: shown for now, never remembered.
      Release(entry);
      return image;
    }
    MSetResultV(entry, image);
  }
  // Fetching the result enters (or refreshes) the entry in the LRU heap.
  auto* image = static_cast<RectImage*>(MGetResultU(entry, 0));
  Release(entry);
  return image;
}

XY* ItemImageSize(Tool* tool, Item* item, XY* bound) {
  return ImageSize(ItemImage(tool, item, bound, 0));
}

void DrawImage(const RectImage* image, int x, int y, Collection*& clip, SegmentWriter writer,
               void* target) {
  const int width = image->Width();
  for (int row = 0; row < image->Height(); ++row) {
    writer(target, reinterpret_cast<const char*>(image->grid.Row(row)), width, clip, x, y + row);
  }
}

void DrawItem(Tool* tool, Item* item, Pane* pane, int x, int y, XY* bound, Collection*& clip) {
  Ref<RectImage> image(ItemImage(tool, item, bound, 1));
  DrawImage(image.get(), x, y, clip, WriteToPane, pane);
}
