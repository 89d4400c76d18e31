// BringTreeUpToDate: the questions (which paths, mirror, moves), the plan shown, the one
// confirmation, the decisions of conflicts and the report.
#include "viewer/bring_tree_up_to_date.h"

#include <string>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/update_plan.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "viewer/difference_list.h"
#include "viewer/lists_viewer.h"
#include "writes/carry_out_plan.h"

namespace {

// How many entries of each plan the confirmation lists (the box does not scroll); the rest
// are counted.
constexpr std::size_t kListedPerPlan = 12;
// The cap holds for each heading by itself, so "Done:" and "Left:" can list 16 lines each.
constexpr std::size_t kListedInReport = 16;

// The order matters: targets, a plan's `target` and an entry's `source` are indices into this
// vector. The pointers are borrowed and hold no reference.
std::vector<PathName*> Roots(ListsViewer* viewer) {
  std::vector<PathName*> roots;
  ForEachItem(viewer->Shown()->key->paths, [&](Item* p) { roots.push_back(static_cast<PathName*>(p)); });
  return roots;
}

// The paths written to: every one on disk, or those the user picks one by one.
std::vector<std::size_t> AskTargets(const std::vector<PathName*>& roots, int hostNames, const std::string& what) {
  std::vector<std::size_t> onDisk;
  std::string list;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    // A root that is not on disk can't be written to, but it keeps its index and still goes to the
    // planner with the others.
    if (!OnDiskRoot(roots[i])) continue;
    onDisk.push_back(i);
    list += "\n  " + ShownPath(roots[i], hostNames);
  }
  if (onDisk.empty()) return onDisk;
  // AskYesNo gives 0 for yes. Any other answer leads to one question per path: with onDisk {0, 2}
  // and a yes only to the second, the result is {2}. No to every path gives an empty list, which
  // the caller treats like having no path on disk.
  if (AskYesNo(("Bring up to date " + what + ":\nwrite to every shown path, from the others?").c_str(),
               list.c_str(),
               "\n\n(No: choose the paths written to, one question each.)") == 0)
    return onDisk;
  std::vector<std::size_t> chosen;
  for (std::size_t i : onDisk) {
    if (AskYesNo("Bring up to date: write to ", ShownPath(roots[i], hostNames).c_str(), "?") == 0) chosen.push_back(i);
  }
  return chosen;
}

struct Counts {
  std::size_t create = 0, replace = 0, move = 0, remove = 0, conflict = 0, leave = 0;
};

// Tallies the whole plan, including entries that the shown list cuts off.
Counts CountsOf(const TargetPlan& plan) {
  Counts c;
  for (const PlanEntry& e : plan.entries) {
    switch (e.action) {
      case PlanAction::kCreate: ++c.create; break;
      case PlanAction::kReplace: ++c.replace; break;
      case PlanAction::kMove: ++c.move; break;
      case PlanAction::kDelete: ++c.remove; break;
      case PlanAction::kConflict: ++c.conflict; break;
      case PlanAction::kLeave: ++c.leave; break;
    }
  }
  return c;
}

// One block per plan: the path, the counts, then the first entries. Deletions are counted only
// when mirroring, and entries left only when there are some. A plan of 15 entries lists 12 and
// ends in "... and 3 more".
std::string PlanText(const std::vector<PathName*>& roots, const std::vector<TargetPlan>& plans, bool mirror,
                     int hostNames) {
  std::string text;
  for (const TargetPlan& plan : plans) {
    const Counts c = CountsOf(plan);
    text += (text.empty() ? "" : "\n") + std::string("Into ") + ShownPath(roots[plan.target], hostNames) + ":\n  " +
            std::to_string(c.create) + " to create, " + std::to_string(c.replace) + " to replace, " +
            std::to_string(c.move) + " to move, " + std::to_string(c.conflict) + " conflicts" +
            (mirror ? ", " + std::to_string(c.remove) + " to delete" : std::string()) +
            (c.leave != 0 ? ", " + std::to_string(c.leave) + " left" : std::string());
    for (std::size_t k = 0; k < plan.entries.size() && k < kListedPerPlan; ++k)
      text += "\n  " + PlanEntryText(plan.entries[k]);
    if (plan.entries.size() > kListedPerPlan)
      text += "\n  ... and " + std::to_string(plan.entries.size() - kListedPerPlan) + " more";
  }
  return text;
}

