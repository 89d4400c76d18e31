// The difference walk: the trees read level by level in step, each level's entries matched
// by name and compared as versions.
#include "dirmodel/difference_walk.h"

#include <algorithm>
#include <utility>

#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "dirmodel/difference_content.h"
#include "listings/list_directory.h"
#include "names/name_match.h"
#include "foundation/collection.h"
#include "interaction/long_work.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_deep_stack.h"
#include "platform/dos/dos_test_stall.h"

namespace {

constexpr std::uint8_t kDirectoryBit = 0x10;

// What one tree holds at a level: the entries as a directory search gives them, or nothing.
struct TreeLevel {
  bool present = false;     // the tree holds this level as a directory
  bool unreadable = false;  // it does, but it could not be read
  int handle = -1;          // a disk level: the open directory
  Ref<PathName> archiveLevel;  // a level inside an archive
  std::string aliasPath;    // the level relative to the tree's root, through its aliases
  std::vector<dos::FindRecord> entries;
  std::vector<const dos::FindRecord*> sorted;  // by the matching key
};

// A member of an archive listing as a directory search record.
dos::FindRecord RecordOfMember(NameEntry* entry) {
  dos::FindRecord r;
  r.name = entry->name;
  r.host = EntryHost(entry);  // the stored name, or the alias where the listing has none
  auto* v = static_cast<Version*>(ItemAt(entry->versions, 0));
  r.attributes = v->attributes;
  if (IsLinkVersion(v)) {
    r.link = true;
    r.self.time = v->stamp.time;
    r.self.date = v->stamp.date;
    r.self.size = std::uint64_t(std::max<int64_t>(v->size, 0));
    r.self.stampRange = int8_t(StampRangeOf(v));
    r.self.hostTime = HostTimeOf(v);
    if (const char* target = LinkTargetOf(v)) r.self.target = target;
  } else {
    r.time = v->stamp.time;
    r.date = v->stamp.date;
    r.size = std::uint64_t(std::max<int64_t>(v->size, 0));
    r.stampRange = int8_t(StampRangeOf(v));
    r.hostTime = HostTimeOf(v);
  }
  if (IsDirectoryEntry(entry) || IsDirectoryVersion(v)) r.attributes |= kDirectoryBit;
  return r;
}

bool IsWalkedDirectory(const dos::FindRecord& r) { return (r.attributes & kDirectoryBit) != 0 && !r.link; }

// Whether two records are one version for certain: every fact the version order reads is
// equal (the order to the minute ignores the seconds and the archive bit). Records that are
// not are compared as versions.
bool SameFacts(const dos::FindRecord& a, const dos::FindRecord& b, int toMinute) {
  const std::uint8_t attributeMask = toMinute ? std::uint8_t(~0x20) : std::uint8_t(0xFF);
  const std::uint16_t timeMask = toMinute ? std::uint16_t(~0x1F) : std::uint16_t(0xFFFF);
  if (a.link != b.link || (a.attributes & attributeMask) != (b.attributes & attributeMask)) return false;
  if (a.link) {
    return (a.self.time & timeMask) == (b.self.time & timeMask) && a.self.date == b.self.date &&
           a.self.size == b.self.size && a.self.stampRange == 0 && b.self.stampRange == 0 &&
           a.self.target == b.self.target;
  }
  return (a.time & timeMask) == (b.time & timeMask) && a.date == b.date && a.size == b.size && a.stampRange == 0 &&
         b.stampRange == 0;
}

// A test's stall (platform/dos/dos_test_stall.h): the walk waits, its box up and the
// keyboard looked at, until it is stopped; false then. True at once without a progress.
bool StallUntilStopped() {
  WorkProgress* progress = WorkProgress::Current();
  if (progress == nullptr) return true;
  while (progress->Report()) dos::StallAMoment();
  return false;
}

std::string Join(const std::string& base, const std::string& name) { return base.empty() ? name : base + "\\" + name; }

}  // namespace

