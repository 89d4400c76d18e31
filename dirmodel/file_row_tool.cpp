// The file-row tool: whole rows of the file list, and the merge of entries.
#include "dirmodel/file_row_tool.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "dirmodel/column_tool.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "dirmodel/merge_rules.h"
#include "names/name_entry.h"
#include "names/version.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/dfstream.h"
#include "foundation/glyph_text.h"
#include "interaction/work_progress.h"

namespace {

int FileRowToolsUnequal(Item* x, Item* y) {
  FileRowTool* a = static_cast<FileRowTool*>(x);
  FileRowTool* b = static_cast<FileRowTool*>(y);
  return !(a->fileColumns == b->fileColumns && a->dirColumns == b->dirColumns &&
           a->owner == b->owner);
}

}  // namespace

int FileRowTool::NameWidth(DFStream& stream) const {
  // The versions need their columns: the keys (with more than one path), size, date, time
  // (seconds unless archive mode) and attributes.
  int keys = KeyCount(owner);
  int versions = (keys > 1 ? keys + 1 : 0) + (fileColumns->archiveMode ? 32 : 35);
  return std::max(12, std::min(longestName, stream.BoxWidth() - versions - 2));
}

FileRowTool::FileRowTool(Ref<ColumnTool> forFiles, Ref<ColumnTool> forDirectories, FileDir* owner)
    : NameTool(owner != nullptr && owner->key != nullptr ? owner->key->hostNames : 0),
      fileColumns(std::move(forFiles)),
      dirColumns(std::move(forDirectories)),
      owner(owner) {}

FileRowTool::~FileRowTool() = default;

UnequalFunction FileRowTool::MGetUnequalPFI() { return FileRowToolsUnequal; }

Item* FileRowTool::MMergeUHashItem(Item* incoming, Item* existing, int sign) {
  StepCurrentWork();  // a directory being read counts its entries merged
  return MergeEntries(this, static_cast<NameEntry*>(incoming), static_cast<NameEntry*>(existing),
                      sign);
}

void FileRowTool::WriteName(Item* item, DFStream& stream) const {
  if (hostNames != 0) {
    WriteHostNameColumn(item, stream, NameWidth(stream));
  } else {
    WriteNameColumn(item, stream, IsEmptyItem(item) ? 0 : TwinMark(owner, static_cast<NameEntry*>(item)));
  }
}

namespace {

// The 8.3 view's order of own aliases alone: the rows of one own alias stand together.
int CompareOwnAliases(Item* x, Item* y) {
  auto* a = static_cast<NameEntry*>(x);
  auto* b = static_cast<NameEntry*>(y);
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  if (a->kind != kFileEntry) return 0;
  int r = std::strcmp(OwnAlias(a), OwnAlias(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

char OrdinalMark(int ordinal) {
  if (ordinal <= 9) return char('0' + ordinal);
  if (ordinal <= 9 + 26) return char('A' + ordinal - 10);
  return '+';
}

}  // namespace

char TwinMark(FileDir* owner, NameEntry* entry) {
  if (owner == nullptr || owner->names == nullptr || entry->kind != kFileEntry || entry->name == nullptr) return 0;
  // Host names that differ only in case (HTTP in one tree, Http in another) are two rows of
  // one 8.3 name; they stand together in the 8.3 view's order, which sorts by the own alias.
  CollectionCursor run(Obligate(owner->names.get()), nullptr);
  if (run.Search(entry, CompareOwnAliases, 1) == nullptr) return 0;
  int equal = 0, ordinal = 0;
  for (Item* item = run.Current(); item != nullptr && CompareOwnAliases(item, entry) == 0; item = run.MoveCurrent(1)) {
    auto* other = static_cast<NameEntry*>(item);
    if (std::strcmp(other->name, entry->name) != 0) continue;
    ++equal;
    if (other == entry || CompareNames(other, entry) == 0) ordinal = equal;
  }
  return equal > 1 && ordinal > 0 ? OrdinalMark(ordinal) : 0;
}

void FileRowTool::MOutItemToV(Item* item, DFStream& stream) {
  WriteName(item, stream);
  if (IsEmptyItem(item)) {
    stream << ' ';
    WriteVersionColumns(fileColumns.get(), item, stream, '-');
    return;
  }
  NameEntry* entry = static_cast<NameEntry*>(item);
  if (entry->kind != kFileEntry) return;
  int column = stream.Column();
  stream.MoveTo(column, -1);
  // Each version in its own columns: a name can be a directory in one tree and a file in
  // another, and only the version knows which.
  bool first = true;
  ForEachItem(entry->versions, [&](Item* version) {
    if (!first) stream << '\n';
    ColumnTool* columns =
        IsDirectoryVersion(static_cast<Version*>(version)) ? dirColumns.get() : fileColumns.get();
    WriteVersionColumns(columns, version, stream, first ? '-' : ' ');
    first = false;
  });
}

int KeyCount(FileDir* owner) { return owner != nullptr && owner->keyList != nullptr ? int(owner->keyList->count) : 0; }

void NoteLongestName(FileDir* owner) {
  if (owner->key->hostNames == 0) return;
  int longest = 12;
  ForEachItem(owner->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    if (entry->kind == kFileEntry) longest = std::max(longest, ScreenWidth(EntryHost(entry)));
  });
  owner->fileRowTool->longestName = longest;
}

Ref<FileRowTool> RemakeFileRowTool(FileRowTool* old, FileDir* owner) {
  (void)old;  // its column tools are made again for the new key list
  return Ref<FileRowTool>(new FileRowTool(Adopt(new ColumnTool(owner->keyList, owner, 0)),
                         Adopt(new ColumnTool(owner->keyList, owner, 1)), owner));
}
