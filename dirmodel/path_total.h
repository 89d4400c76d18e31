// PathTotal: the files and bytes found in one shown directory, and the tools that write and
// count them.
//
// Every location added to a version adds one file and the version's size to the total of
// that directory, and every location taken away subtracts them (CountLocation). Totals are
// counted in place, so a FileDir that is extended from another first copies its totals.
// Files count in 32 bits and bytes in 64, so a directory of 40,000 files or of files of
// several gigabytes shows its true totals. The rows give bytes 10 characters and files 6;
// when a total of the FileDir needs more, those columns of every row and of the heading
// grow together, so the rows stay aligned.
#pragma once
#include <cstdint>

#include "names/path_name.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "foundation/tool.h"

class FileDir;
class Version;

class PathTotal : public HashItem {
 public:
  PathTotal(Ref<PathName> path, int32_t files, int64_t bytes);
  ~PathTotal() override;

  HashItem* MCopyUHashItem() override;      // the same three values, a new object
  CompareFunction MGetComparePFI() override;  // by path

  Ref<PathName> path;
  int32_t files;
  int64_t bytes;
};

// Orders totals by the path order.
int CompareTotals(Item* a, Item* b);

// Writes the totals rows of a FileDir (borrowed; its key gives the mask); mode 1: writes the
// heading "-----BYTES -FILES PATH FILE-MASK" for EmptyItem.
class TotalsTool : public Tool {
 public:
  explicit TotalsTool(FileDir* owner, Ref<Tool> principal = nullptr);
  CompareFunction MGetOrderPFI() override;
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;
  // The row text, shared with the key-row tool.
  void WriteTotal(Item* item, std::ostream& stream);

  FileDir* owner;  // borrowed: the FileDir holds its tools
};

// Counts one version into the totals it merges a location into: the location is looked up
// among the totals by path, and the total found changes in place.
class CountingTool : public TotalsTool {
 public:
  CountingTool(FileDir* owner, Version* version);  // both borrowed
  CompareFunction MGetSearchPFI() override;
  Item* MMergeUHashItem(Item* incoming, Item* existing, int sign) override;

  Version* version;
};

// Adds (sign > 0) or subtracts one file and the version's size to the total of `location`
// in the FileDir's totals. Borrows the FileDir and the version.
void CountLocation(FileDir* fileDir, Version* version, Ref<PathName> location, int sign);