// Decides whether the question about renames is asked at all.
bool HasMoves(const std::vector<TargetPlan>& plans) {
  for (const TargetPlan& plan : plans)
    for (const PlanEntry& e : plan.entries)
      if (e.action == PlanAction::kMove) return true;
  return false;
}

// Any entry counts, whatever its action, so a plan holding nothing but conflicts is still shown
// and can be decided.
bool AnyWork(const std::vector<TargetPlan>& plans) {
  for (const TargetPlan& plan : plans)
    if (!plan.entries.empty()) return true;
  return false;
}

// "Left" in the first line adds the skipped entries and those never reached: 3 done, 2 skipped and
// 5 not reached read "3 done, 7 left.", with the 5 named again in the last line.
std::string ReportText(const PlanReport& report) {
  std::string text = "Bring up to date: " + std::to_string(report.done.size()) + " done, " +
                     std::to_string(report.skipped.size() + report.notDone) + " left.";
  auto add = [&](const char* head, const std::vector<std::string>& lines) {
    // An empty list shows no heading either.
    if (lines.empty()) return;
    text += std::string("\n") + head;
    for (std::size_t k = 0; k < lines.size() && k < kListedInReport; ++k) text += "\n  " + lines[k];
    if (lines.size() > kListedInReport) text += "\n  ... and " + std::to_string(lines.size() - kListedInReport) + " more";
  };
  add("Done:", report.done);
  add("Left:", report.skipped);
  if (report.notDone != 0) text += "\nNot reached, stopped with Esc: " + std::to_string(report.notDone);
  return text;
}

// Plans the rows for the paths the user picks, shows the plan, carries it out, reports.
// `what`: what is brought up to date, for the first question.
void RunPlan(ListsViewer* viewer, const std::vector<DifferenceRow>& rows, const std::string& what) {
  const std::vector<PathName*> roots = Roots(viewer);
  const int hostNames = viewer->Shown()->key->hostNames;
  const std::vector<std::size_t> targets = AskTargets(roots, hostNames, what);
  if (targets.empty()) {
    ShowMessage("No path chosen to write to: nothing was written.");
    return;
  }
  PlanOptions options;
  options.hostNames = hostNames;
  options.mirror = AskYesNo("Mirror: also delete what only the path written to holds?",
                            "\n(No: nothing is deleted.)") == 0;
  std::vector<TargetPlan> plans;
  // Run once, or twice when renames are refused; it reads `options` by reference, so the second
  // run sees the change. The progress lives only for the call, so its notice is closed before the
  // next question. roots[0] exists because targets is not empty here. A plan abandoned with Esc
  // counts as failed even if the planner returned true.
  auto plan = [&] {
    WorkProgress progress("Planning", ShownPath(roots[0], hostNames));
    progress.SetUnit("differences looked at");
    return MakeUpdatePlan(roots, rows, targets, options, plans) && !progress.Abandoned();
  };
  if (!plan()) return;
  // Turning renames off changes which actions are needed, so the plan is made anew rather than
  // edited.
  if (HasMoves(plans) &&
      AskYesNo("Some entries were moved or renamed (same size and bytes).",
               "\nRename them within the paths written to, instead of copying them again?") != 0) {
    options.renameMoves = false;
    if (!plan()) return;
  }
  if (!AnyWork(plans)) {
    ShowMessage(("Every path chosen is up to date in " + what + ": nothing to write.").c_str());
    return;
  }
  // The answer is 0 for Y, 1 for N and 2 for A. Nothing has been written up to this point.
  const int answer = AskYesAllNo(PlanText(roots, plans, options.mirror, hostNames).c_str(),
                                 "\n\nY: carry out the plan, conflicts left as they are."
                                 "\nA: carry it out and decide each conflict.  N: write nothing.");
  if (answer == 1) return;
  // Stays unset for Y, where conflicts are left as they are; only A gives it a question to ask.
  ConflictDecision decide;
  if (answer == 2) {
    // Captures roots and hostNames by reference, so it must not outlive this function. True means
    // the source's copy is written over the target's.
    decide = [&](const TargetPlan& target, const PlanEntry& entry) {
      const std::string from = ShownPath(roots[entry.source], hostNames);
      return AskYesNo(("Conflict in " + ShownPath(roots[target.target], hostNames) + ":\n  " + entry.shown + "\n(" +
                       PlanReasonText(entry.reason) + ")")
                          .c_str(),
                      ("\n\nWrite the copy of " + from + " over it?").c_str()) == 0;
    };
  }
  PlanReport report;
  CarryOutPlan(roots, plans, options, decide, report);
  // Done whatever the report holds, since a plan stopped halfway may already have changed the
  // paths.
  viewer->InstallFileDir(nullptr);
  ShowMessage(ReportText(report).c_str());
}

