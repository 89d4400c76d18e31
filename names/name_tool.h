// The plain name tool of name entries: their order, incremental search and name column, for
// listings and for the rows of the file list (dirmodel/file_row_tool.h).
#pragma once
#include <cstdint>

#include "foundation/ref.h"
#include "foundation/tool.h"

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

// Writes the name column: "FILE-NAME----" for EmptyItem, "{ Parent }", "{ Pick-Present-PATH }",
// or the name, a blank, dashes to 13 characters and a blank, then moves to column 14.
// A mark other than 0 takes the 13th cell (TwinMark).
void WriteNameColumn(Item* item, DFStream& stream, char mark = 0);
// The host-names view's name column of `width` cells: "FILE-NAME" and dashes, or the host name
// as the screen shows it (cut with a mark), a blank, dashes to width + 1 and a blank; then
// moves to column width + 2.
void WriteHostNameColumn(Item* item, DFStream& stream, int width);
