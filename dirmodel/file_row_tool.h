// The file-row tool, which writes whole rows of the file list and merges entries.
//
// A file-list row is the name column, then one line per version starting at the column
// after the name:
//
//   FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR
//   README.TXT -- 1- ----- 1234 1994-05-01 12:30:44 A---
//                 -2       1200 1994-01-01 10:00:00 A---
#pragma once

#include "dirmodel/column_tool.h"
#include "names/name_tool.h"
#include "foundation/ref.h"

class FileDir;
class NameEntry;

class FileRowTool : public NameTool {
 public:
  // The FileDir is borrowed (it holds this tool).
  FileRowTool(Ref<ColumnTool> fileColumns, Ref<ColumnTool> dirColumns, FileDir* owner);
  ~FileRowTool() override;
  UnequalFunction MGetUnequalPFI() override;
  Item* MMergeUHashItem(Item* incoming, Item* existing, int sign) override;  // MergeEntries
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;  // the whole row

  // The host-names view's name column: as wide as the longest name within the box, less
  // the version columns.
  int NameWidth(DFStream& stream) const;
  // The name column of this tool's view: the 8.3 name, or the host name as wide as NameWidth.
  void WriteName(Item* item, DFStream& stream) const;

  Ref<ColumnTool> fileColumns;
  Ref<ColumnTool> dirColumns;
  FileDir* owner;
};

// The number of paths of the FileDir's key list (0 without one).
int KeyCount(FileDir* owner);
// In the host-names view, notes the longest host name of the FileDir's names in its tools.
void NoteLongestName(FileDir* owner);

// The file-row tool of a FileDir for its current key list: from `old` when given (borrowed),
// else from scratch. One user.
Ref<FileRowTool> RemakeFileRowTool(FileRowTool* old, FileDir* owner);

// In the 8.3 view, rows whose names show alike (host names that differ only in case) are told
// apart by a mark: "1", "2", ... in host-name order within the rows of that name; 0 for a row
// whose name no other row shows. Borrows both.
char TwinMark(FileDir* owner, NameEntry* entry);
