// The junk filter: a line's bytes written through the byte table of the browser.
#include "files/junk_filter_tool.h"

#include "panes/job.h"

#include "files/byte_reader.h"
#include "files/line_row.h"
#include "files/line_span.h"
#include "text/dfstream.h"
#include "text/key_codes.h"

namespace {


bool IsLineRow(Item* item) {
  return item != nullptr && dynamic_cast<LineRow*>(item) != nullptr;
}

int UnequalJunkFilters(Item* a, Item* b) {
  if (a->MGetUnequalPFI() != b->MGetUnequalPFI()) return 1;
  auto* x = static_cast<JunkFilterTool*>(a);
  auto* y = static_cast<JunkFilterTool*>(b);
  return x->showJunk != y->showJunk || x->TitledTool::MGetUnequalPFI()(a, b) != 0;
}

}  // namespace

UnequalFunction JunkFilterTool::MGetUnequalPFI() { return UnequalJunkFilters; }

JunkFilterTool::JunkFilterTool(const char* title, int showJunk)
    : TitledTool(title), showJunk(int16_t(showJunk != 0 ? 1 : 0)) {}

void JunkFilterTool::MOutItemToV(Item* item, DFStream& stream) {
  if (!IsLineRow(item)) {
    TitledTool::MOutItemToV(item, stream);
    return;
  }
  auto* row = static_cast<LineRow*>(item);
  ByteReader reader;
  reader.Init(row->file, row->span->start, row->span->end);
  bool finishedLine = false;
  for (int c; (c = reader.Next()) != -1;) {
    if (c == '\t') {
      stream.put(showJunk != 0 ? '\t' : ' ');
      while (stream.Column() % 8 != 0) stream.put(' ');
    } else if (c == '\n') {
      stream.put('\n');
      finishedLine = true;
    } else if ((c >= 32 && c <= 126) || showJunk != 0) {
      stream.put(char(c));
    }
  }
  if (!finishedLine) stream << " \n";
}

JunkFilterTool* JunkFilterTool::MToggledUTool(int key) {
  if (key != keys::kAltJ) return nullptr;
  return new JunkFilterTool(title, showJunk == 0 ? 1 : 0);
}

Tool* JunkFilterTool::MActUTool(Pane* list, Item*) {
  // Stated like every command, so the browser's menu lists it and the key is consumed.
  if (MatchKey(list, keys::kAltJ, "toggle Junk filter") == 0) return nullptr;
  return MToggledUTool(keys::kAltJ);
}
