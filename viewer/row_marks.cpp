// Row marks: worked out from the memos, and the row tool that shows them.
#include "viewer/row_marks.h"

#include <optional>

#include "dirmodel/column_tool.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "dirmodel/key_list.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/path_name.h"
#include "names/version.h"
#include "digests/content_digest.h"
#include "digests/subtree_digest.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/dfstream.h"
#include "foundation/text_item.h"
#include "interaction/work_progress.h"
#include "viewer/row_tags.h"

namespace {

int MarkedToolsUnequal(Item* a, Item* b) { return a != b; }

// The file-row tool of a view with marks or tags: the same columns, the marks after them, and
// a tagged row's mark in the blank cell before them.
class MarkedRowTool : public FileRowTool {
 public:
  MarkedRowTool(FileDir* owner, std::shared_ptr<const RowMarks> marks, std::shared_ptr<const TagKeys> tags)
      : FileRowTool(owner->fileRowTool->fileColumns, owner->fileRowTool->dirColumns, owner),
        marks_(std::move(marks)),
        tags_(std::move(tags)) {
    longestName = owner->fileRowTool->longestName;  // the same name column as the view's
  }
  // Every view's marks are its own: row images drawn for one are never those of another.
  UnequalFunction MGetUnequalPFI() override { return MarkedToolsUnequal; }

  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override {
    const bool row = !IsEmptyItem(item);
    const EntryMarks* m = row && marks_ ? marks_->Find(static_cast<NameEntry*>(item)) : nullptr;
    const bool tagged = row && tags_ && IsTaggable(static_cast<NameEntry*>(item)) &&
                        tags_->count(TagKey(static_cast<NameEntry*>(item))) != 0;
    if (m == nullptr && !tagged) {
      FileRowTool::MOutItemToV(item, stream);
      return;
    }
    static const EntryMarks kNoMarks;
    if (m == nullptr) m = &kNoMarks;
    auto* entry = static_cast<NameEntry*>(item);
    WriteName(item, stream);
    const int versionColumn = stream.Column();
    if (tagged) {
      // The name column always ends in a blank; the mark takes it, so no column moves.
      stream.MoveTo(versionColumn - 1, -1);
      stream << kTagMark;
    }
    stream.MoveTo(versionColumn, -1);
    bool first = true;
    auto line = [&](Version* version, const std::string& mark) {
      if (!first) stream << '\n';
      ColumnTool* columns = IsDirectoryVersion(version) ? dirColumns.get() : fileColumns.get();
      WriteVersionColumns(columns, version, stream, first ? '-' : ' ');
      if (!mark.empty()) stream << ' ' << mark.c_str();
      first = false;
    };
    if (!m->content.empty()) {
      for (const ContentLine& c : m->content) line(c.version.get(), c.mark);
      // The directory versions of a name that is also a file somewhere keep their lines.
      ForEachItem(entry->versions, [&](Item* v) {
        auto* version = static_cast<Version*>(v);
        if (IsDirectoryVersion(version)) line(version, "");
      });
      return;
    }
    bool subtreeShown = false;
    ForEachItem(entry->versions, [&](Item* v) {
      auto* version = static_cast<Version*>(v);
      std::string mark;
      if (m->subtreeMarked && !subtreeShown && IsDirectoryVersion(version)) {
        mark = SubtreeMarkText(*m);
        subtreeShown = true;
      }
      line(version, mark);
    });
  }

