// The tools of name entries: the plain name tool (order, incremental search, the name column)
// and the file-row tool, which writes whole rows of the file list and merges entries.
//
// A file-list row is the name column, then one line per version starting at the column
// after the name:
//
//   FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR
//   README.TXT -- 1- ----- 1234 1994-05-01 12:30:44 A---
//                 -2       1200 1994-01-01 10:00:00 A---
#pragma once

#include "dirmodel/column_tool.h"
#include "foundation/ref.h"
#include "foundation/tool.h"

class FileDir;

class NameTool : public Tool {
 public:
  NameTool() { mode = 1; }
  CompareFunction MGetOrderPFI() override;  // CompareNames
  // Matches when the typed characters begin the name (255 on either side matches any);
  // the typed text then takes the name's characters. Result: XY(typed length, 0).
  Item* MMatchUHashItem(Item* item, const char* typed) override;
  // A file entry of the typed name, attributes 255, no versions.
  Item* MMakeSearchUHashItem(const char* typed) override;
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;  // the name column
};
NameTool* MakeNameTool();

class FileRowTool : public NameTool {
 public:
  // The FileDir is borrowed (it holds this tool).
  FileRowTool(Ref<ColumnTool> fileColumns, Ref<ColumnTool> dirColumns, FileDir* owner);
  ~FileRowTool() override;
  UnequalFunction MGetUnequalPFI() override;
  Item* MMergeUHashItem(Item* incoming, Item* existing, int sign) override;  // MergeEntries
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;  // the whole row

  Ref<ColumnTool> fileColumns;
  Ref<ColumnTool> dirColumns;
  FileDir* owner;
};

// The file-row tool of a FileDir for its current key list: from `old` when given (borrowed),
// else from scratch. One user.
FileRowTool* RemakeFileRowTool(FileRowTool* old, FileDir* owner);

// Writes the name column: "FILE-NAME----" for EmptyItem, "{ Parent }", "{ Pick-Present-PATH }",
// or the name, a blank, dashes to 13 characters and a blank, then moves to column 14.
void WriteNameColumn(Item* item, DFStream& stream);
