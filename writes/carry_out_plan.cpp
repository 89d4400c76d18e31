// CarryOutPlan: each plan entry looked at again, then written through the safe writes, with
// what failed kept for the report.
#include "writes/carry_out_plan.h"

#include "dirmodel/difference_content.h"
#include "dirmodel/tree_changes.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "names/host_names.h"
#include "names/path_name.h"
#include "platform/dos/dos_errors.h"
#include "writes/copy_tree.h"
#include "writes/delete_tree.h"
#include "writes/opened_directory.h"

namespace {

// The directory that holds the entry at the host steps below the root, opened by host names;
// -1 when it is not there.
int OpenParent(PathName* root, const std::vector<std::string>& hostSteps) {
  // For the steps a, b, c this opens the root, then a, then b, and leaves c to the caller; with a
  // single step the root itself is the answer. The caller owns the directory returned and has to
  // close it.
  int directory = dos::OpenDirectory(DosPath(root));
  for (std::size_t k = 0; directory >= 0 && k + 1 < hostSteps.size(); ++k) {
    const int below = dos::OpenSubdirectory(directory, hostSteps[k]);
    // The upper directory is closed whether or not the lower one opened, so a step that fails
    // leaves nothing open, and its negative result ends the loop.
    dos::CloseDirectory(directory);
    directory = below;
  }
  return directory;
}

// The path of the directory that holds the entry at the alias path (the root at the top).
Ref<PathName> ParentPath(PathName* root, const std::string& aliasPath) {
  // "A\B\C" gives the path of A\B below the root; a name without a backslash lies in the root
  // itself.
  const std::size_t cut = aliasPath.rfind('\\');
  if (cut == std::string::npos) return Ref<PathName>::Obligated(root);
  return CopyPath(root, aliasPath.substr(0, cut), "");
}

// Whether the path leads to the directory that is open (an alias settled differently in
// another tree could lead elsewhere).
bool LeadsTo(PathName* path, int directory) {
  // Identities are compared, not path texts. A path that cannot be opened counts as leading
  // elsewhere, and `directory` stays open for the caller.
  OpenedDirectory opened(dos::OpenDirectory(DosPath(path)));
  return opened.get() >= 0 && dos::DirectoryId(opened.get()) == dos::DirectoryId(directory);
}

const char* DoneText(const PlanEntry& entry) {
  switch (entry.action) {
    case PlanAction::kCreate:
      return "created";
    case PlanAction::kReplace:
      return "replaced";
    case PlanAction::kMove:
      return "moved";
    case PlanAction::kDelete:
      return "deleted";
    case PlanAction::kConflict:
      // A conflict is written only after the caller's decision, so the report words it differently
      // from a plain replacement.
      return "replaced by decision";
    case PlanAction::kLeave:
      break;
  }
  return "left";
}

// Writes the entries of one target's plan. Each is compared with the disk again first, and a
// difference stops it before anything is written. CarryOutPlan reads the answers: a text that
// starts with "failed" means a write was tried, any other text that nothing was touched. Both
// constructor arguments are kept by reference and must outlive the writer.
class PlanWriter {
 public:
  PlanWriter(const std::vector<PathName*>& roots, const TargetPlan& plan) : roots_(roots), plan_(plan) {}

