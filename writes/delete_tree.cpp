// DeleteTree: the entries of a directory that a mask names, deleted one by one, subdirectories
// with all their content; exactly the entries its survey counted.
//
// The survey (writes/delete_survey.h) and the delete walk the tree the same way, by directory
// handles (dos::WalkTree): every entry is acted on by the host name it was found under,
// inside its directory's handle, so neither an alias that shifts as siblings go nor the depth
// of the entry changes what or how fast it is deleted. An entry is deleted only when the
// survey holds it (the same inode under the same name); what is new stays, and so does the
// directory around it, which one message at the end names.
//
// What grows with depth is done once, for the top entries only: the directory model is told
// of each top entry that went (a view below a deleted top directory is read again when next
// shown, TreeChangedUnder), and the current directory of the drive is moved out of a top
// directory before its content goes, which moves it out of everything below as well.
//
// A link is never descended: a link to a directory is removed as a link and what it points
// at stays. Nor is a mount point: what lies below it is not in the tree, so the delete stops
// there.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dirmodel/tree_changes.h"
#include "names/path_name.h"
#include "names/path_text.h"
#include "files/default_directory.h"
#include "writes/delete_survey.h"
#include "writes/delete_tree.h"
#include "files/error_report.h"
#include "writes/opened_directory.h"
#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos.h"
#include "text/text_utils.h"

namespace {

// Directories this close to the top get a notice of their own while their content goes;
// deeper ones are counted by the progress alone, so a deep tree does not stack notices.
constexpr int kNoticeDepth = 4;

// The current directory of the drive that holds path, as a path item.
Ref<PathName> CurrentDirectoryNear(PathName* path) {
  std::string drive = DosPath(path).substr(0, 2);
  char* current = CurrentDirectoryOf(drive.c_str());
  Ref<PathName> result = ParsePath(current);
  FreeBlock(current);
  return result;
}

// Moves the current directory of subdirectory's drive up until it lies outside subdirectory;
// the drive current before stays current.
void MoveCurrentDirectoryOut(PathName* subdirectory) {
  int entryDrive = dos::GetDrive();
  Ref<PathName> current(CurrentDirectoryNear(subdirectory));
  while (current->parent != nullptr && IsAncestorOrSelf(subdirectory, current.get())) {
    std::string parent = DosPath(current->parent.get());
    if (SetDefaultDirectory(parent.c_str()) != 0) break;  // reported; the removal then fails
    current = CurrentDirectoryNear(subdirectory);
  }
  if (dos::GetDrive() != entryDrive) dos::SelectDrive(entryDrive);
}

// base\within\alias, without doubling the root's "\".
std::string JoinDos(const std::string& base, std::string_view within, std::string_view alias) {
  std::string text = base;
  for (std::string_view part : {within, alias}) {
    if (part.empty()) continue;
    if (text.empty() || text.back() != '\\') text += '\\';
    text.append(part);
  }
  return text;
}

struct Deleter : dos::WalkVisitor {
  const DeleteSurvey& survey;
  PathName* directory;
  std::string dosBase;      // DosPath of the directory
  std::string displayBase;  // DisplayPath of the directory
  int quiet;
  const unsigned euid = dos::EffectiveUser();  // who deletes: the same all through the delete
  bool failed = false;
  std::uint64_t deleted = 0;
  std::uint64_t kept = 0;       // entries met that the survey does not hold
  std::uint64_t keptDirectories = 0;  // counted directories left because they are not empty
  std::string firstKept;        // the first of those, as a DOS path
  std::vector<std::unique_ptr<StatusNotice>> notices;  // one per level being deleted, top first

  Deleter(const DeleteSurvey& s, int q)
      : survey(s), directory(s.directory.get()), dosBase(DosPath(directory)), displayBase(DisplayPath(directory)),
        quiet(q) {}

  std::string DosText(const dos::WalkEntry& e) const { return JoinDos(dosBase, e.within, e.alias); }

  void Keep(const dos::WalkEntry& e) {
    if (kept++ == 0 && firstKept.empty()) firstKept = DosText(e);
  }

  int Fail() {
    failed = true;
    return kStop;
  }

  // What was counted is known by its identity: this walk needs no look at each entry.
  bool WantsDetails() const override { return false; }

  // Whether the survey counted the entry. The identity a directory records may not be the
  // entry's own (overlay file systems): such an entry is looked at before it is kept.
  bool Counted(int handle, const dos::WalkEntry& e) const {
    if (survey.Holds(e)) return true;
    dos::EntryState state;
    if (!e.recorded || dos::LookEntry(handle, e.host, state) != 0) return false;
    dos::WalkEntry looked = e;
    looked.id = state.id;
    return survey.Holds(looked);
  }

  int Visit(int handle, const dos::WalkEntry& e) override {
    if (e.depth == 0 && !survey.Names(e)) return kNext;  // not named: not part of this delete
    if (!Counted(handle, e)) {
      Keep(e);  // appeared, or replaced a counted entry, after the count
      return kNext;
    }
    if (e.directory) {
      if (e.mountPoint) {
        // Another file system, or a bind mount of a directory elsewhere: not in the tree.
        if (quiet == 0) ShowMessage(DosText(e).c_str(), "\nis a mount point.  Nothing below it is deleted.");
        return Fail();
      }
      if (e.depth == 0) {
        Ref<PathName> entry(ChildOrParent(directory, std::string(e.alias).c_str(), nullptr));
        TreeChangedUnder(entry.get());
        MoveCurrentDirectoryOut(entry.get());
      }
      if (quiet == 0 && e.depth < kNoticeDepth) {
        notices.resize(std::size_t(e.depth));  // one per level: a level left early has none
        std::string notice = "Deleting " + JoinDos(displayBase, e.within, e.alias);
        notices.push_back(std::make_unique<StatusNotice>(notice.c_str()));
      }
      return kDescend;
    }
    if (e.depth == 0 && e.link) {
      Ref<PathName> entry(ChildOrParent(directory, std::string(e.alias).c_str(), nullptr));
      TreeChangedUnder(entry.get());  // it may have been shown as a directory
    }
    if (dos::DeleteEntryAs(euid, handle, e.host) != 0) return Fail();  // a read-only file: the caller tells
    return Went(e);
  }

