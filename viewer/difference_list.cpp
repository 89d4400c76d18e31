// The window of every difference below: reading the rows, writing them, going to one.
#include "viewer/difference_list.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "dirmodel/column_tool.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "dirmodel/key_list.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/path_name.h"
#include "names/version.h"
#include "dirmodel/difference_moves.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/boxed_list.h"
#include "panes/job.h"
#include "panes/list_pane.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "panes/key_codes.h"
#include "panes/rect.h"
#include "viewer/bring_tree_up_to_date.h"
#include "viewer/lists_viewer.h"
#include "viewer/row_tags.h"
#include "viewer/view_entry.h"
#include "viewer/viewer_commands.h"

namespace {

using Rows = std::vector<DifferenceRow>;

int SameItem(Item* a, Item* b) { return a != b ? 1 : 0; }

// One row of the window: an index into the rows it was made from.
class DifferenceItem : public HashItem {
 public:
  explicit DifferenceItem(std::size_t index) : index(index) {}
  UnequalFunction MGetUnequalPFI() override { return SameItem; }
  std::size_t index;
};

// The row's text before its versions, as it is written (in the host-names view the host
// names as the screen shows them), and the cells it takes: its relative path, or the move.
struct RowTitle {
  std::string text;
  int width = 0;
};

RowTitle TitleOf(const DifferenceRow& row, int hostNames) {
  auto shown = [&](const std::vector<PathStep>& steps, int view, RowTitle& title) {
    const std::string relative = RelativeText(steps, view);
    title.text += hostNames ? ScreenText(relative) : relative;
    title.width += hostNames ? ScreenWidth(relative) : int(relative.size());
  };
  RowTitle title;
  if (!row.IsMove()) {
    shown(row.steps, hostNames, title);
    return title;
  }
  // A rename that only changed the case shows alike in the 8.3 view: the host names tell it.
  int view = hostNames;
  if (RelativeText(row.movedFromSteps, view) == RelativeText(row.steps, view)) view = 1;
  title.text = "moved: ";
  title.width = 7;
  shown(row.movedFromSteps, view, title);
  // The arrow: the CP437 glyph, in both views (the screen text of host names is CP437 too).
  title.text += " \x1A ";
  title.width += 3;
  shown(row.steps, view, title);
  return title;
}

// The key characters of the trees.
std::string KeysOf(const std::vector<std::size_t>& trees) {
  std::string keys;
  for (std::size_t i : trees) {
    if (!keys.empty()) keys += ", ";
    keys += KeyCharacter(int(i));
  }
  return keys;
}

// What a tag names a row by: its path below the level in host names.
std::string RowKey(const DifferenceRow& row) { return RelativeText(row.steps, 1); }

// The tags of the list: the rows' keys, and the level they belong to (its paths as text, so a
// list of another level starts with none).
struct ListTags {
  std::string level;
  std::set<std::string> keys;
};
ListTags& TagsOfList() {
  static ListTags tags;
  return tags;
}
std::string LevelText(FileDir* d) {
  std::string text;
  ForEachItem(d->key->paths, [&](Item* p) { text += DisplayPath(static_cast<PathName*>(p)) + "\n"; });
  return text;
}
// Keeps the tags of the level's rows that still exist.
void KeepTagsOf(FileDir* d, const Rows& rows) {
  ListTags& tags = TagsOfList();
  if (tags.level != LevelText(d)) {
    tags.level = LevelText(d);
    tags.keys.clear();
  }
  std::set<std::string> held;
  for (const DifferenceRow& row : rows) {
    if (tags.keys.count(RowKey(row)) != 0) held.insert(RowKey(row));
  }
  tags.keys.swap(held);
}

// Writes the rows as the file list does: the path column, then a line per version with the
// keys of the paths that hold it, then what is known besides.
class DifferenceRowTool : public Tool {
 public:
  DifferenceRowTool(std::shared_ptr<const Rows> rows, Ref<FileDir> level, std::set<std::string> tags)
      : rows_(std::move(rows)), level_(std::move(level)), tags_(std::move(tags)) {
    mode = 1;  // the heading row is written too
    const int hostNames = level_->key->hostNames;
    for (const DifferenceRow& row : *rows_) longest_ = std::max(longest_, TitleOf(row, hostNames).width);
  }
  UnequalFunction MGetUnequalPFI() override { return SameItem; }
  int MKeepsOrderI() override { return 0; }
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override {
    FileRowTool* columns = level_->fileRowTool.get();
    const int width = std::clamp(longest_ + 1, 14, std::max(14, stream.BoxWidth() - 40));
    if (IsEmptyItem(item)) {
      stream << "PATH";
      for (int i = 4; i < width - 1; ++i) stream << '-';
      stream.MoveTo(width, -1);
      WriteVersionColumns(columns->fileColumns.get(), item, stream, '-');
      return;
    }
    const DifferenceRow& row = (*rows_)[static_cast<DifferenceItem*>(item)->index];
    const int hostNames = level_->key->hostNames;
    stream << TitleOf(row, hostNames).text;
    if (stream.Column() >= width) stream << '\n';
    if (tags_.count(RowKey(row)) != 0) {
      // The cell before the version columns is blank on every row; a tagged row's mark takes it.
      stream.MoveTo(width - 1, -1);
      stream << kTagMark;
    }
    stream.MoveTo(width, -1);
    bool first = true;
    auto versions = [&](NameEntry* entry) {
      ForEachItem(entry->versions, [&](Item* v) {
        if (!first) {
          stream << '\n';
          stream.MoveTo(width, -1);
        }
        ColumnTool* c = IsDirectoryVersion(static_cast<Version*>(v)) ? columns->dirColumns.get() : columns->fileColumns.get();
        WriteVersionColumns(c, v, stream, first ? '-' : ' ');
        first = false;
      });
    };
    versions(row.entry.get());
    if (row.IsMove()) versions(row.movedFrom.get());
    std::string note;
    if (!row.unreadableIn.empty()) note = "could not be read in " + KeysOf(row.unreadableIn) + ": not compared below";
    if (row.IsMove()) note = "same content";
    if (row.content == CopiesContent::kSame) note = "same content";
    if (row.content == CopiesContent::kDiffers)
      note = row.entry->versions->count == 1 ? "split: bytes differ" : "other content";
    if (!note.empty()) {
      stream << '\n';
      stream.MoveTo(width, -1);
      stream << note;
    }
  }