std::string RelativeText(const std::vector<PathStep>& steps, int hostNames) {
  std::string text;
  for (const PathStep& step : steps) {
    if (!text.empty()) text += hostNames ? "/" : "\\";
    text += hostNames && !step.host.empty() ? step.host : step.alias;
  }
  return text;
}

Ref<PathName> CopyPath(PathName* root, const std::string& aliasPath, const char* lastType) {
  Ref<PathName> path = Ref<PathName>::Obligated(root);
  std::size_t from = 0;
  while (from <= aliasPath.size()) {
    std::size_t to = aliasPath.find('\\', from);
    const bool last = to == std::string::npos;
    if (last) to = aliasPath.size();
    const std::string name = aliasPath.substr(from, to - from);
    path = ChildOrParent(path.get(), name.c_str(), last ? lastType : "");
    from = to + 1;
  }
  return path;
}

struct DifferenceWalk::Level {
  std::vector<PathStep> steps;  // from the roots to this level
  std::vector<TreeLevel> trees;
  std::vector<std::size_t> unreadableIn;  // the trees that hold the level but could not read it
};

DifferenceWalk::DifferenceWalk(std::vector<PathName*> roots, std::string mask, int toMinute, int hostNames)
    : roots_(std::move(roots)), mask_(std::move(mask)), toMinute_(toMinute), hostNames_(hostNames) {
  for (PathName* root : roots_) rootLocations_.push_back(Adopt(Single(Obligate<Item>(root))));
}

bool DifferenceWalk::Run() {
  rows.clear();
  Level top;
  top.trees.resize(roots_.size());
  bool complete = true;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    PathName* root = roots_[i];
    TreeLevel& t = top.trees[i];
    if (IsAbsent(root)) continue;  // a path shown as not existing holds nothing
    t.present = true;
    if (IsInArchive(root)) {
      t.archiveLevel = Ref<PathName>::Obligated(root);
    } else {
      t.handle = dos::OpenDirectory(DosPath(root));
      if (t.handle < 0) t.unreadable = true;
    }
  }
  complete = Walk(top);
  for (TreeLevel& t : top.trees)
    if (t.handle >= 0) dos::CloseDirectory(t.handle);
  unreadableRoots = top.unreadableIn;
  if (!complete) rows.clear();
  // The places kept for directories that were no rows.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const DifferenceRow& r) { return r.entry == nullptr; }),
             rows.end());
  return complete;
}

// The row of a name: its copies as versions, each located in the roots of the trees that hold
// it, newest first, as the file list merges them.
DifferenceRow DifferenceWalk::MakeRow(const std::vector<const dos::FindRecord*>& holders,
                                      const std::vector<PathStep>& steps, const std::vector<std::string>& aliasPaths,
                                      bool byAlias) {
  CompareFunction order = toMinute_ ? CompareVersionsToMinute : CompareVersions;
  struct Group {
    Ref<Version> like;
    std::vector<std::size_t> trees;
  };
  std::vector<Group> groups;
  const dos::FindRecord* first = nullptr;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    if (holders[i] == nullptr) continue;
    if (first == nullptr) first = holders[i];
    Ref<Version> v(VersionFromFind(*holders[i], rootLocations_[i]));
    auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return IsDirectoryVersion(g.like.get()) == IsDirectoryVersion(v.get()) && order(g.like.get(), v.get()) == 0;
    });
    if (same == groups.end()) {
      groups.push_back(Group{std::move(v), {i}});
    } else {
      same->trees.push_back(i);
    }
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const Group& a, const Group& b) { return order(a.like.get(), b.like.get()) < 0; });
  std::vector<Item*> versions;
  for (Group& g : groups) {
    std::vector<Item*> places;
    for (std::size_t i : g.trees) places.push_back(Obligate<Item>(roots_[i]));
    versions.push_back(CopyVersion(g.like.get(), Adopt(CollectionOfItems(places.data(), places.size()))).Take());
  }
  const PathStep& step = steps.back();
  EntryNames names;
  names.alias = step.alias.c_str();
  names.host = byAlias ? nullptr : step.host.c_str();
  names.hostUnknown = byAlias;
  DifferenceRow row;
  row.entry =
      MakeNameEntry(names, first->attributes, Adopt(CollectionOfItems(versions.data(), versions.size())), kFileEntry);
  row.steps = steps;
  row.aliasPaths = aliasPaths;
  return row;
}