 private:
  std::shared_ptr<const RowMarks> marks_;
  std::shared_ptr<const TagKeys> tags_;
};

// The subtree mark of a directory from the digests of its trees (nothing: not a directory
// there): identical when every path holds the same; else the paths outside the one largest
// group of equal trees differ, or every path when no group is largest.
void MarkSubtree(EntryMarks& m, const std::vector<std::optional<digest::Digest>>& trees) {
  const int n = static_cast<int>(trees.size());
  std::vector<int> groupSize(std::size_t(n), 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) groupSize[std::size_t(i)] += trees[std::size_t(i)] == trees[std::size_t(j)];
  m.subtreeMarked = 1;
  bool everywhere = true;
  for (const auto& t : trees) everywhere = everywhere && t.has_value() && t == trees[0];
  m.identicalBelow = everywhere ? 1 : 0;
  if (everywhere) return;
  int largest = 0, largestCount = 0;
  for (int i = 0; i < n; ++i) largest = std::max(largest, groupSize[std::size_t(i)]);
  // How many distinct groups have the largest size.
  std::vector<std::optional<digest::Digest>> seen;
  for (int i = 0; i < n; ++i) {
    if (groupSize[std::size_t(i)] != largest) continue;
    bool again = false;
    for (const auto& s : seen) again = again || s == trees[std::size_t(i)];
    if (!again) {
      seen.push_back(trees[std::size_t(i)]);
      ++largestCount;
    }
  }
  m.differingKeys.clear();
  for (int i = 0; i < n; ++i) {
    const bool differs = largestCount > 1 || groupSize[std::size_t(i)] != largest || !trees[std::size_t(i)];
    m.differingKeys += differs ? KeyCharacter(i) : '-';
  }
}

// The content lines of a file row whose every copy has a known digest: each version, or
// each part of one whose copies hold the same bytes, with what its content is like.
void MarkContent(EntryMarks& m, NameEntry* entry, Collection* paths) {
  struct Line {
    Version* version;
    std::vector<PathName*> locations;
    digest::Digest bytes;
    bool split = false;
    bool apart = false;  // told apart by its size: its bytes are its own
  };
  std::vector<Line> lines;
  std::vector<std::pair<digest::Digest, PathName*>> copies;  // every copy's bytes (not those apart)
  std::vector<std::int64_t> sizes;                           // every copy's listed size (-1 a link)
  std::vector<std::int64_t> apartSizes;
  bool known = true;
  ForEachItem(entry->versions, [&](Item* v) {
    auto* version = static_cast<Version*>(v);
    if (!known || IsDirectoryVersion(version) || version->size < 0) return;
    const std::size_t first = lines.size();
    ForEachItem(version->locations, [&](Item* l) {
      if (!known) return;
      auto* location = static_cast<PathName*>(l);
      if (!HasBytesToCompare(version, location)) return;  // a FIFO, a link to nowhere: no bytes
      const ContentCopy copy{location, entry, IsLinkVersion(version) ? -1 : version->size};
      std::optional<KnownContent> content = KnownContentOf(copy);
      if (!content) {
        known = false;
        return;
      }
      sizes.push_back(copy.size);
      if (content->apartBySize) {
        apartSizes.push_back(copy.size);
        lines.push_back(Line{version, {location}, {}, false, true});
        return;
      }
      copies.emplace_back(content->bytes, location);
      for (std::size_t i = first; i < lines.size(); ++i) {
        if (!lines[i].apart && lines[i].bytes == content->bytes) {
          lines[i].locations.push_back(location);
          return;
        }
      }
      lines.push_back(Line{version, {location}, content->bytes});
    });
    // Copies of one version (equal size and stamp) whose bytes differ are split apart.
    if (lines.size() - first > 1)
      for (std::size_t i = first; i < lines.size(); ++i) lines[i].split = true;
  });
  // A size told a copy apart only while no other copy has it (or might: a link).
  for (std::int64_t size : apartSizes) {
    int same = 0;
    for (std::int64_t other : sizes) {
      if (other < 0) known = false;
      same += other == size;
    }
    if (same != 1) known = false;
  }
  if (!known || sizes.size() < 2) return;
  // The key column of the paths whose copies hold the bytes.
  auto keysOf = [&](const digest::Digest& bytes) {
    std::string keys;
    int i = 0;
    ForEachItem(paths, [&](Item* p) {
      bool holds = false;
      for (const auto& [b, location] : copies) holds = holds || (b == bytes && location == p);
      keys += holds ? KeyCharacter(i) : '-';
      ++i;
    });
    return keys;
  };
  for (Line& line : lines) {
    std::size_t sameBytes = 0;
    if (line.apart) sameBytes = 1;
    else for (const auto& c : copies) sameBytes += c.first == line.bytes;
    std::string mark;
    if (line.split) {
      mark = sameBytes > line.locations.size() ? "split, same content: " + keysOf(line.bytes) : "split: bytes differ";
    } else {
      mark = sameBytes > 1 ? "same content: " + keysOf(line.bytes) : "other content";
    }
    Ref<Version> shown;
    if (line.split) {
      CollectionCursor locations(EmptyCollection(), MakePathTool().Take());
      for (PathName* l : line.locations) locations.Insert(Obligate(l), 1);
      shown = CopyVersion(line.version, Adopt(locations.Result()));
    } else {
      shown = Ref<Version>::Obligated(line.version);
    }
    m.content.push_back(ContentLine{std::move(shown), std::move(mark), line.split});
  }
}

}  // namespace

