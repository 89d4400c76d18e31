// The viewer's delete and copy commands: the checks and questions around DeleteTree and
// CopyTree, and showing what changed.
//
// Nothing inside an archive is ever changed, an empty mask names nothing, and the user is
// asked before more than one file is destroyed or anything is overwritten. Afterwards the
// views are brought up to date: a deletion has already taken its files out of every live
// FileDir (TreeFileDeleted), a copy forgets the cached views of the destination (TreeChangedUnder),
// so the shown FileDir is read again when it includes the destination, and a destination not
// shown yet joins the shown paths. The file list's cursor then stands at the mask's name.
#include <cctype>
#include <string>

#include "dirmodel/changed_directory.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "dirmodel/file_row_tool.h"
#include "dirmodel/tree_changes.h"
#include "names/path_name.h"
#include "writes/copy_survey.h"
#include "writes/copy_tree.h"
#include "writes/delete_survey.h"
#include "writes/delete_tree.h"
#include "foundation/collection.h"
#include "foundation/result.h"
#include "foundation/ref.h"
#include "panes/list_pane.h"
#include "interaction/message_box.h"
#include "platform/dos/dos_errors.h"
#include "viewer/lists_viewer.h"
#include "viewer/viewer_commands.h"

namespace {

std::string UpperCase(const char* text) {
  std::string upper(text);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The lists shown anew, the file list's cursor on the first row not below the mask text.
void RefreshListsAtMask(ListsViewer* viewer, const std::string& mask) {
  Ref<Item> key(viewer->Shown()->fileRowTool->MMakeSearchUHashItem(mask.c_str()));
  viewer->RefreshListsAt(key.get());
}

// 1 when a shown path is the directory or lies below it.
bool ShowsAnythingUnder(ListsViewer* viewer, PathName* directory) {
  bool found = false;
  ForEachItem(viewer->Shown()->key->paths, [&](Item* path) {
    if (IsAncestorOrSelf(directory, static_cast<PathName*>(path))) found = true;
  });
  return found;
}

bool IsShown(ListsViewer* viewer, PathName* path) {
  bool found = false;
  ForEachItem(viewer->Shown()->key->paths, [&](Item* shown) {
    if (shown == path) found = true;
  });
  return found;
}

// What a confirmation shows for the mask in the directory: the DOS path with the mask in upper
// case, or in the host-names view the host path of the directory and the mask as typed (it is
// matched against host names).
std::string MaskPathText(ListsViewer* viewer, PathName* directory, const char* mask) {
  if (viewer->HostNames() == 0) return DosPathOf(directory, UpperCase(mask));
  return ShownPath(directory, 1) + "/" + mask;
}

// Shows the failure's own text as the message and notes whether the user abandoned it:
// continuing keeps the dialog for another try, abandoning ends the command.
Result Reported(Result failure) {
  if (ShowMessage(failure.what) != 0) return std::move(failure).Abandoned();
  return failure;
}

}  // namespace

int ShowArchiveMessage(PathName* directory, int hostNames) {
  return ShowMessage((hostNames != 0 ? ShownPath(directory, 1) : DosPath(directory)).c_str(),
                     " is in an archive.\nThe contents of an archive can not be changed.");
}

Result DeleteFiles(ListsViewer* viewer, PathName* directory, const char* mask) {
  if (IsInArchive(directory)) {
    ShowArchiveMessage(directory, viewer->HostNames());
    return Result::Refused("is in an archive", DosPath(directory));
  }
  if (IsBlankText(mask)) {
    ShowMessage("No files specified by file mask.");
    return Result::Refused("No files specified by file mask.");
  }
  const std::string upper = UpperCase(mask);
  // What will go is found and counted first, in the names of the view; the question states
  // it, and the delete then takes exactly that. Nothing in the host root is ever deleted.
  DeleteSurvey survey;
  switch (SurveyDelete(directory, upper.c_str(), viewer->HostNames(), 0, survey)) {
    case DeleteSurvey::kSurveyed:
      break;
    case DeleteSurvey::kHostRoot:
      ShowHostRootRefusal(directory);
      return Result::Refused("in the host root", DosPath(directory));
    case DeleteSurvey::kAbandoned:
      return Result::Declined("counting what would be deleted");
    default:  // unreadable: nothing to count, and nothing deleted
      return Reported(Result::Failed("Delete failed.", dos::LastError(), DosPath(directory)));
  }
  // A single matching file is deleted without asking (still only if it is the counted one).
  if (survey.named > 1 || (survey.named == 1 && !survey.namedOneFile)) {
    std::string last = "\nwill be destroyed!" + SurveyCountText(survey);
    if (AskYesNo("Regular AND directory files\n", MaskPathText(viewer, directory, mask).c_str(), last.c_str()) == kAnswerNo) {
      return Result::Declined("will be destroyed!");
    }
  }
  Result result = Result::Done();
  if (Result deleted = DeleteSurveyed(survey, 0); !deleted) {
    result = Reported(Result::Failed("Delete failed.", deleted.error, deleted.path));
  }
  // What was deleted before a failure is gone too, so the lists are shown anew either way;
  // a view of the same directory through another path is read again.
  if (TreeChangedElsewhere(directory, viewer->Shown())) viewer->InstallFileDir(nullptr);
  RefreshListsAtMask(viewer, upper);
  return result;
}

Result CopyFiles(ListsViewer* viewer, PathName* source, PathName* destination, const char* mask) {
  if (IsInArchive(destination)) {
    ShowArchiveMessage(destination, viewer->HostNames());
    return Result::Refused("is in an archive", DosPath(destination));
  }
  if (IsBlankText(mask)) {
    ShowMessage("No files specified by file mask.");
    return Result::Refused("No files specified by file mask.");
  }
  const std::string upper = UpperCase(mask);
  const int hostNames = viewer->HostNames();
  // Asked only when something will really be replaced, and told what: a copy that only
  // creates entries asks nothing.
  CopySurvey survey;
  SurveyCopy(source, destination, upper.c_str(), hostNames, survey);
  if (survey.ReplacesAnything() || !survey.readable) {
    const std::string rest = "\nwill be overwritten!" + SurveyText(survey);
    if (AskYesNo("Regular or directory files\n", MaskPathText(viewer, destination, mask).c_str(), rest.c_str()) == kAnswerNo) {
      return Result::Declined("will be overwritten!");
    }
  }
  CopyOptions options;
  options.hostNames = hostNames;
  options.kindChanges = survey.Consent();  // exactly the changes of kind the question named
  Result result = Result::Done();
  if (Result copiedTree = CopyTree(source, destination, upper.c_str(), 0, options); !copiedTree) {
    result = Reported(Result::Failed("Copy failed.", copiedTree.error, copiedTree.path));
  }
  TreeChangedUnder(destination);
  // The shown FileDir still holds what the destination had before: read it again when it
  // shows the destination or anything below it, by whatever path (re-adding a shown path
  // would keep it as is).
  bool shownChanged = TreeChangedElsewhere(destination, viewer->Shown());
  if (ShowsAnythingUnder(viewer, destination) || shownChanged) viewer->InstallFileDir(nullptr);
  if (result.ok() && !IsShown(viewer, destination)) {
    if (Ref<FileDir> next{ChangePaths(viewer->Shown(), nullptr, destination)}) {
      viewer->InstallFileDir(std::move(next));
    }
  }
  RefreshListsAtMask(viewer, upper);
  return result;
}
