// The key list: one row per shown directory, its key character and its totals.
//
// Keys run "1" to "9", then "A", "B", ... through the character set; a key past code 255
// shows as "?". The same characters mark, in the file list, the directories that hold each
// version. The path list pane shows the key rows:
//
//   KEY -----BYTES -FILES PATH FILE-MASK
//     1        512      3 C:\DOS *.*
#pragma once

#include "dirmodel/path_total.h"
#include "foundation/ref.h"
#include "foundation/tool.h"

class Collection;
class FileDir;

// Writes key rows (collections of key character and PathTotal); mode 1: the heading for
// EmptyItem.
class KeyRowTool : public Tool {
 public:
  explicit KeyRowTool(FileDir* owner);  // borrowed
  ~KeyRowTool() override;
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;

  FileDir* owner;
  Ref<TotalsTool> totalsTool;
};

// The key character of row i (0 first): "1".."9", "A"...; "?" past code 255.
char KeyCharacter(int i);
// The key list of a totals collection (borrowed), in its order.
Ref<Collection> MakeKeyList(Collection* totals);
// A new key list from the FileDir's totals, then a new file-row tool for it.
void RebuildKeyList(FileDir* fileDir);
