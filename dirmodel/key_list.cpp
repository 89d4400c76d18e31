// Key lists and key rows.
#include "dirmodel/key_list.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "dirmodel/file_dir.h"
#include "dirmodel/file_row_tool.h"
#include "dirmodel/path_total.h"
#include "foundation/collection.h"
#include "foundation/dfstream.h"
#include "foundation/text_item.h"

// Builds the rows that pair each directory's total with a key character, and writes them through a
// TotalsTool. RebuildKeyList must run after the totals change, so that rows and file-row tool
// match them.
KeyRowTool::KeyRowTool(FileDir* owner) : owner(owner), totalsTool(new TotalsTool(owner)) {
  mode = 1;
}

KeyRowTool::~KeyRowTool() = default;

void KeyRowTool::MOutItemToV(Item* item, DFStream& stream) {
  if (IsEmptyItem(item)) {
    stream << "KEY ";
    totalsTool->WriteTotal(item, stream);
    return;
  }
  Collection* row = static_cast<Collection*>(item);
  stream << "  " << static_cast<TextItem*>(ItemAt(row, 0))->Text() << ' ';
  totalsTool->WriteTotal(ItemAt(row, 1), stream);
}

// Row 8 gives 57, "9"; row 9 skips to 65, "A"; row 199 gives 255, and row 200 is the first "?".
char KeyCharacter(int i) {
  int code = i <= 8 ? 49 + i : 56 + i;
  return code > 255 ? '?' : char(code);
}

namespace {

// The key row of total i.
Collection* KeyRow(Item* total, int i) {
  char key[2] = {KeyCharacter(i), 0};
  return InsertAt(Obligate(total), Single(InternText(key)), 1);
}

// `before`'s rows with rows for the totals past them, when `before` holds exactly the rows
// of the first totals (a path was read after the others); null otherwise. Reading n paths
// one after another then makes n rows, not n * n.
Ref<Collection> ExtendKeyList(Collection* before, Collection* totals) {
  if (before == nullptr || before->count >= totals->count) return nullptr;
  std::vector<Item*> keyed;
  keyed.reserve(std::size_t(before->count));
  ForEachItem(before, [&](Item* row) { keyed.push_back(ItemAt(static_cast<Collection*>(row), 1)); });
  std::vector<Item*> all;
  all.reserve(std::size_t(totals->count));
  ForEachItem(totals, [&](Item* total) { all.push_back(total); });
  if (!std::equal(keyed.begin(), keyed.end(), all.begin())) return nullptr;
  Collection* list = Obligate(before);
  for (std::size_t i = keyed.size(); i < all.size(); ++i) list = InsertAt(KeyRow(all[i], int(i)), list, int32_t(i));
  return Ref<Collection>(list);
}

}  // namespace

Ref<Collection> MakeKeyList(Collection* totals) {
  Collection* list = EmptyCollection();
  int i = 0;
  ForEachItem(totals, [&](Item* total) {
    list = InsertAt(KeyRow(total, i), list, i);
    ++i;
  });
  return Ref<Collection>(list);
}

void RebuildKeyList(FileDir* f) {
  Ref<Collection> extended = ExtendKeyList(f->keyList.get(), f->totals.get());
  f->keyList = extended != nullptr ? std::move(extended) : MakeKeyList(f->totals.get());
  f->fileRowTool = RemakeFileRowTool(f->fileRowTool.get(), f);
}
