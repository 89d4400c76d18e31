// The copy and delete commands on the tagged rows: one question for the whole set, then the
// same surveyed writes as a mask, entry by entry.
//
// Each tagged row names one entry in the chosen directory by the directory's own alias of its
// host name (its name inside an archive), matched in the 8.3 view, so it names exactly that
// entry whatever the view. Every entry is surveyed before the question, which says what the
// set holds (entries, files, directories and bytes) and, for a copy, what it replaces; the
// writes then take exactly what was surveyed. A write that fails stops the set there: the
// message says how many entries were done and that the rest were left as they were, still
// tagged, for another try.
#include <string>
#include <vector>

#include "dirmodel/changed_directory.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/tree_changes.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "viewer/lists_viewer.h"
#include "viewer/viewer_commands.h"
#include "writes/copy_survey.h"
#include "writes/copy_tree.h"
#include "writes/delete_survey.h"
#include "writes/delete_tree.h"

namespace {

// Whether one of the row's versions lies in the directory.
bool RowIsIn(NameEntry* row, PathName* directory) {
  bool found = false;
  ForEachItem(row->versions.get(), [&](Item* version) {
    ForEachItem(static_cast<Version*>(version)->locations.get(), [&](Item* p) { found = found || p == directory; });
  });
  return found;
}

// The name the row's entry has in the directory, as a mask of the 8.3 view that names it alone.
std::string NameIn(PathName* directory, NameEntry* row) {
  if (IsInArchive(directory) || (row->form & NameEntry::kHostUnknown) != 0) return row->name;
  return AliasIn(directory, row);
}

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}


// The entries of the rows that the directory holds; the count of those it does not.
std::vector<SetEntry> EntriesIn(PathName* directory, const std::vector<NameEntry*>& rows, int& elsewhere) {
  std::vector<SetEntry> entries;
  elsewhere = 0;
  for (NameEntry* row : rows) {
    if (!RowIsIn(row, directory)) {
      ++elsewhere;
      continue;
    }
    entries.push_back(SetEntry{Ref<PathName>::Obligated(directory), NameIn(directory, row)});
  }
  return entries;
}

std::string ElsewhereText(int elsewhere) {
  if (elsewhere == 0) return "";
  return "\n" + std::to_string(elsewhere) +
         (elsewhere == 1 ? " tagged row is not there and stays as it is." : " tagged rows are not there and stay as they are.");
}

// What the set holds: "3 entries: 5 files and 1 directory, 1234 bytes in all."
std::string HoldsText(std::size_t entries, const DeleteSurvey& total) {
  return "\n" + Counted(entries, "entry", "entries") + ": " + Counted(total.files, "file", "files") + " and " +
         Counted(total.directories, "directory", "directories") + ", " + Counted(total.bytes, "byte", "bytes") +
         " in all.";
}

// "Copied 2 of the 5 tagged entries." and what became of the rest.
std::string StoppedText(const char* done, std::size_t finished, std::size_t all, const std::string& failed) {
  return std::string(done) + " " + std::to_string(finished) + " of the " + std::to_string(all) +
         " tagged entries.\n" + failed + " failed; " +
         (all - finished - 1 == 0 ? std::string("no other entry was left.")
                                  : Counted(all - finished - 1, "other entry was", "other entries were") +
                                        " left as it was, still tagged.");
}

// Sums what the surveys found, and the sum of the counts of a delete survey.
void AddTo(DeleteSurvey& total, const DeleteSurvey& one) {
  total.files += one.files;
  total.directories += one.directories;
  total.bytes += one.bytes;
}

void AddTo(CopySurvey& total, const CopySurvey& one) {
  total.readable = total.readable && one.readable;
  total.entriesReplaced += one.entriesReplaced;
  total.bytesReplaced += one.bytesReplaced;
  total.directoriesReplaced += one.directoriesReplaced;
  total.onlyInDestination += one.onlyInDestination;
  total.onlyInDestinationBytes += one.onlyInDestinationBytes;
  total.kindChanges.insert(total.kindChanges.end(), one.kindChanges.begin(), one.kindChanges.end());
}

// The outcome of a survey that stops the set before anything is written: 0 when it may go on.
int RefuseUnsurveyed(int outcome, PathName* directory, const char* failed) {
  switch (outcome) {
    case DeleteSurvey::kSurveyed:
      return 0;
    case DeleteSurvey::kHostRoot:
      ShowHostRootRefusal(directory);
      return 1;
    case DeleteSurvey::kAbandoned:
      return 1;
    default:
      ShowMessage(failed);
      return 1;
  }
}

}  // namespace

int DeleteTaggedRows(ListsViewer* viewer, PathName* directory, const std::vector<NameEntry*>& rows) {
  if (IsInArchive(directory)) {
    ShowArchiveMessage(directory, viewer->HostNames());
    return 1;
  }
  int elsewhere = 0;
  std::vector<SetEntry> entries = EntriesIn(directory, rows, elsewhere);
  return DeleteSet(viewer, directory, entries, elsewhere);
}

