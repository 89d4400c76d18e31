// MakeUpdatePlan: each row's entry looked at in every tree, the newest source copy by host
// stamp, the conflicts, the moves as renames, and what a created or deleted directory covers.
#include "dirmodel/update_plan.h"

#include <set>

#include "digests/content_digest.h"
#include "foundation/ref.h"
#include "interaction/work_progress.h"
#include "names/path_name.h"
#include "platform/dos/dos_errors.h"

namespace {

// The link test comes first, so an entry whose state is both a link and a directory is planned as
// a link and never walked into as a directory. What is neither link, directory nor regular file
// becomes kSpecial, which PlanHalf only ever leaves or reports as a conflict or a mirror's delete.
PlanKind KindOf(const dos::EntryState& state) {
  if (state.link) return PlanKind::kLink;
  if (state.directory) return PlanKind::kDirectory;
  if (state.regular) return PlanKind::kFile;
  return PlanKind::kSpecial;
}

// Seconds decide and nanoseconds only break a tie: 5 s 900 ns is older than 6 s 0 ns. A positive
// result means that a is the newer.
int CompareStamps(const struct timespec& a, const struct timespec& b) {
  if (a.tv_sec != b.tv_sec) return a.tv_sec < b.tv_sec ? -1 : 1;
  if (a.tv_nsec != b.tv_nsec) return a.tv_nsec < b.tv_nsec ? -1 : 1;
  return 0;
}

std::vector<std::string> HostSteps(const std::vector<PathStep>& steps) {
  std::vector<std::string> hosts;
  for (const PathStep& step : steps) hosts.push_back(step.host);
  return hosts;
}

// The form of the keys in the covered sets. Covered builds its prefixes with the same "/" between
// steps, so the two must change together or no prefix would match.
std::string Joined(const std::vector<std::string>& steps) {
  std::string text;
  for (const std::string& s : steps) text += (text.empty() ? "" : "/") + s;
  return text;
}

// One half of a row: the entry at one relative path, and each tree's alias path of it.
struct RowHalf {
  // Both pointers borrow from the DifferenceRow, which must outlive the half.
  const std::vector<PathStep>* steps;
  // Indexed like the roots; an element may be empty, and AliasPath then looks to the other trees.
  const std::vector<std::string>* aliasPaths;
  CopiesContent content;
};

// Plans one row at a time for one target at a time. Sides looks at a path once in every tree, and
// all targets share that result; the plan and the covered set belong to one target and are passed
// in. PlanMove is tried first for a moved row, and PlanHalf takes each path that was not settled
// that way.
class Planner {
 public:
  Planner(const std::vector<PathName*>& roots, const PlanOptions& options) : roots_(roots), options_(options) {
    for (PathName* root : roots) onDisk_.push_back(OnDiskRoot(root));
  }

