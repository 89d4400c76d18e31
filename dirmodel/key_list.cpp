// Key lists and key rows.
#include "dirmodel/key_list.h"

#include <ostream>

#include "dirmodel/file_dir.h"
#include "dirmodel/name_tool.h"
#include "dirmodel/path_total.h"
#include "foundation/collection.h"
#include "foundation/dfstream.h"
#include "foundation/text_item.h"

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

char KeyCharacter(int i) {
  int code = i <= 8 ? 49 + i : 56 + i;
  return code > 255 ? '?' : char(code);
}

Ref<Collection> MakeKeyList(Collection* totals) {
  Collection* list = EmptyCollection();
  int i = 0;
  ForEachItem(totals, [&](Item* total) {
    char key[2] = {KeyCharacter(i), 0};
    Collection* row = InsertAt(Obligate(total), Single(InternText(key)), 1);
    list = InsertAt(row, list, i);
    ++i;
  });
  return Ref<Collection>(list);
}

void RebuildKeyList(FileDir* f) {
  f->keyList = MakeKeyList(f->totals.get());
  f->fileRowTool = RemakeFileRowTool(f->fileRowTool.get(), f);
}
