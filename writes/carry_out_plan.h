// Carrying out a plan of bringing trees up to date (dirmodel/update_plan.h), entry by entry,
// through the safe writes.
//
// Before each entry is written, the target's entry and the source copy are looked at again:
// one that is no longer what the plan saw is left as it is now, and the report says so. A
// file is copied beside its destination and renamed over it only when whole (CopyFileAt), a
// directory is copied as a tree (CopyTree), a move is a rename that never replaces anything,
// a mirror's deletion removes exactly the entry the plan listed (a directory only while it
// is the one the plan saw). Conflicts are written only where the decision says so; entries
// of different kinds are always left for the copy command, which asks about each change of
// kind. Esc (the progress of long work) stops between entries. What failed is not shown as it
// happens but kept for the report, with the system's reason.
//
//   PlanReport report;
//   CarryOutPlan(roots, plans, options, decide, report);
//   ShowMessage(PlanReportText(report).c_str());
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "dirmodel/update_plan.h"

class PathName;

struct PlanReport {
  std::vector<std::string> done;     // "LAPTOP: created SUB/NEW.TXT"
  std::vector<std::string> skipped;  // "LAPTOP: SUB/A.TXT left: equal stamps, other bytes"
  std::size_t notDone = 0;           // entries not reached: stopped with Esc
  bool failed = false;               // a write failed
};

// Asked at each conflict that could be written: true to write the source copy over the
// target's. Null: every conflict is left.
using ConflictDecision = std::function<bool(const TargetPlan& plan, const PlanEntry& entry)>;

// Carries out the plans (their roots as MakeUpdatePlan had them); every target written to is
// read again by the model (dirmodel/tree_changes.h).
void CarryOutPlan(const std::vector<PathName*>& roots, const std::vector<TargetPlan>& plans,
                  const PlanOptions& options, const ConflictDecision& decide, PlanReport& report);

// How a plan entry reads in a list: "create  SUB/NEW.TXT", "conflict  A.TXT (equal stamps,
// other bytes)".
std::string PlanEntryText(const PlanEntry& entry);