// Whether the row is at or below the directory of the host name (or alias) given.
bool Below(const std::vector<PathStep>& steps, const std::string& host, const std::string& alias) {
  // Only the first step is compared, because steps start at the viewer's level: SRC, LIB, A.C is
  // below SRC. An empty host means the host name is unknown, and the alias decides instead.
  if (steps.empty()) return false;
  return host.empty() ? steps.front().alias == alias : steps.front().host == host;
}

}  // namespace

// BringTreeUpToDate uses the entry without a null check, so this must have returned true first.
bool IsTreeRow(ListsViewer* viewer, NameEntry* entry) {
  if (entry == nullptr || !CanListDifferences(viewer)) return false;
  return entry->kind == kParentEntry || (entry->kind == kFileEntry && !HasFileVersion(entry));
}

void BringTreeUpToDate(ListsViewer* viewer, NameEntry* entry) {
  const bool hostNames = viewer->Shown()->key->hostNames != 0;
  const std::string what = (entry->kind == kParentEntry ? std::string("{ Parent } (the whole level)")
                            : hostNames                 ? ScreenText(EntryHost(entry))
                                                        : std::string(entry->name)) +
                           " and all below it";
  std::vector<DifferenceRow> rows;
  // The rows cover the viewer's whole level, not just the entry; a directory row needs the filter
  // that follows.
  if (!DifferencesBelow(viewer, rows)) return;
  if (entry->kind != kParentEntry) {
    // The empty string tells Below to compare by alias.
    const std::string host = (entry->form & NameEntry::kHostUnknown) != 0 ? std::string() : EntryHost(entry);
    const std::string alias = entry->name;
    std::vector<DifferenceRow> inside;
    for (DifferenceRow& row : rows) {
      const bool now = Below(row.steps, host, alias);
      const bool was = row.IsMove() && Below(row.movedFromSteps, host, alias);
      // With SRC chosen, a file moved from SRC to DOC has `was` true and `now` false, so the row
      // is turned back to its old place in SRC. One moved from DOC to SRC already stands at its
      // new place. A move with both ends inside SRC is kept whole as a move.
      if (row.IsMove() && now != was) {
        // A move across the directory's edge: only its half inside counts, as a plain row.
        if (was) {
          row.steps = row.movedFromSteps;
          row.aliasPaths = row.movedFromAliasPaths;
          row.entry = row.movedFrom;
        }
        // The old place is cleared in either case, so nothing outside the chosen directory remains
        // in the row.
        row.movedFromSteps.clear();
        row.movedFromAliasPaths.clear();
        row.movedFrom = Ref<NameEntry>();
        inside.push_back(std::move(row));
      } else if (now) {
        inside.push_back(std::move(row));
      }
    }
    // Rows were moved out one by one, so the old vector must not be read again before this
    // replaces it.
    rows = std::move(inside);
  }
  if (rows.empty()) {
    ShowMessage(("Every entry of " + what + "\nis the same in every shown path: nothing to write.").c_str());
    return;
  }
  RunPlan(viewer, rows, what);
}

void BringRowsUpToDate(ListsViewer* viewer, const std::vector<DifferenceRow>& rows) {
  if (rows.empty()) return;
  // Only a single row whose entry has a file version stands for itself alone; otherwise the
  // question adds "and all below it".
  const bool below = rows.size() > 1 || rows.front().entry == nullptr || !HasFileVersion(rows.front().entry.get());
  // The question names the first row's path only, while every row given goes into the plan.
  RunPlan(viewer, rows, RelativeText(rows.front().steps, viewer->Shown()->key->hostNames) + (below ? " and all below it" : ""));
}
