// Path totals, the totals rows and the counting of locations.
#include "dirmodel/path_total.h"

#include <iomanip>
#include <ostream>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/host_names.h"
#include "dirmodel/path_name.h"
#include "dirmodel/version.h"
#include "foundation/collection.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"

namespace {
// Keeps the file and byte counts of each shown directory in a FileDir's totals, and writes them as
// rows. CountLocation merges a bare location, not a PathTotal, through a CountingTool: the search
// order here matches the location with a total's path, and the merge changes the counts of the
// total it finds. CompareTotals needs a PathTotal on both sides, so it can't stand in for the
// search order.
int LocationAgainstTotal(Item* location, Item* total) {
  return ComparePaths(location, static_cast<PathTotal*>(total)->path.get());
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
  if (IsEmptyItem(item)) {
    stream << "-----BYTES -FILES PATH FILE-MASK";
    return;
  }
  PathTotal* total = static_cast<PathTotal*>(item);
  // setw pads with the stream's own fill, so blanks are set for the two numbers and the caller's
  // fill is put back. 1234 bytes in 3 files give six blanks, 1234, six blanks, 3.
  char fill = stream.fill(' ');
  stream << std::setw(10) << total->bytes << ' ' << std::setw(6) << total->files << ' ';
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
    : TotalsTool(owner, Adopt<Tool>(MakePathTool())), version(version) {}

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
