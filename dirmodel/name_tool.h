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
class NameEntry;

class NameTool : public Tool {
 public:
  explicit NameTool(int hostNames = 0) : hostNames(int16_t(hostNames)) { mode = 1; }
  // CompareNames; CompareHostNames in the host-names view.
  CompareFunction MGetOrderPFI() override;
  // Matches when the typed characters begin the name (255 on either side matches any);
  // the typed text then takes the name's characters. Result: XY(typed length, 0).
  Item* MMatchUHashItem(Item* item, const char* typed) override;
  // A file entry of the typed name, attributes 255, no versions.
  Item* MMakeSearchUHashItem(const char* typed) override;
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;  // the name column

  int16_t hostNames;  // 1: the host-names view (its order, search and name column)
  // In the host-names view: the cells the longest host name of the list takes (at least 12),
  // for the file rows. Set once the names are merged, before any row is drawn with this tool.
  int longestName = 12;
};
Ref<NameTool> MakeNameTool(int hostNames = 0);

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

// Writes the name column: "FILE-NAME----" for EmptyItem, "{ Parent }", "{ Pick-Present-PATH }",
// or the name, a blank, dashes to 13 characters and a blank, then moves to column 14.
// A mark other than 0 takes the 13th cell (TwinMark).
void WriteNameColumn(Item* item, DFStream& stream, char mark = 0);
// In the 8.3 view, rows whose names show alike (host names that differ only in case) are told
// apart by a mark: "1", "2", ... in host-name order within the rows of that name; 0 for a row
// whose name no other row shows. Borrows both.
char TwinMark(FileDir* owner, NameEntry* entry);
// The host-names view's name column of `width` cells: "FILE-NAME" and dashes, or the host name
// as the screen shows it (cut with a mark), a blank, dashes to width + 1 and a blank; then
// moves to column width + 2.
void WriteHostNameColumn(Item* item, DFStream& stream, int width);