  // Writes the entry; "" when done, else why nothing was written.
  std::string Write(const PlanEntry& entry) {
    PathName* target = roots_[plan_.target];
    if (entry.action == PlanAction::kMove) {
      // For a move, targetSide describes the old place, so it is compared at fromSteps; the new
      // place must still be empty.
      if (!SameSide(entry.targetSide, LookSide(target, entry.fromSteps)) ||
          LookSide(target, entry.hostSteps).kind != PlanKind::kNone)
        return "changed since the plan";
      OpenedDirectory from(OpenParent(target, entry.fromSteps));
      OpenedDirectory to(OpenParent(target, entry.hostSteps));
      if (from.get() < 0 || to.get() < 0) return "changed since the plan";
      return Failed(dos::RenameEntryTo(from.get(), entry.fromSteps.back(), to.get(), entry.hostSteps.back()));
    }
    if (!SameSide(entry.targetSide, LookSide(target, entry.hostSteps))) return "changed since the plan";
    // A deletion has no use for a source, so it branches off before entry.source is used as an
    // index.
    if (entry.action == PlanAction::kDelete) return Delete(entry);
    PathName* source = roots_[entry.source];
    if (!SameSide(entry.sourceSide, LookSide(source, entry.hostSteps))) return "the source changed since the plan";
    OpenedDirectory from(OpenParent(source, entry.hostSteps));
    OpenedDirectory to(OpenParent(target, entry.hostSteps));
    if (from.get() < 0 || to.get() < 0) return "changed since the plan";
    const std::string& host = entry.hostSteps.back();
    switch (entry.kind) {
      case PlanKind::kFile: {
        const std::string fromText = dos::DosPathOfEntry(from.get(), host);
        const std::string toText = dos::DosPathOfEntry(to.get(), host);
        return Failed(CopyFileAt(from.get(), host, fromText.c_str(), to.get(), host, toText.c_str(),
                                 entry.targetSide.kind != PlanKind::kNone));
      }
      case PlanKind::kLink:
        // A link may take an empty place or replace another link. Anything else there leads to the
        // "different kinds" answer with nothing written.
        if (entry.targetSide.kind != PlanKind::kNone && entry.targetSide.kind != PlanKind::kLink) break;
        return Failed(dos::CopyLink(from.get(), host, to.get(), host));
      case PlanKind::kDirectory: {
        // A directory is only created whole, never merged into something already there.
        if (entry.targetSide.kind != PlanKind::kNone) break;
        Ref<PathName> fromPath(ParentPath(source, entry.aliasPath));
        Ref<PathName> toPath(ParentPath(target, entry.aliasPath));
        // The checks above went by host names, but CopyTree goes by alias paths. Both parents must
        // therefore be the very directories opened above, or the copy could read from or write to
        // another one.
        if (!LeadsTo(fromPath.get(), from.get()) || !LeadsTo(toPath.get(), to.get()))
          return "its directory has another 8.3 name here";
        CopyOptions options;
        // Narrows the "*.*" mask to this one directory; without it everything beside it would be
        // copied too.
        options.onlyHosts = {host};
        options.onFailure = CopyFailures::kStop;
        return Failed(CopyTree(fromPath.get(), toPath.get(), "*.*", 1, options));
      }
      default:
        break;
    }
    return "entries of different kinds";
  }

  // The system's reason of the last failure shown while writing, for the report.
  HeldMessages* held = nullptr;

 private:
  std::string Delete(const PlanEntry& entry) {
    PathName* target = roots_[plan_.target];
    // Whatever is not a directory is deleted by its host name inside the opened parent, so no
    // alias is involved.
    if (entry.targetSide.kind != PlanKind::kDirectory) {
      OpenedDirectory in(OpenParent(target, entry.hostSteps));
      if (in.get() < 0) return "changed since the plan";
      return Failed(dos::DeleteEntry(in.get(), entry.hostSteps.back()));
    }
    // A directory goes with all it holds, and only while it is the very one the plan saw.
    Ref<PathName> directory(CopyPath(target, entry.aliasPath, ""));
    {
      // The alias path is trusted only if it opens the directory with the identity recorded in the
      // plan. The inner block lets go of that directory before DeleteTree starts on it.
      OpenedDirectory opened(dos::OpenDirectory(DosPath(directory.get())));
      if (opened.get() < 0 || !(dos::DirectoryId(opened.get()) == entry.targetSide.stamp.state.id))
        return "its directory has another 8.3 name here";
    }
    return Failed(DeleteTree(directory.get(), nullptr, 1));
  }

