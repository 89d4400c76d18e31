// Titled tools: the heading row written as a centred title.
#include "viewer/titled_tool.h"

#include <cstring>

#include "foundation/block_heap.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"

namespace {

// Zero means equal. Both items are cast unchecked, so the caller must pass two titled tools;
// titles compare case-sensitively.
int UnequalTitledTools(Item* a, Item* b) {
  auto* x = static_cast<TitledTool*>(a);
  auto* y = static_cast<TitledTool*>(b);
  if (x->mode != y->mode || x->principal != y->principal) return 1;
  return std::strcmp(x->title, y->title) != 0;
}

}  // namespace

TitledTool::TitledTool(const char* text) {
  mode = 1;
  // A null text becomes an empty title, so the title can go to strcmp and the stream unchecked.
  if (text == nullptr) text = "";
  std::size_t n = std::strlen(text);
  title = static_cast<char*>(AllocText(n + 1));
  std::memcpy(title, text, n + 1);
}

TitledTool::~TitledTool() { FreeBlockAndClear(&title); }

UnequalFunction TitledTool::MGetUnequalPFI() { return UnequalTitledTools; }

void TitledTool::MOutItemToV(Item* item, DFStream& stream) {
  if (!IsEmptyItem(item)) {
    Tool::MOutItemToV(item, stream);
    return;
  }
  stream << title;
  // Measured after the title is written, so the move starts from the rows it really filled.
  Ref<XY> used(stream.FittedSize());
  stream.MoveTo(0, used->y + 1);
  stream.CenterLines();
}
