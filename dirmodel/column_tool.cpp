// The version columns and the version order of a FileDir.
#include "dirmodel/column_tool.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <string>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "dirmodel/merge_rules.h"
#include "names/path_name.h"
#include "dirmodel/path_total.h"
#include "names/version.h"
#include "foundation/collection.h"
#include "foundation/dfstream.h"
#include "foundation/text_item.h"
#include "platform/console/console.h"
#include "platform/dos/dos_find.h"

namespace {
int ColumnToolsUnequal(Item* x, Item* y) {
  ColumnTool* a = static_cast<ColumnTool*>(x);
  ColumnTool* b = static_cast<ColumnTool*>(y);
  return !(a->keyList == b->keyList && a->pathTool == b->pathTool && a->owner == b->owner &&
           a->isDirColumn == b->isDirColumn);
}

PathTotal* RowTotal(Item* row) { return static_cast<PathTotal*>(ItemAt(static_cast<Collection*>(row), 1)); }
}  // namespace

int ArchiveModeOf(Collection* keyList) {
  if (keyList->count <= 1) return 0;
  int archive = 0;
  ForEachItem(keyList, [&](Item* row) {
    if (IsInArchive(RowTotal(row)->path.get())) archive = 1;
  });
  return archive;
}

ColumnTool::ColumnTool(Ref<Collection> rows, FileDir* owner, int isDirColumn)
    : keyList(std::move(rows)), pathTool(MakePathTool()), owner(owner), isDirColumn(int16_t(isDirColumn)) {
  archiveMode = int16_t(owner != nullptr && owner->archiveModeOverride >= 0
                            ? owner->archiveModeOverride
                            : ArchiveModeOf(keyList.get()));
}

ColumnTool::~ColumnTool() = default;

UnequalFunction ColumnTool::MGetUnequalPFI() { return ColumnToolsUnequal; }

CompareFunction ColumnTool::MGetOrderPFI() {
  return archiveMode != 0 ? CompareVersionsToMinute : CompareVersions;
}

Item* ColumnTool::MMergeUHashItem(Item* incoming, Item* existing, int sign) {
  return MergeVersions(this, static_cast<Version*>(incoming), static_cast<Version*>(existing),
                       sign);
}

namespace {

constexpr char kKeysCut = char(0xAF);  // CP437 ">>", as a cut name ends

// How many cells the key column may take in this stream: all of them, unless the keys of many
// paths would make one row of the box taller than a third of the screen (thousands of paths
// would leave the file list no row at all); then the column is cut, its last cell the cut mark.
int KeyColumnRoom(std::ostream& stream, int keys) {
  auto* box = dynamic_cast<DFStream*>(&stream);
  console::Console* screen = console::Installed();
  if (box == nullptr || box->BoxWidth() <= 0 || screen == nullptr) return keys;
  const int lines = std::max(1, (screen->Height() - 4) / 3);
  // A version line's keys go on below the name column (14 cells) when they wrap; the line
  // then ends with the blank after the keys, size, date, time and attributes (36 cells) and
  // room for a mark that may follow.
  const int room = lines * (box->BoxWidth() - 14) - 44;
  return std::max(2, std::min(keys, room));
}

}  // namespace

void WriteVersionColumns(ColumnTool* tool, Item* item, std::ostream& stream, char pad) {
  int n = tool->keyList->count;
  const int room = n > 1 ? KeyColumnRoom(stream, n) : n;
  if (IsEmptyItem(item)) {
    if (n > 1 && room < n) stream << std::string(std::size_t(room - 1), '*') << kKeysCut << ' ';
    if (n > 1 && room == n) stream << std::string(std::size_t(n), '*') << ' ';
    stream << "------SIZE DATE------ TIME-";
    if (tool->archiveMode == 0) stream << "---";
    stream << " ATTR";
    return;
  }
  Version* version = static_cast<Version*>(item);
  if (n > 1) {
    int written = 0;
    ForEachItem(tool->keyList, [&](Item* row) {
      if (room < n && written >= room - 1) return;
      ++written;
      Collection* pair = static_cast<Collection*>(row);
      PathName* path = RowTotal(row)->path.get();
      if (Contains(version->locations.get(), Obligate<Item>(path))) {
        stream << static_cast<TextItem*>(ItemAt(pair, 0))->Text();
      } else {
        stream << '-';
      }
    });
    if (room < n) stream << kKeysCut;
    stream << ' ';
  }
  // A stamp the DOS words cannot hold: in the 8.3 view its clamped words, with "<" (before)
  // or ">" (after) in the blank before the date; in the host-names view the real date.
  const bool hostNames = tool->owner != nullptr && tool->owner->key != nullptr && tool->owner->key->hostNames != 0;
  const int range = StampRangeOf(version);
  const char beforeDate = range == 0 || hostNames ? ' ' : (range < 0 ? '<' : '>');
  if (tool->isDirColumn != 0) {
    stream << "<+++DIR++>" << beforeDate;
  } else {
    std::string digits = std::to_string(version->size);
    if (digits.size() < 9) stream << std::string(9 - digits.size(), pad);
    stream << ' ' << digits << beforeDate;
  }
  if (range != 0 && hostNames) {
    WriteHostStamp(stream, HostTimeOf(version), tool->archiveMode == 0);
  } else if (tool->archiveMode != 0) {
    StampText(stream, version->stamp);
  } else {
    StampTextSeconds(stream, version->stamp);
  }
  stream << ' ';
  uint8_t a = version->attributes;
  if (IsLinkVersion(version)) {
    stream << 'L';  // a symbolic link, in the column of the archive bit (every file has it)
  } else if (tool->archiveMode != 0) {
    stream << pad;
  } else {
    stream << ((a & 0x20) ? 'A' : '-');
  }
  stream << ((a & 0x04) ? 'S' : '-') << ((a & 0x02) ? 'H' : '-') << ((a & 0x01) ? 'R' : '-');
  const char* target = LinkTargetOf(version);
  if (hostNames && target != nullptr) {
    // On its line: a target longer than the room left is cut with a mark, as names are.
    int room = 1 << 30;
    if (auto* box = dynamic_cast<DFStream*>(&stream)) {
      box->flush();  // the line breaks written so far are taken, so the column is this line's
      room = box->BoxWidth() - box->Column() - 4;
    }
    if (room > 0) stream << " -> " << ScreenText(target, room);
  }
}

void WriteHostStamp(std::ostream& stream, int64_t hostTime, bool seconds) {
  dos::LocalTime t;
  if (!dos::LocalTimeOf(hostTime, t)) {
    stream << (seconds ? "????-??-?? ??:??:??" : "????-??-?? ??:??");
    return;
  }
  char fill = stream.fill('0');
  stream << std::setw(4) << t.year << '-' << std::setw(2) << t.month << '-' << std::setw(2) << t.day << ' '
         << std::setw(2) << t.hour << ':' << std::setw(2) << t.minute;
  if (seconds) stream << ':' << std::setw(2) << t.second;
  stream.fill(fill);
}