const EntryMarks* RowMarks::Find(const NameEntry* entry) const {
  if (entry->kind != kFileEntry || entry->name == nullptr) return nullptr;
  auto it = entries.find(entry->name);
  return it == entries.end() ? nullptr : &it->second;
}

bool HoldsAsDirectory(const NameEntry* entry, Item* path) {
  bool held = false;
  ForEachItem(entry->versions, [&](Item* v) {
    auto* version = static_cast<Version*>(v);
    // A link to a directory is entered on Enter, but never read below as the directory: it is
    // an entry of its own, and may lead out of the tree or round it (a link to "..").
    if (!held && IsDirectoryVersion(version) && !IsLinkVersion(version) && version->size >= 0)
      held = Contains(version->locations.get(), Obligate(path)) != 0;
  });
  return held;
}

std::string SubtreeMarkText(const EntryMarks& m) {
  return m.identicalBelow ? std::string("identical below") : "different below: " + m.differingKeys;
}

std::shared_ptr<const RowMarks> MarksOfView(FileDir* d) {
  const bool subtrees = AnySubtreeKnown();
  const bool contents = AnyContentKnown();
  if ((!subtrees && !contents) || d->key->paths->count < 2) return nullptr;
  ContentPass contentPass;  // each tree's host directory looked up once for all its rows
  auto marks = std::make_shared<RowMarks>();
  const char* mask = d->key->mask->Text();
  const int toMinute = d->fileRowTool->fileColumns->archiveMode;
  // Renewing what changed since reads those directories again: long work, stopped by Esc.
  WorkProgress progress("Renewing the marks below",
                        ShownPath(static_cast<PathName*>(ItemAt(d->key->paths, 0)), d->key->hostNames), false);
  progress.SetUnit("entries read");
  ForEachItem(d->names, [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    if (entry->kind != kFileEntry || progress.Abandoned()) return;
    EntryMarks m;
    if (subtrees && HasDirectoryVersion(entry) && MayKnowSubtreeOf(entry->name)) {
      std::vector<std::optional<digest::Digest>> trees;
      bool known = true;
      ForEachItem(d->key->paths, [&](Item* p) {
        if (!known) return;
        if (!HoldsAsDirectory(entry, p)) {
          trees.emplace_back();
          return;
        }
        auto* path = static_cast<PathName*>(p);
        Ref<PathName> child(ChildOrParent(path, AliasIn(path, entry).c_str(), ""));
        std::optional<digest::Digest> tree = KnownSubtreeDigest(child.get(), mask, toMinute);
        if (!tree) known = false;
        trees.push_back(tree);
      });
      if (known) MarkSubtree(m, trees);
    }
    if (contents && HasFileVersion(entry) && MayKnowContentOf(entry->name)) MarkContent(m, entry, d->key->paths.get());
    if (m.subtreeMarked || !m.content.empty()) marks->entries.emplace(entry->name, std::move(m));
  });
  if (marks->entries.empty()) return nullptr;
  return marks;
}

std::optional<bool> KnownSameBelow(const RowMarks* marks, const NameEntry* entry) {
  if (marks == nullptr || HasFileVersion(entry)) return std::nullopt;
  const EntryMarks* m = marks->Find(entry);
  if (m == nullptr || !m->subtreeMarked) return std::nullopt;
  return m->identicalBelow != 0;
}

bool IsMarkedSplit(const RowMarks* marks, const NameEntry* entry) {
  const EntryMarks* m = marks != nullptr ? marks->Find(entry) : nullptr;
  if (m == nullptr) return false;
  for (const ContentLine& line : m->content) {
    if (line.split) return true;
  }
  return false;
}

Ref<Tool> RowToolWithMarks(FileDir* d, std::shared_ptr<const RowMarks> marks, std::shared_ptr<const TagKeys> tags) {
  if (!marks && !tags) return Ref<Tool>(d->fileRowTool.Share());
  return Ref<Tool>(new MarkedRowTool(d, std::move(marks), std::move(tags)));
}