  // Adds what the half asks of target t to its plan.
  void PlanHalf(const RowHalf& half, const std::vector<PlanSide>& sides, std::size_t t, TargetPlan& plan,
                std::set<std::string>& covered) {
    // Only rows planned after a directory's own row find it in the covered set, so a directory's
    // row has to come before the rows below it.
    const std::vector<std::string> hosts = HostSteps(*half.steps);
    if (Covered(hosts, covered)) return;
    PlanEntry entry;
    entry.hostSteps = hosts;
    entry.aliasPath = AliasPath(half, t);
    entry.shown = Shown(*half.steps);
    entry.targetSide = sides[t];
    const PlanKind mine = sides[t].kind;
    if (mine == PlanKind::kUnreadable) return Add(plan, entry, PlanAction::kLeave, PlanReason::kUnreadable, covered);

    std::vector<std::size_t> sources;
    bool kindsDiffer = false;
    // Starts as the target's kind and then follows the sources, so each source is compared with
    // the last kind seen. With nothing in the target, a file in one source and a directory in the
    // next still set kindsDiffer.
    PlanKind kind = mine;
    for (std::size_t i = 0; i < sides.size(); ++i) {
      if (i == t || !onDisk_[i] || sides[i].kind == PlanKind::kNone || sides[i].kind == PlanKind::kUnreadable) continue;
      if (kind != PlanKind::kNone && sides[i].kind != kind) kindsDiffer = true;
      kind = sides[i].kind;
      sources.push_back(i);
    }
    if (sources.empty()) {
      if (mine == PlanKind::kNone || !options_.mirror) return;
      entry.kind = mine;
      return Add(plan, entry, PlanAction::kDelete, PlanReason::kNone, covered);
    }
    // The newest source copy by host stamp (the first of equal ones, in path order).
    std::size_t newest = sources.front();
    for (std::size_t i : sources) {
      if (CompareStamps(sides[i].stamp.modified, sides[newest].stamp.modified) > 0) newest = i;
    }
    // Set before the conflict checks, so that a conflict entry also names the newest source copy
    // and what was seen of it.
    entry.source = newest;
    entry.sourceSide = sides[newest];
    entry.kind = sides[newest].kind;
    // Past this line every source in the list has the same kind, and so has the target if it holds
    // the entry. The checks below rely on that.
    if (kindsDiffer) return Add(plan, entry, PlanAction::kConflict, PlanReason::kKindsDiffer, covered);
    if (kind == PlanKind::kSpecial) return Add(plan, entry, PlanAction::kLeave, PlanReason::kSpecialFile, covered);
    if (kind == PlanKind::kDirectory) {
      if (mine == PlanKind::kNone) Add(plan, entry, PlanAction::kCreate, PlanReason::kNone, covered);
      return;  // a directory both hold: what differs below is rows of its own
    }
    // Files and links: source copies of the newest stamp with other bytes are a conflict.
    for (std::size_t i : sources) {
      // Source copies older than the newest are passed over without reading them. The stamp test
      // stands first because DifferentBytes may have to digest two whole files.
      if (i != newest && CompareStamps(sides[i].stamp.modified, sides[newest].stamp.modified) == 0 &&
          DifferentBytes(half, sides, i, newest)) {
        return Add(plan, entry, PlanAction::kConflict, PlanReason::kSameStampOtherBytes, covered);
      }
    }
    if (mine == PlanKind::kNone) return Add(plan, entry, PlanAction::kCreate, PlanReason::kNone, covered);
    // Equal stamps with the same bytes fall through all three tests and add nothing: the target is
    // up to date.
    const int order = CompareStamps(sides[newest].stamp.modified, sides[t].stamp.modified);
    if (order > 0) return Add(plan, entry, PlanAction::kReplace, PlanReason::kNone, covered);
    if (order < 0) return Add(plan, entry, PlanAction::kConflict, PlanReason::kNewerInTarget, covered);
    if (DifferentBytes(half, sides, t, newest))
      Add(plan, entry, PlanAction::kConflict, PlanReason::kSameStampOtherBytes, covered);
  }

  // A move (of a file or a whole directory): the target holds one of the row's two paths
  // only, every source the other one only, and the directory of the path it goes to is there
  // in the target. True when planned as a rename.
  bool PlanMove(const DifferenceRow& row, const std::vector<PlanSide>& first, const std::vector<PlanSide>& second,
                std::size_t t, TargetPlan& plan, std::set<std::string>& covered) {
    // If the target holds both paths, now[t] is not kNone; if it holds neither, old[t] is kNone.
    // Both cases return false below, and a false result leaves plan and covered untouched, so the
    // caller can go on to PlanHalf.
    const bool holdsFirst = first[t].kind != PlanKind::kNone;
    const std::vector<PlanSide>& now = holdsFirst ? second : first;  // where it goes
    const std::vector<PlanSide>& old = holdsFirst ? first : second;  // where the target has it
    const std::vector<PathStep>& toSteps = holdsFirst ? row.movedFromSteps : row.steps;
    const std::vector<PathStep>& fromSteps = holdsFirst ? row.steps : row.movedFromSteps;
    const std::vector<std::string>& toAliases = holdsFirst ? row.movedFromAliasPaths : row.aliasPaths;
    const std::vector<std::string> to = HostSteps(toSteps), from = HostSteps(fromSteps);
    if (Covered(to, covered) || Covered(from, covered)) return false;
    const PlanKind kind = old[t].kind;
    if ((kind != PlanKind::kFile && kind != PlanKind::kDirectory) || now[t].kind != PlanKind::kNone) return false;
    // One past the last index means that no source has been found yet. The first other tree on
    // disk becomes the source, but the loop goes on, as a single tree that disagrees rules out the
    // rename.
    std::size_t source = roots_.size();
    for (std::size_t i = 0; i < roots_.size(); ++i) {
      if (i == t || !onDisk_[i]) continue;
      if (now[i].kind != kind || old[i].kind != PlanKind::kNone) return false;
      if (source == roots_.size()) source = i;
    }
    if (source == roots_.size()) return false;
    // A rename keeps the target's bytes, so a file of another size cannot stand for the source's
    // copy.
    if (kind == PlanKind::kFile && now[source].stamp.size != old[t].stamp.size) return false;
    // There is a last step to drop: an empty path is the root itself, which LookSide gives as a
    // directory or unreadable, so the kNone test above has already returned. An empty parent means
    // the entry goes directly into the root.
    std::vector<std::string> parent(to.begin(), to.end() - 1);
    if (!parent.empty() && LookSide(roots_[t], parent).kind != PlanKind::kDirectory) return false;
    PlanEntry entry;
    entry.action = PlanAction::kMove;
    entry.kind = kind;
    entry.hostSteps = to;
    entry.fromSteps = from;
    // The target holds nothing at the new path yet, so the DOS path is taken from the source tree.
    entry.aliasPath = toAliases[source];
    entry.shown = Shown(fromSteps) + " -> " + Shown(toSteps);
    entry.source = source;
    entry.sourceSide = now[source];
    entry.targetSide = old[t];
    // What lies below both paths is the move's part.
    covered.insert(Joined(to));
    covered.insert(Joined(from));
    plan.entries.push_back(std::move(entry));
    return true;
  }