  int Leave(int handle, const dos::WalkEntry& e) override {
    if (notices.size() > std::size_t(e.depth)) notices.resize(std::size_t(e.depth));
    bool notEmpty = false;
    if (dos::RemoveEmptySubdirectory(handle, e.host, notEmpty) != 0) {
      if (notEmpty) {
        // It holds what appeared after the count: it stays, and the end says so.
        if (keptDirectories++ == 0 && firstKept.empty()) firstKept = DosText(e);
        return kNext;
      }
      if (quiet == 0) ReportFailure(dos::LastError(), "removing directory", DosText(e).c_str());
      return Fail();
    }
    return Went(e);
  }

  int Unreadable(int, const dos::WalkEntry& e) override {
    if (!StepCurrentWork(0)) return Fail();  // Esc stopped the reading: no failure to report
    if (quiet == 0) ReportFailure(dos::LastError(), "removing directory", DosText(e).c_str());
    return Fail();
  }

  int Went(const dos::WalkEntry& e) {
    if (e.depth == 0) {
      Ref<PathName> entry(ChildOrParent(directory, std::string(e.alias).c_str(), nullptr));
      TreeFileDeleted(entry.get(), std::string(e.host).c_str());
    }
    ++deleted;
    if (!StepCurrentWork()) return Fail();  // Esc: what went is gone, the rest stays
    return kNext;
  }

  // The one message about what stayed because it was not counted.
  void TellWhatStayed() const {
    if (quiet != 0 || (kept == 0 && keptDirectories == 0)) return;
    std::string text;
    if (kept > 0) {
      text = CountText(kept, "entry", "entries") + " appeared or changed after the count and " +
             (kept == 1 ? "was" : "were") + " not deleted,\nthe first of them " + firstKept + ".";
      if (keptDirectories > 0)
        text += "\n" + CountText(keptDirectories, "counted directory", "counted directories") + " holding what is new " +
                (keptDirectories == 1 ? "stays." : "stay.");
    } else {
      text = CountText(keptDirectories, "counted directory", "counted directories") + (keptDirectories == 1 ? " stays" : " stay") +
             ": entries appeared in it after the count,\nthe first of them " + firstKept + ".";
    }
    ShowMessage(text.c_str(), "\nEverything that was counted was deleted.");
  }
};

}  // namespace

Result DeleteSurveyed(const DeleteSurvey& survey, int quiet) {
  if (survey.outcome != DeleteSurvey::kSurveyed) return Result::Refused("deleting what was not counted");
  PathName* directory = survey.directory.get();
  // A directory that cannot be opened or read (missing, unreadable) is a failure, not an
  // empty one.
  OpenedDirectory handle(dos::OpenDirectory(DosPath(directory)));
  if (handle.get() < 0) return Result::Failed("deleting", dos::LastError(), DosPath(directory));
  if (!survey.exactName && dos::IsHostRoot(handle.get())) {  // reached by another path since
    if (quiet == 0) ShowHostRootRefusal(directory);
    return Result::Refused("in the host root", DosPath(directory));
  }
  // A long delete shows how far it got after half a second; Esc stops it between two entries.
  std::optional<WorkProgress> progress;
  if (quiet == 0) {
    progress.emplace("Deleting files.", DisplayPath(directory), false);
    progress->SetUnit("entries deleted");
  }
  Deleter deleter(survey, quiet);
  int walked = dos::WalkTree(handle.get(), deleter);
  deleter.notices.clear();
  if (deleter.failed || walked < 0) return Result::Failed("deleting", dos::LastError(), DosPath(directory));
  deleter.TellWhatStayed();
  if (survey.named == 0 && (survey.exactName || survey.mask != "*.*")) {
    return Result::Failed("nothing matched the mask", 0, DosPath(directory));
  }
  return Result::Done();
}

Result DeleteTree(PathName* directory, const char* mask, int quiet, int hostNames) {
  // Counted without a progress of its own: Esc stops the delete itself, between two entries.
  DeleteSurvey survey;
  switch (SurveyDelete(directory, mask, hostNames, 1, survey)) {
    case DeleteSurvey::kSurveyed:
      return DeleteSurveyed(survey, quiet);
    case DeleteSurvey::kRootDirectory:
      if (quiet == 0) ShowMessage("Can't delete root directory: ", NameText(directory));
      return Result::Refused("Can't delete root directory", DosPath(directory));
    case DeleteSurvey::kHostRoot:
      if (quiet == 0) ShowHostRootRefusal(mask == nullptr ? directory : survey.directory.get());
      return Result::Refused("in the host root", DosPath(directory));
    default:  // a mask with a path in it names nothing; an unreadable directory; Esc
      return Result::Failed("deleting", 0, DosPath(directory));
  }
}