 private:
  std::shared_ptr<const Rows> rows_;
  Ref<FileDir> level_;
  std::set<std::string> tags_;
  int longest_ = 4;
};

// The window: Enter goes to the row's entry.
class DifferenceWindow : public BoxedList {
 public:
  DifferenceWindow(Cursor* cursor, const std::string& title) : BoxedList(nullptr, cursor, title.c_str(), kStandardFrame) {}
  // The window takes the screen but for a margin: a long list reads best at full height.
  void MFitV() override {
    Ref<Rect> area(ParentRect(this));
    MSetRectV(area->left + 1, area->top + 1, std::max(area->left + 1, area->right - 1),
              std::max(area->top + 1, area->bottom - 1));
  }
  int MHandleJobI() override {
    if (CurrentItem(this) != nullptr && MatchKey(this, keys::kEnter, "Go to this entry")) {
      chosen = kGoTo;
      return 1;
    }
    if (CurrentItem(this) != nullptr && MatchKey(this, keys::kAltR, "tag or untag this Row")) {
      chosen = kToggleTag;
      return 1;
    }
    if (!TagsOfList().keys.empty() && MatchKey(this, keys::kAltZ, "untag every row (Zero tags)")) {
      chosen = kUntagAll;
      return 1;
    }
    if (!TagsOfList().keys.empty() && MatchKey(this, keys::kAltD, "Delete the tagged rows from one path")) {
      chosen = kDeleteTagged;
      return 1;
    }
    if (CurrentItem(this) != nullptr &&
        MatchKey(this, keys::kAltU, "bring Up to date: this row (or the tagged rows), from a plan")) {
      chosen = kBringUpToDate;
      return 1;
    }
    return BoxedList::MHandleJobI();
  }
  enum Choice { kNothing = 0, kGoTo, kToggleTag, kUntagAll, kDeleteTagged, kBringUpToDate };
  int chosen = kNothing;
};

// The shown path the user picks from the list titled so; null when none was picked.
Ref<PathName> PickShownPath(FileDir* d, const char* title) {
  auto* list = new SelectList(nullptr, new CollectionCursor(d->key->paths.Share(), MakeShownPathTool(d->key->hostNames).Take()),
                              title, kStandardFrame);
  Ref<PathName> picked;
  if (list->MRunI() == 1 && list->selected) picked = Ref<PathName>::Obligated(static_cast<PathName*>(CurrentItem(list)));
  DestroyPane(list);
  return picked;
}

// The path of the tree's directory an alias path ("SUB\\FILE.TXT") leads to, and its last name.
SetEntry EntryBelow(PathName* tree, const std::string& aliasPath) {
  Ref<PathName> directory = Ref<PathName>::Obligated(tree);
  std::size_t start = 0;
  for (std::size_t slash; (slash = aliasPath.find('\\', start)) != std::string::npos; start = slash + 1) {
    directory = ChildOrParent(directory.get(), aliasPath.substr(start, slash - start).c_str(), "");
  }
  return SetEntry{std::move(directory), aliasPath.substr(start)};
}

// Deletes the tagged rows' entries from the tree the user picks, after one question.
void DeleteTaggedDifferences(ListsViewer* viewer, const Rows& rows) {
  FileDir* d = viewer->Shown();
  Ref<PathName> tree = PickShownPath(d, "Delete the tagged rows from");
  if (!tree) return;
  int index = 0, i = 0;
  ForEachItem(d->key->paths, [&](Item* p) {
    if (p == tree.get()) index = i;
    ++i;
  });
  std::vector<SetEntry> entries;
  std::vector<std::string> taken;  // the alias paths of the entries, in walk order
  int elsewhere = 0;
  for (const DifferenceRow& row : rows) {
    if (TagsOfList().keys.count(RowKey(row)) == 0) continue;
    const std::string& aliasPath = row.aliasPaths[std::size_t(index)];
    if (aliasPath.empty()) {
      ++elsewhere;
      continue;
    }
    // A tagged row below a tagged directory goes with the directory: it is neither counted
    // twice nor deleted after its directory is gone.
    bool below = false;
    for (const std::string& t : taken) below = below || aliasPath.rfind(t + "\\", 0) == 0;
    if (below) continue;
    taken.push_back(aliasPath);
    entries.push_back(EntryBelow(tree.get(), aliasPath));
  }
  DeleteSet(viewer, tree.get(), entries, elsewhere);
}

// The entry of the level's names that the step names: by host name where the trees know it,
// else by alias. Borrowed; null when there is none.
NameEntry* EntryOfStep(FileDir* d, const PathStep& step) {
  NameEntry* found = nullptr;
  ForEachItem(d->names, [&](Item* item) {
    auto* e = static_cast<NameEntry*>(item);
    if (found != nullptr || e->kind != kFileEntry) return;
    const bool byHost = !step.host.empty() && (e->form & NameEntry::kHostUnknown) == 0;
    if (byHost ? step.host == EntryHost(e) : step.alias == e->name) found = e;
  });
  return found;
}

// Where the window's cursor last went: the row's path, to come back to it when the list is
// read again.
std::string& LastRowGoneTo() {
  static std::string last;
  return last;
}

// The row and, for a directory's row, the rows below it (they follow it in walk order).
std::vector<DifferenceRow> RowAndBelow(const Rows& rows, std::size_t chosen) {
  std::vector<DifferenceRow> picked{rows[chosen]};
  const std::vector<PathStep>& top = rows[chosen].steps;
  for (std::size_t i = chosen + 1; !rows[chosen].IsMove() && i < rows.size(); ++i) {
    const std::vector<PathStep>& steps = rows[i].steps;
    if (steps.size() <= top.size() || !std::equal(top.begin(), top.end(), steps.begin(), [](const PathStep& a, const PathStep& b) {
          return a.alias == b.alias && a.host == b.host;
        }))
      break;
    picked.push_back(rows[i]);
  }
  return picked;
}

// The tagged rows, each with the rows below it, every row once (a tagged row below a tagged
// directory goes with the directory); with nothing tagged, the chosen row and the rows below it.
std::vector<DifferenceRow> RowsToBringUpToDate(const Rows& rows, std::size_t chosen) {
  if (TagsOfList().keys.empty()) return RowAndBelow(rows, chosen);
  std::vector<DifferenceRow> picked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (TagsOfList().keys.count(RowKey(rows[i])) == 0) continue;
    std::vector<DifferenceRow> these = RowAndBelow(rows, i);
    picked.insert(picked.end(), these.begin(), these.end());
    i += these.size() - 1;  // the rows below are taken with it
  }
  return picked;
}

}  // namespace