  // The result has one side per root, in root order. A tree not on disk is not looked at and gets
  // a default side of kind kNone.
  std::vector<PlanSide> Sides(const std::vector<PathStep>& steps) {
    const std::vector<std::string> hosts = HostSteps(steps);
    std::vector<PlanSide> sides;
    for (std::size_t i = 0; i < roots_.size(); ++i) sides.push_back(onDisk_[i] ? LookSide(roots_[i], hosts) : PlanSide{});
    return sides;
  }

  // Lets MakeUpdatePlan skip a row before any disk access. With no plans at all it is true for
  // every row.
  bool AllCovered(const std::vector<PathStep>& steps, const std::vector<std::set<std::string>>& covered) {
    const std::vector<std::string> hosts = HostSteps(steps);
    for (const auto& c : covered) {
      if (!Covered(hosts, c)) return false;
    }
    return true;
  }

 private:
  // Whether a directory above the entry is already an entry of the plan.
  static bool Covered(const std::vector<std::string>& hosts, const std::set<std::string>& covered) {
    std::string prefix;
    // Stops before the last step, so an entry does not cover itself: for A/B/C the prefixes tried
    // are "A" and "A/B". A path of one step is never covered.
    for (std::size_t k = 0; k + 1 < hosts.size(); ++k) {
      prefix += (k == 0 ? "" : "/") + hosts[k];
      if (covered.count(prefix) != 0) return true;
    }
    return false;
  }

  // Moves the entry into the plan, so callers must not use it afterwards. A directory on the
  // chosen source's side or the target's covers what lies below: once "A" is added, a later row
  // for "A/B" is skipped for this target, also when "A" is a conflict still to be decided.
  void Add(TargetPlan& plan, PlanEntry& entry, PlanAction action, PlanReason reason, std::set<std::string>& covered) {
    entry.action = action;
    entry.reason = reason;
    if (entry.targetSide.kind == PlanKind::kDirectory || entry.sourceSide.kind == PlanKind::kDirectory ||
        entry.kind == PlanKind::kDirectory) {
      covered.insert(Joined(entry.hostSteps));
    }
    plan.entries.push_back(std::move(entry));
  }

  std::string Shown(const std::vector<PathStep>& steps) const { return RelativeText(steps, options_.hostNames); }

  // The target's own DOS path is preferred; otherwise the first tree that has one supplies it.
  std::string AliasPath(const RowHalf& half, std::size_t t) const {
    if (!(*half.aliasPaths)[t].empty()) return (*half.aliasPaths)[t];
    for (const std::string& a : *half.aliasPaths) {
      if (!a.empty()) return a;
    }
    return std::string();
  }

  // Whether two trees' copies of a file hold other bytes: sizes first, then digests (a copy
  // that cannot be read counts as other bytes, so nothing is written on a guess).
  bool DifferentBytes(const RowHalf& half, const std::vector<PlanSide>& sides, std::size_t a, std::size_t b) {
    if (sides[a].stamp.size != sides[b].stamp.size) return true;
    // When the walk has already found the contents the same, equal sizes are enough and no digest
    // is taken.
    if (sides[a].kind != PlanKind::kFile || half.content == CopiesContent::kSame) return false;
    digest::Digest da, db;
    bool stopped = false;
    Ref<PathName> pa(CopyPath(roots_[a], (*half.aliasPaths)[a], "DATA"));
    Ref<PathName> pb(CopyPath(roots_[b], (*half.aliasPaths)[b], "DATA"));
    if (!DigestOfCopy(pa.get(), da, stopped) || !DigestOfCopy(pb.get(), db, stopped)) return true;
    return !(da == db);
  }

  // A reference, not a copy: the caller's vector must outlive the Planner.
  const std::vector<PathName*>& roots_;
  PlanOptions options_;
  std::vector<bool> onDisk_;
};

}  // namespace

