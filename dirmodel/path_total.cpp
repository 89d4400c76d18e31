// Path totals, the totals rows and the counting of locations.
#include "dirmodel/path_total.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <string>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "names/path_name.h"
#include "names/version.h"
#include "foundation/collection.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"

namespace {
int LocationAgainstTotal(Item* location, Item* total) {
  return ComparePaths(location, static_cast<PathTotal*>(total)->path.get());
}

// The characters a number takes in decimal, its sign included.
int DecimalWidth(int64_t n) {
  int width = n < 0 ? 2 : 1;
  for (uint64_t rest = n < 0 ? 0 - uint64_t(n) : uint64_t(n); rest >= 10; rest /= 10) ++width;
  return width;
}

// The widths of the bytes and files columns: 10 and 6, or as wide as the widest number of
// the FileDir's totals (and of `total`, which may be none of them) needs, so that all rows
// and the heading stay aligned.
struct TotalsWidths {
  int bytes = 10;
  int files = 6;
  void Take(const PathTotal* total) {
    bytes = std::max(bytes, DecimalWidth(total->bytes));
    files = std::max(files, DecimalWidth(total->files));
  }
};

TotalsWidths WidthsFor(const FileDir* owner, Item* item) {
  TotalsWidths widths;
  if (owner != nullptr && owner->totals != nullptr) {
    ForEachItem(owner->totals.get(), [&](Item* total) { widths.Take(static_cast<PathTotal*>(total)); });
  }
  if (!IsEmptyItem(item)) widths.Take(static_cast<PathTotal*>(item));
  return widths;
}
}  // namespace

PathTotal::PathTotal(Ref<PathName> totalPath, int32_t files, int64_t bytes)
    : path(std::move(totalPath)), files(files), bytes(bytes) {}

PathTotal::~PathTotal() = default;

// The copy has counters of its own, so counting into it leaves the original's figures alone.
HashItem* PathTotal::MCopyUHashItem() { return new PathTotal(path, files, bytes); }

CompareFunction PathTotal::MGetComparePFI() { return CompareTotals; }

int CompareTotals(Item* a, Item* b) {
  return ComparePaths(static_cast<PathTotal*>(a)->path.get(), static_cast<PathTotal*>(b)->path.get());
}

TotalsTool::TotalsTool(FileDir* owner, Ref<Tool> principal) : Tool(principal.Take()), owner(owner) {
  mode = 1;
}

CompareFunction TotalsTool::MGetOrderPFI() { return CompareTotals; }

void TotalsTool::WriteTotal(Item* item, std::ostream& stream) {
  const TotalsWidths widths = WidthsFor(owner, item);
  if (IsEmptyItem(item)) {
    // "-----BYTES -FILES PATH FILE-MASK", with more dashes over wider columns.
    stream << std::string(std::size_t(widths.bytes - 5), '-') << "BYTES "
           << std::string(std::size_t(widths.files - 5), '-') << "FILES PATH FILE-MASK";
    return;
  }
  PathTotal* total = static_cast<PathTotal*>(item);
  char fill = stream.fill(' ');
  stream << std::setw(widths.bytes) << total->bytes << ' ' << std::setw(widths.files) << total->files << ' ';
  stream.fill(fill);
  if (owner != nullptr && owner->key != nullptr && owner->key->hostNames != 0) {
    // The host-names view shows the path the host knows, as the screen can show it.
    stream << ScreenText(HostPathText(total->path.get()));
    if (IsAbsent(total->path.get())) stream << " [DOES NOT EXIST]";
  } else {
    total->path->MOutToV(stream);
  }
  stream << ' ';
  if (owner != nullptr && owner->key != nullptr) stream << owner->key->mask->Text();
}

void TotalsTool::MOutItemToV(Item* item, DFStream& stream) { WriteTotal(item, stream); }

CountingTool::CountingTool(FileDir* owner, Version* version)
    : TotalsTool(owner, MakePathTool()), version(version) {}

CompareFunction CountingTool::MGetSearchPFI() { return LocationAgainstTotal; }

// With no total for the location nothing is counted and none is made. Any sign not above zero
// subtracts: 2 files of 500 bytes less a version of 200 leave 1 file of 300. A total that falls to
// 0 files is still returned, so it isn't dropped here.
Item* CountingTool::MMergeUHashItem(Item* incoming, Item* existing, int sign) {
  Adopt(incoming);  // only counted: the total present stays
  if (existing == nullptr) return nullptr;
  PathTotal* total = static_cast<PathTotal*>(existing);
  if (sign > 0) {
    total->files += 1;
    total->bytes += version->size;
  } else {
    total->files -= 1;
    total->bytes -= version->size;
  }
  return existing;
}

void CountLocation(FileDir* fileDir, Version* version, Ref<PathName> location, int sign) {
  if (fileDir == nullptr) return;
  Ref<CountingTool> tool(new CountingTool(fileDir, version));
  // The totals leave the FileDir for the merge and its result takes their place.
  fileDir->totals.Reset(MergeItemInto(tool.get(), location.Take(), fileDir->totals.Take(), sign));
}