bool CanListDifferences(ListsViewer* viewer) { return viewer->Shown()->key->paths->count >= 2; }

bool DifferencesBelow(ListsViewer* viewer, std::vector<DifferenceRow>& rows) {
  Ref<FileDir> d(Ref<FileDir>::Obligated(viewer->Shown()));
  std::vector<PathName*> roots;
  ForEachItem(d->key->paths, [&](Item* p) { roots.push_back(static_cast<PathName*>(p)); });
  const int hostNames = d->key->hostNames;
  DifferenceWalk walk(roots, d->key->mask->Text(), d->fileRowTool->fileColumns->archiveMode, hostNames);
  bool complete;
  {
    WorkProgress progress("Reading the trees below", ShownPath(roots[0], hostNames));
    progress.SetUnit("entries read");
    complete = walk.Run() && !progress.Abandoned();
    if (complete && walk.unreadableRoots.empty()) complete = FindMoves(walk) && !progress.Abandoned();
  }
  if (!complete) return false;
  if (!walk.unreadableRoots.empty()) {
    std::string which;
    for (std::size_t i : walk.unreadableRoots) which += "\n" + ShownPath(roots[i], hostNames);
    ShowMessage(("A shown path could not be read:" + which + "\nNothing was compared.").c_str());
    return false;
  }
  rows = std::move(walk.rows);
  return true;
}