bool OnDiskRoot(PathName* root) { return root != nullptr && !IsAbsent(root) && !IsInArchive(root); }

// Goes down one directory handle at a time, opening each step relative to the one above, and holds
// no handle on return.
PlanSide LookSide(PathName* root, const std::vector<std::string>& hostSteps) {
  PlanSide side;
  int directory = dos::OpenDirectory(DosPath(root));
  for (std::size_t k = 0; directory >= 0 && k + 1 < hostSteps.size(); ++k) {
    const int below = dos::OpenSubdirectory(directory, hostSteps[k]);
    // Read before CloseDirectory, which could change the last error.
    const int error = dos::LastError();
    dos::CloseDirectory(directory);
    directory = below;
    if (below < 0 && (error == dos::kFileNotFound || error == dos::kPathNotFound)) return side;  // not there
  }
  // Reached when the root could not be opened or a step failed for a reason other than not being
  // found. It must not pass for kNone, which says the entry is not there.
  if (directory < 0) {
    side.kind = PlanKind::kUnreadable;
    return side;
  }
  if (hostSteps.empty()) {
    side.kind = PlanKind::kDirectory;
    side.stamp.state.directory = true;
    side.stamp.state.id = dos::DirectoryId(directory);
  } else if (dos::LookEntryStamp(directory, hostSteps.back(), side.stamp) != 0) {
    side.kind = dos::LastError() == dos::kFileNotFound ? PlanKind::kNone : PlanKind::kUnreadable;
  } else {
    side.kind = KindOf(side.stamp.state);
  }
  dos::CloseDirectory(directory);
  return side;
}

// Two absent sides agree without their stamps being compared. The id tells apart an entry that was
// replaced by another of equal size and stamp.
bool SameSide(const PlanSide& before, const PlanSide& now) {
  if (before.kind != now.kind) return false;
  if (now.kind == PlanKind::kNone) return true;
  return before.stamp.state.id == now.stamp.state.id && before.stamp.size == now.stamp.size &&
         CompareStamps(before.stamp.modified, now.stamp.modified) == 0;
}

const char* PlanReasonText(PlanReason reason) {
  switch (reason) {
    case PlanReason::kNone:
      return "";
    case PlanReason::kSameStampOtherBytes:
      return "equal stamps, other bytes";
    case PlanReason::kNewerInTarget:
      return "newer here than in every other path";
    case PlanReason::kKindsDiffer:
      return "entries of different kinds";
    case PlanReason::kSpecialFile:
      return "a special file";
    case PlanReason::kUnreadable:
      return "could not be looked at";
  }
  return "";
}

bool MakeUpdatePlan(const std::vector<PathName*>& roots, const std::vector<DifferenceRow>& rows,
                    const std::vector<std::size_t>& targets, const PlanOptions& options,
                    std::vector<TargetPlan>& plans) {
  plans.clear();
  for (std::size_t t : targets) {
    // Targets out of range or not on disk are dropped, so a plan's position need not match its
    // place in targets; TargetPlan::target holds the root's index.
    if (t < roots.size() && OnDiskRoot(roots[t])) plans.push_back(TargetPlan{t, {}});
  }
  Planner planner(roots, options);
  // One set per plan, at the same position: a directory created in one target may already exist in
  // another, where the rows below it still count.
  std::vector<std::set<std::string>> covered(plans.size());
  for (const DifferenceRow& row : rows) {
    if (!StepCurrentWork()) return false;
    if (row.IsMove() && planner.AllCovered(row.steps, covered) && planner.AllCovered(row.movedFromSteps, covered))
      continue;
    if (!row.IsMove() && planner.AllCovered(row.steps, covered)) continue;
    const std::vector<PlanSide> now = planner.Sides(row.steps);
    std::vector<PlanSide> old;
    if (row.IsMove()) old = planner.Sides(row.movedFromSteps);
    // A move that is not renamed becomes two halves: typically a create at the path the target
    // lacks and, in a mirror, a delete at the path only the target holds.
    for (std::size_t p = 0; p < plans.size(); ++p) {
      const std::size_t t = plans[p].target;
      if (row.IsMove() && options.renameMoves && planner.PlanMove(row, now, old, t, plans[p], covered[p])) continue;
      planner.PlanHalf(RowHalf{&row.steps, &row.aliasPaths, row.content}, now, t, plans[p], covered[p]);
      if (row.IsMove())
        planner.PlanHalf(RowHalf{&row.movedFromSteps, &row.movedFromAliasPaths, row.content}, old, t, plans[p],
                         covered[p]);
    }
  }
  return true;
}
