// Rendering items into cached images and drawing them through a clip.
#include "panes/item_image.h"

#include "foundation/dfstream.h"
#include "foundation/lru_heap.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "foundation/tool.h"
#include "panes/drawing.h"
#include "interaction/long_work.h"

namespace {

// The fill mode is not part of the memo key. With one table for both modes, the same tool, item
// and bound could return a full-width image to a caller that is measuring the fitted one.
MemoTag fittedImages;     // fill 0
MemoTag fullWidthImages;  // fill 1

// The bound is only borrowed here, so the stream is given a user of its own. The caller's entry
// goes on holding the same XY.
RectImage* RenderItem(Tool* tool, Item* item, XY* bound, int fill) {
  DFStream stream(Obligate(bound), fill != 0);
  WriteItem(tool, item, stream);
  Ref<XY> size(stream.FittedSize());
  return MakeImageFromGrid(stream.Grid(), 0, 0, size->x, size->y);
}

// The cast back from void is valid only because DrawItem passes a plain Pane pointer as the
// target.
void WriteToPane(void* target, const char* text, int count, Ref<Collection>& clip, int x, int y,
                 const uint32_t* glyphs) {
  DrawText(static_cast<Pane*>(target), text, count, clip, x, y, glyphs);
}

}  // namespace

Ref<RectImage> ItemImage(Tool* tool, Ref<Item> item, Ref<XY> bound, int fill) {
  const MemoTag& tag = fill != 0 ? fullWidthImages : fittedImages;
  Ref<MemoEntry3> entry(MemoFindU(tag, Obligate(tool), item.Take(), bound.Take()));
  if (!entry->HasResult()) {
    // The item and bound were given up to MemoFindU, so rendering has to reach them through the
    // entry.
    RectImage* image = RenderItem(tool, entry->a2, static_cast<XY*>(entry->a3), fill);
    // Drawn from a read that was cut short: shown for now, never remembered.
    if (WorkAbandoned()) return Ref<RectImage>(image);
    MSetResultV(entry.get(), image);
  }
  // Fetching the result enters (or refreshes) the entry in the LRU heap.
  return Ref<RectImage>(static_cast<RectImage*>(MGetResultU(entry.get(), 0)));
}

Ref<XY> ItemImageSize(Tool* tool, Ref<Item> item, Ref<XY> bound) {
  return Ref<XY>(ImageSize(ItemImage(tool, std::move(item), std::move(bound), 0).Take()));
}

void DrawImage(const RectImage* image, int x, int y, Ref<Collection>& clip, SegmentWriter writer,
               void* target) {
  const int width = image->Width();
  for (int row = 0; row < image->Height(); ++row) {
    writer(target, reinterpret_cast<const char*>(image->grid.Row(row)), width, clip, x, y + row,
           image->grid.GlyphRow(row));
  }
}

void DrawItem(Tool* tool, Ref<Item> item, Pane* pane, int x, int y, Ref<XY> bound, Ref<Collection>& clip) {
  // ItemImageSize uses fill 0, so measuring an item does not render the image drawn here; each
  // mode is rendered once and cached separately.
  Ref<RectImage> image(ItemImage(tool, std::move(item), std::move(bound), 1));
  DrawImage(image.get(), x, y, clip, WriteToPane, pane);
}
