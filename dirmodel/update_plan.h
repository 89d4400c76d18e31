// The plan of bringing trees up to date: for each target tree, what the other shown trees
// would change in it, worked out from the rows of a difference walk before anything is
// written.
//
// Every row's entry is looked at on disk in every tree, by host names, and age is judged on
// host stamps to the nanosecond. For a target, the sources are all the other trees on disk.
// An entry the target lacks is created from the newest source copy (a directory with all it
// holds); a copy older than the newest source copy is replaced; the rest are conflicts the
// user decides or leaves: equal stamps with other bytes, a target copy newer than every
// source copy, entries of different kinds. Entries only the target holds are deleted only
// in a mirror. A file the walk found moved is renamed within the target instead of copied,
// when every source holds it under its new path and the target under its old one. What lies
// below a directory the plan creates, deletes or leaves in conflict is that entry's part.
// Each entry keeps what it saw, so the writes can look again and write nothing that no
// longer holds true (writes/carry_out_plan.h).
//
//   std::vector<TargetPlan> plans;
//   if (MakeUpdatePlan(roots, walk.rows, {1}, PlanOptions{}, plans)) ... show, confirm ...
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "dirmodel/difference_walk.h"
#include "platform/dos/dos_tree.h"

class PathName;

enum class PlanAction { kCreate, kReplace, kMove, kDelete, kConflict, kLeave };
enum class PlanReason { kNone, kSameStampOtherBytes, kNewerInTarget, kKindsDiffer, kSpecialFile, kUnreadable };
enum class PlanKind { kNone, kFile, kDirectory, kLink, kSpecial, kUnreadable };

// One tree's entry as it was looked at.
struct PlanSide {
  PlanKind kind = PlanKind::kNone;
  dos::EntryStamp stamp;
};

struct PlanEntry {
  PlanAction action = PlanAction::kLeave;
  PlanReason reason = PlanReason::kNone;
  PlanKind kind = PlanKind::kNone;       // what is created, replaced, moved or deleted
  std::vector<std::string> hostSteps;    // the entry's path below the level, host names
  std::vector<std::string> fromSteps;    // a move: where the target holds it now
  std::string aliasPath;                 // the DOS path below the level ("SUB\FILE.TXT")
  std::string shown;                     // the path as the plan and the report show it
  std::size_t source = 0;                // the tree copied from (create, replace, conflict)
  PlanSide sourceSide;                   // the source copy as planned
  PlanSide targetSide;                   // the target's entry as planned (a move: the old one)
};

struct TargetPlan {
  std::size_t target = 0;  // index into the roots
  std::vector<PlanEntry> entries;
};

struct PlanOptions {
  bool mirror = false;       // delete what only the target holds
  bool renameMoves = true;   // a move is a rename within the target, not a copy
  int hostNames = 1;         // how paths are shown: host names, or 8.3 names (0)
};

// The plan of each target (indexes into roots, which are the walk's roots) from the walk's
// rows. False when the work was abandoned (Esc); the plans are then incomplete.
bool MakeUpdatePlan(const std::vector<PathName*>& roots, const std::vector<DifferenceRow>& rows,
                    const std::vector<std::size_t>& targets, const PlanOptions& options,
                    std::vector<TargetPlan>& plans);

// A tree's entry at the host steps below the root, as it is now.
PlanSide LookSide(PathName* root, const std::vector<std::string>& hostSteps);
// Whether the entry is still what was looked at: kind, place, size and stamp.
bool SameSide(const PlanSide& before, const PlanSide& now);
// "equal stamps, other bytes" ... for the plan and the report.
const char* PlanReasonText(PlanReason reason);
// Whether a tree can be written or read by the plan: on disk, not absent, not in an archive.
bool OnDiskRoot(PathName* root);