int DeleteSet(ListsViewer* viewer, PathName* tree, const std::vector<SetEntry>& entries, int elsewhere) {
  const std::string where = ShownPath(tree, viewer->HostNames());
  for (const SetEntry& e : entries) {
    if (IsInArchive(e.directory.get())) {
      ShowArchiveMessage(e.directory.get(), viewer->HostNames());
      return 1;
    }
  }
  if (entries.empty()) {
    ShowMessage("No tagged row is in\n", where.c_str());
    return 1;
  }
  std::vector<DeleteSurvey> surveys(entries.size());
  DeleteSurvey total;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    int outcome = SurveyDelete(entries[i].directory.get(), entries[i].name.c_str(), 0, 0, surveys[i]);
    if (RefuseUnsurveyed(outcome, entries[i].directory.get(), "Delete failed.") != 0) return 1;
    AddTo(total, surveys[i]);
  }
  const std::string last = "\nwill be destroyed!" + HoldsText(entries.size(), total) + ElsewhereText(elsewhere);
  if (AskYesNo("The tagged entries in\n", where.c_str(), last.c_str()) != kAnswerYes) return 1;
  int result = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!DeleteSurveyed(surveys[i], 0).ok()) {
      std::string text = StoppedText("Deleted", i, entries.size(), entries[i].name);
      result = ShowMessage(text.c_str()) != 0 ? 0 : 1;
      break;
    }
  }
  // Each delete took its entries out of every live FileDir already; a view of the same
  // directory through another path is read again.
  bool elsewhereChanged = false;
  for (const SetEntry& e : entries) elsewhereChanged = TreeChangedElsewhere(e.directory.get(), viewer->Shown()) || elsewhereChanged;
  if (elsewhereChanged) viewer->InstallFileDir(nullptr);
  viewer->RefreshListsKeepingCursor();
  return result;
}

int CopyTaggedRows(ListsViewer* viewer, PathName* source, PathName* destination, const std::vector<NameEntry*>& rows) {
  if (IsInArchive(destination)) {
    ShowArchiveMessage(destination, viewer->HostNames());
    return 1;
  }
  const int hostNames = viewer->HostNames();
  int elsewhere = 0;
  std::vector<SetEntry> entries = EntriesIn(source, rows, elsewhere);
  const std::string from = ShownPath(source, hostNames);
  if (entries.empty()) {
    ShowMessage("No tagged row is in\n", from.c_str());
    return 1;
  }
  // What the set holds is counted in the source (read only, quietly); what it replaces in the
  // destination.
  DeleteSurvey held;
  std::vector<CopySurvey> surveys(entries.size());
  CopySurvey replaced;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DeleteSurvey counted;
    if (!IsInArchive(source) &&
        RefuseUnsurveyed(SurveyDelete(source, entries[i].name.c_str(), 0, 1, counted), source, "Copy failed.") != 0) {
      return 1;
    }
    AddTo(held, counted);
    SurveyCopy(source, destination, entries[i].name.c_str(), 0, surveys[i]);
    AddTo(replaced, surveys[i]);
  }
  std::string question = "\nwill be copied to\n" + ShownPath(destination, hostNames);
  question += IsInArchive(source) ? "\n" + Counted(entries.size(), "entry", "entries") + "."
                                  : HoldsText(entries.size(), held);
  if (replaced.ReplacesAnything() || !replaced.readable) question += "\nThis overwrites:" + SurveyText(replaced);
  question += ElsewhereText(elsewhere);
  if (AskYesNo("The tagged entries of\n", from.c_str(), question.c_str()) != kAnswerYes) return 1;

  const TagKeys tagged = viewer->Tags().Keys();
  int result = 0;
  bool whole = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    CopyOptions options;
    options.kindChanges = surveys[i].Consent();  // exactly the changes of kind the question named
    if (!CopyTree(source, destination, entries[i].name.c_str(), 0, options).ok()) {
      std::string text = StoppedText("Copied", i, entries.size(), entries[i].name);
      result = ShowMessage(text.c_str()) != 0 ? 0 : 1;
      whole = false;
      break;
    }
  }
  TreeChangedUnder(destination);
  bool shownChanged = TreeChangedElsewhere(destination, viewer->Shown());
  bool showsDestination = false;
  ForEachItem(viewer->Shown()->key->paths, [&](Item* path) {
    if (IsAncestorOrSelf(destination, static_cast<PathName*>(path))) showsDestination = true;
  });
  if (showsDestination || shownChanged) viewer->InstallFileDir(nullptr);
  bool shown = false;
  ForEachItem(viewer->Shown()->key->paths, [&](Item* path) { shown = shown || path == destination; });
  if (whole && !shown) {
    if (Ref<FileDir> next{ChangePaths(viewer->Shown(), nullptr, destination)}) {
      viewer->InstallFileDir(std::move(next));
      // The destination joined the shown paths: the set stays tagged on the wider level.
      viewer->Tags().Restore(viewer->Shown(), tagged);
    }
  }
  viewer->RefreshListsKeepingCursor();
  return result;
}