void ListDifferences(ListsViewer* viewer) {
  // The list is read again after each change the window asked for (a tag, a delete), with its
  // cursor back on the row it stood on.
  std::string standOn = LastRowGoneTo();
  std::shared_ptr<Rows> rows;
  for (;;) {
    if (!rows) {
      // Only a write reads the trees again; a tag changes only how the rows are drawn.
      rows = std::make_shared<Rows>();
      if (!DifferencesBelow(viewer, *rows)) return;
      if (rows->empty()) {
        ShowMessage("Every entry below this level is the same in every shown path.");
        return;
      }
    }
    Ref<FileDir> level(Ref<FileDir>::Obligated(viewer->Shown()));
    KeepTagsOf(level.get(), *rows);
    const int hostNames = level->key->hostNames;
    std::vector<Item*> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i < rows->size(); ++i) {
      items.push_back(new DifferenceItem(i));
      if (RelativeText((*rows)[i].steps, hostNames) == standOn) start = i;
    }
    Ref<Collection> list(CollectionOfItems(items.data(), items.size()));
    auto* cursor = new CollectionCursor(list.Take(), new DifferenceRowTool(rows, level, TagsOfList().keys));
    cursor->Forward(1);
    std::string title = "Every difference below (" + std::to_string(rows->size()) + ")";
    if (!TagsOfList().keys.empty()) title += ", " + std::to_string(TagsOfList().keys.size()) + " tagged";
    auto* window = new DifferenceWindow(cursor, title);
    if (start > 0) MoveCursor(window, int(start));
    window->MRunI();
    const int choice = window->chosen;
    std::size_t current = rows->size();
    if (auto* item = static_cast<DifferenceItem*>(CurrentItem(window))) current = item->index;
    DestroyPane(window);
    if (choice == DifferenceWindow::kNothing || current == rows->size()) return;
    const DifferenceRow& row = (*rows)[current];
    standOn = RelativeText(row.steps, hostNames);
    switch (choice) {
      case DifferenceWindow::kGoTo:
        LastRowGoneTo() = standOn;
        GoToDifference(viewer, row);
        return;
      case DifferenceWindow::kToggleTag:
        if (!TagsOfList().keys.erase(RowKey(row))) TagsOfList().keys.insert(RowKey(row));
        break;
      case DifferenceWindow::kUntagAll:
        TagsOfList().keys.clear();
        break;
      case DifferenceWindow::kDeleteTagged:
        DeleteTaggedDifferences(viewer, *rows);
        rows.reset();
        break;
      case DifferenceWindow::kBringUpToDate:
        BringRowsUpToDate(viewer, RowsToBringUpToDate(*rows, current));
        rows.reset();
        break;
    }
  }
}

bool GoToDifference(ListsViewer* viewer, const DifferenceRow& row) {
  for (std::size_t k = 0; k + 1 < row.steps.size(); ++k) {
    NameEntry* entry = EntryOfStep(viewer->Shown(), row.steps[k]);
    if (entry == nullptr) {
      ShowMessage((RelativeText(row.steps, viewer->Shown()->key->hostNames) + "\nis no longer where it was.").c_str());
      return false;
    }
    Ref<NameEntry> held = Ref<NameEntry>::Obligated(entry);
    FileDir* before = viewer->Shown();
    if (ViewEntry(viewer, held.get(), 0) != 0 || viewer->Shown() == before) return false;
  }
  NameEntry* last = EntryOfStep(viewer->Shown(), row.steps.back());
  if (last == nullptr) return false;
  viewer->MoveCursorTo(last);
  return true;
}