// Reads every tree of the level, compares its entries and walks into its directories; false
// when the work was abandoned.
bool DifferenceWalk::Walk(Level& level) {
  const std::size_t n = level.trees.size();
  // A listing that knows members by alias only (no stored names): there every tree matches by
  // alias.
  bool byAlias = false;
  for (TreeLevel& t : level.trees) {
    if (!t.present || t.unreadable) continue;
    if (t.archiveLevel != nullptr) {
      Ref<Item> listing(ListDirectory(t.archiveLevel, 0, mask_.c_str()));
      if (WorkAbandoned()) return false;
      if (IsEmptyItem(listing.get())) {
        t.unreadable = true;
        continue;
      }
      ForEachItem(static_cast<Collection*>(listing.get()), [&](Item* item) {
        auto* entry = static_cast<NameEntry*>(item);
        if (entry->kind != kFileEntry || entry->versions->count == 0) return;
        byAlias = byAlias || (entry->form & NameEntry::kHostUnknown) != 0;
        t.entries.push_back(RecordOfMember(entry));
      });
    } else {
      std::vector<dos::FindRecord> all;
      if (dos::ReadEntries(t.handle, all) != 0) {
        t.unreadable = true;
        continue;
      }
      for (dos::FindRecord& r : all) {
        if (r.host.empty() || !MatchName(mask_.c_str(), r.name.c_str())) continue;
        t.entries.push_back(std::move(r));
      }
    }
    if (!StepCurrentWork(t.entries.size())) return false;
  }
  // A level some tree could not read is compared nowhere: what the others hold there would
  // all look missing in it. The caller's row for the level says so.
  for (std::size_t i = 0; i < level.trees.size(); ++i)
    if (level.trees[i].present && level.trees[i].unreadable) level.unreadableIn.push_back(i);
  if (!level.unreadableIn.empty()) return true;
  for (TreeLevel& t : level.trees) {
    t.sorted.reserve(t.entries.size());
    for (const dos::FindRecord& r : t.entries) t.sorted.push_back(&r);
    std::sort(t.sorted.begin(), t.sorted.end(), [&](const dos::FindRecord* a, const dos::FindRecord* b) {
      return byAlias ? a->name < b->name : a->host < b->host;
    });
  }
  auto keyOf = [&](const dos::FindRecord* r) -> const std::string& { return byAlias ? r->name : r->host; };

  std::vector<std::size_t> at(n, 0);
  std::vector<const dos::FindRecord*> holders(n);
  for (;;) {
    // The least key among the trees' next entries, and every tree that holds it.
    const std::string* least = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      const TreeLevel& t = level.trees[i];
      if (at[i] < t.sorted.size() && (least == nullptr || keyOf(t.sorted[at[i]]) < *least))
        least = &keyOf(t.sorted[at[i]]);
    }
    if (least == nullptr) break;
    const std::string key = *least;
    std::size_t held = 0, directories = 0;
    for (std::size_t i = 0; i < n; ++i) {
      TreeLevel& t = level.trees[i];
      holders[i] = nullptr;
      if (at[i] < t.sorted.size() && keyOf(t.sorted[at[i]]) == key) {
        holders[i] = t.sorted[at[i]++];
        ++held;
        if (IsWalkedDirectory(*holders[i])) ++directories;
      }
    }
    const bool everywhere = held == n;
    bool differs = !everywhere;
    if (everywhere && directories != n) {
      if (directories != 0) {
        differs = true;  // a directory in one tree, something else in another
      } else {
        for (std::size_t i = 1; i < n && !differs; ++i)
          if (!SameFacts(*holders[0], *holders[i], toMinute_)) differs = true;
      }
    }

    const dos::FindRecord* first = nullptr;
    for (const dos::FindRecord* h : holders) first = first != nullptr ? first : h;
    // Copies that content identity may have read: what it found can make a row of them.
    const bool contentMayBeKnown = directories == 0 && held >= 2 && MayKnowContent(first->name);
    // The common case, a file the same everywhere, costs nothing more.
    if (!differs && directories == 0 && !contentMayBeKnown) continue;

    PathStep step{first->name, byAlias ? std::string() : first->host};
    std::vector<PathStep> steps = level.steps;
    steps.push_back(step);

    DifferenceRow row;
    bool rowKept = false;
    std::vector<std::string> aliasPaths(n);
    for (std::size_t i = 0; i < n; ++i)
      if (holders[i] != nullptr) aliasPaths[i] = Join(level.trees[i].aliasPath, holders[i]->name);
    if (differs) {
      row = MakeRow(holders, steps, aliasPaths, byAlias);
      // The order to the minute may find copies that the exact facts told apart to be one.
      rowKept = !(everywhere && row.entry->versions->count == 1 && directories == 0);
    }
    if (contentMayBeKnown) {
      // Copies of one version whose bytes content identity found to differ are a difference;
      // the known content marks every row of copies.
      CopiesContent content = ContentOfCopies(roots_, aliasPaths, step.alias);
      if (!rowKept && content == CopiesContent::kDiffers) {
        row = MakeRow(holders, steps, aliasPaths, byAlias);
        rowKept = true;
      }
      row.content = content;
    }
    if (directories == 0) {
      if (rowKept) rows.push_back(std::move(row));
      continue;
    }

    // Walk into the directory in every tree that holds it as one.
    Level below;
    below.steps = std::move(steps);
    below.trees.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      TreeLevel& t = level.trees[i];
      TreeLevel& b = below.trees[i];
      if (holders[i] == nullptr || !IsWalkedDirectory(*holders[i])) continue;
      b.present = true;
      b.aliasPath = Join(t.aliasPath, holders[i]->name);
      if (t.archiveLevel != nullptr) {
        b.archiveLevel = ChildOrParent(t.archiveLevel.get(), holders[i]->name.c_str(), "");
      } else {
        if (dos::StallsAt(holders[i]->host) && !StallUntilStopped()) {
          for (TreeLevel& opened : below.trees)
            if (opened.handle >= 0) dos::CloseDirectory(opened.handle);
          return false;
        }
        b.handle = dos::OpenSubdirectory(t.handle, holders[i]->host);
        if (b.handle < 0) b.unreadable = true;
      }
    }
    // The directory's row, if it is one, goes before the rows of what it holds: its place is
    // kept now and filled (or left empty and dropped at the end) once they are known.
    const std::size_t slot = rows.size();
    rows.emplace_back();
    // Below a few levels the walk goes on on a stack of its own: a tree may be thousands of
    // levels deep.
    bool walked = false;
    dos::DescendOnDeepStack(int(below.steps.size()), [&] { walked = Walk(below); });
    for (TreeLevel& b : below.trees)
      if (b.handle >= 0) dos::CloseDirectory(b.handle);
    if (!walked) return false;
    if (!below.unreadableIn.empty() && !rowKept) {
      // A directory held everywhere that some tree could not read: a row of its own.
      rowKept = true;
      row = MakeRow(holders, below.steps, aliasPaths, byAlias);
    }
    if (rowKept) {
      row.unreadableIn = below.unreadableIn;
      rows[slot] = std::move(row);
    }
  }
  return true;
}