  std::string Failed(int result) { return result == 0 ? "" : FailedWhy(); }
  std::string Failed(const Result& result) { return result.ok() ? "" : FailedWhy(); }
  // What the last failure held back said.
  std::string FailedWhy() {
    // CarryOutPlan looks for this very word at the start of the answer; changing it here alone
    // would make failed writes pass for entries left untouched.
    std::string why = "failed";
    if (held != nullptr && !held->texts.empty()) why += ": " + held->texts.back();
    return why;
  }

  const std::vector<PathName*>& roots_;
  const TargetPlan& plan_;
};

// A text on one line (failure texts may have several).
std::string OneLine(std::string text) {
  for (char& c : text) {
    // Replaced one for one, so a "\r\n" pair becomes two blanks.
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

// The action words are padded to ten characters, so the names line up in a list. kLeave has no
// text in the switch and takes the last return.
std::string PlanEntryText(const PlanEntry& entry) {
  switch (entry.action) {
    case PlanAction::kCreate:
      return "create    " + entry.shown + (entry.kind == PlanKind::kDirectory ? " (directory, with all it holds)" : "");
    case PlanAction::kReplace:
      return "replace   " + entry.shown;
    case PlanAction::kMove:
      return "move      " + entry.shown;
    case PlanAction::kDelete:
      return "delete    " + entry.shown + (entry.kind == PlanKind::kDirectory ? " (directory, with all it holds)" : "");
    case PlanAction::kConflict:
      return "conflict  " + entry.shown + " (" + PlanReasonText(entry.reason) + ")";
    case PlanAction::kLeave:
      break;
  }
  return "leave     " + entry.shown + " (" + PlanReasonText(entry.reason) + ")";
}

// Each entry ends in one of three places: report.done, report.skipped with its reason, or the
// notDone count. The `target` and `source` numbers of the plans are indexes into `roots`, which
// must be the same list the plans were made for.
void CarryOutPlan(const std::vector<PathName*>& roots, const std::vector<TargetPlan>& plans,
                  const PlanOptions& options, const ConflictDecision& decide, PlanReport& report) {
  for (const TargetPlan& plan : plans) {
    PathName* target = roots[plan.target];
    const std::string name = ShownPath(target, options.hostNames);
    WorkProgress progress("Bringing up to date", name);
    progress.SetUnit("entries");
    PlanWriter writer(roots, plan);
    bool wrote = false;
    for (const PlanEntry& entry : plan.entries) {
      // Once one entry is not done, no later one is tried, in this target or the next ones. If
      // Step answers false at the third of five entries, notDone becomes 3. The loop counts on
      // instead of returning, so the notices after it still go out.
      if (report.notDone != 0 || !progress.Step()) {
        ++report.notDone;
        continue;
      }
      std::string why;
      if (entry.action == PlanAction::kLeave) {
        why = PlanReasonText(entry.reason);
      } else if (entry.action == PlanAction::kConflict) {
        if (entry.reason == PlanReason::kKindsDiffer) {
          why = std::string(PlanReasonText(entry.reason)) + ": copy it with the copy command";
        } else if (!decide || !decide(plan, entry)) {
          why = std::string("conflict left as it is: ") + PlanReasonText(entry.reason);
        }
      }
      if (why.empty()) {
        // A new holder for each entry, so a failure is never reported with the message of an
        // earlier one. The writer's pointer is cleared below because the holder ends with this
        // block.
        HeldMessages held;
        writer.held = &held;
        why = writer.Write(entry);
        writer.held = nullptr;
        // A failed write counts as well, since it may have changed part of the tree before it
        // stopped.
        if (why.empty() || why.rfind("failed", 0) == 0) wrote = true;
        if (why.rfind("failed", 0) == 0) report.failed = true;
      }
      if (why.empty()) {
        report.done.push_back(name + ": " + DoneText(entry) + " " + entry.shown);
      } else {
        report.skipped.push_back(name + ": " + entry.shown + " left: " + OneLine(why));
      }
    }
    // Sent once per target after its last entry, and not at all when nothing was attempted there.
    if (wrote) {
      TreeChangedUnder(target);
      TreeChangedElsewhere(target, nullptr);
    }
  }
}
