// ColumnTool: the version columns of the file list, and the order and merge of versions.
//
// Each FileDir has two, one for files and one for directories ("<+++DIR++> " in place of the
// size). With more than one directory shown the row starts with one key character (or "-")
// per directory. archiveMode is set when more than one directory is shown and one of them
// lies inside an archive: the order is then to the minute, times are written without seconds,
// and the archive-bit column is padded instead of shown.
#pragma once
#include <cstdint>

#include "names/path_name.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "foundation/tool.h"

class FileDir;
class Version;

class ColumnTool : public Tool {
 public:
  // The FileDir is borrowed.
  ColumnTool(Ref<Collection> keyList, FileDir* owner, int isDirColumn);
  ~ColumnTool() override;
  UnequalFunction MGetUnequalPFI() override;
  CompareFunction MGetOrderPFI() override;
  Item* MMergeUHashItem(Item* incoming, Item* existing, int sign) override;  // MergeVersions

  Ref<Collection> keyList;
  Ref<PathTool> pathTool;
  FileDir* owner;
  int16_t isDirColumn;
  int16_t archiveMode;
};

// 1 when the key list (borrowed) has more than one row and one of its paths is in an archive.
int ArchiveModeOf(Collection* keyList);
// Writes the version columns: the heading for EmptyItem, else the version's row, padding the
// size (and, in archive mode, the first attribute column) with `pad`.
// A stamp the DOS words cannot hold is written as its clamped words with "<" or ">" in the
// blank before the date (the host-names view: its real date); a link has "L" in the first
// attribute column and, in the host-names view, " -> " and its target after the attributes.
void WriteVersionColumns(ColumnTool* tool, Item* version, std::ostream& stream, char pad);
// A host stamp (ns since the epoch) as "YYYY-MM-DD HH:MM[:SS]" in local time.
void WriteHostStamp(std::ostream& stream, int64_t hostTime, bool seconds);
