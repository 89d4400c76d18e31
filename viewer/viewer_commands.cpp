// The File Lists Viewer's commands: the table of rows, and the one run over it that answers a
// job (the F10 menu, a keystroke, or a key that does not apply here).
#include "viewer/viewer_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/version.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "panes/frame.h"
#include "panes/job.h"
#include "interaction/message_box.h"
#include "panes/key_codes.h"
#include "viewer/bring_up_to_date.h"
#include "viewer/command_dialog.h"
#include "viewer/compare_copies.h"
#include "viewer/content_identity.h"
#include "viewer/difference_list.h"
#include "viewer/differences.h"
#include "viewer/lists_viewer.h"
#include "viewer/row_tags.h"
#include "viewer/subtree_status.h"
#include "viewer/view_entry.h"

namespace {

// The same text serves as the menu row of Alt-A and as the title of the message that row shows.
const char kAboutTitle[] = "About this program";

// Rows refer to a group by its address, and the menu code compares addresses, not titles: two
// objects with the same title would be two submenus. The order of these four has no effect on the
// menu, which follows the rows of the table.
const CommandGroup kListsDisplayedGroup{"Lists Displayed"};
const CommandGroup kFileOperationsGroup{"File Operations"};
const CommandGroup kDifferencesGroup{"Differences"};
const CommandGroup kTagsGroup{"Tags"};

// --- when a command applies ---

bool IsPresentPath(ListsViewer&, NameEntry* row) { return row != nullptr && row->kind == kPresentPathEntry; }
// The exact complement of IsPresentPath on an existing row, so of the two Enter rows just one
// applies there. With no row neither applies, and { Parent } counts as viewable.
bool IsViewable(ListsViewer&, NameEntry* row) { return row != nullptr && row->kind != kPresentPathEntry; }
// The name is a file in at least one shown tree.
bool IsFileRow(ListsViewer&, NameEntry* row) {
  // The kind alone does not settle it: a row of kind kFileEntry may be a directory in every shown
  // tree, so its versions are asked too.
  return row != nullptr && row->kind == kFileEntry && HasFileVersion(row);
}

// --- what a command says on a row where it does not apply ---

// The row's name as the view shows it.
std::string RowName(ListsViewer& viewer, NameEntry* entry) {
  // The two fixed rows get their texts here, before the entry is asked for a host name or its own
  // name.
  if (entry->kind == kParentEntry) return "{ Parent }";
  if (entry->kind == kPresentPathEntry) return "{ Pick-Present-PATH }";
  return viewer.HostNames() != 0 ? ScreenText(EntryHost(entry)) : std::string(entry->name);
}

// How many shown paths hold the entry as a file.
int FileCopies(NameEntry* entry) {
  // Sums the locations of the versions that are files. With one version held by two paths and
  // another held by one, the answer is 2 + 1 = 3; directory versions and those with a negative
  // size add nothing.
  int copies = 0;
  ForEachItem(entry->versions, [&](Item* item) {
    auto* v = static_cast<Version*>(item);
    if (v->size >= 0 && !IsDirectoryVersion(v)) copies += v->locations->count;
  });
  return copies;
}

// Why a command that needs a file row held by two or more paths does not apply on the row.
std::string WhyNot(ListsViewer& viewer, NameEntry* entry) {
  // The order of the tests matters. Null goes first because the rest read the entry, { Parent }
  // gets its own sentence before the general "not a file", and the copies are counted only once
  // the name is known to be a file in some tree.
  if (entry == nullptr) return "There is no row here.";
  if (entry->kind == kParentEntry) return "{ Parent } is the way up, not a file.";
  if (entry->kind != kFileEntry) return RowName(viewer, entry) + " is not a file.";
  if (!HasFileVersion(entry)) return RowName(viewer, entry) + " is a directory.";
  return RowName(viewer, entry) + (FileCopies(entry) == 1 ? " is held by one path only." : " is held by no path.");
}

std::string ViewWithMethodNeeds(ListsViewer& viewer, NameEntry* row) {
  // This command applies to every file row, however many paths hold it, so WhyNot ends here in one
  // of its first four answers and never gets to the number of copies.
  return "View with selectable method needs a file row.\n" + WhyNot(viewer, row);
}

// The row plays no part: the answer depends on the set of shown paths, so moving the cursor would
// not help the user.
std::string SubtreeStatusNeeds(ListsViewer&, NameEntry*) { return "Subtree status needs two or more shown paths."; }

std::string DifferenceListNeeds(ListsViewer&, NameEntry*) {
  return "The list of every difference needs two or more shown paths.";
}

std::string ContentIdentityNeeds(ListsViewer& viewer, NameEntry* row) {
  // The number of paths is tested first, because with fewer than two of them no other row would
  // make the command apply.
  if (viewer.ShownPathCount() < 2) return "Content identity needs two or more shown paths.";
  return "Content identity needs a file row held by two or more paths,\nor { Parent } for every file of the level.\n" +
         WhyNot(viewer, row);
}

std::string CompareCopiesNeeds(ListsViewer& viewer, NameEntry* row) {
  return "Compare two copies needs a row held by two or more paths.\n" + WhyNot(viewer, row);
}

std::string BringUpToDateNeeds(ListsViewer& viewer, NameEntry* row) {
  const std::string needs =
      "Bring up to date needs a file that a shown path\nlacks or holds in an older version,\n"
      "or a directory or { Parent } with two or more shown paths.\n";
  // WhyNot explains a row that is no file anywhere. For a file row the reason lies in the versions
  // and not in the number of copies, so the sentence below is used in place of WhyNot.
  if (row == nullptr || row->kind != kFileEntry || !HasFileVersion(row)) return needs + WhyNot(viewer, row);
  return needs + "Every shown path on disk holds the newest version of " + RowName(viewer, row) + ".";
}

std::string TagNeeds(ListsViewer& viewer, NameEntry* row) {
  // RowName reads the entry, so a missing row has to be answered before it is called.
  return "Tagging needs a file or directory row.\n" + (row == nullptr ? std::string("There is no row here.")
                                                                       : RowName(viewer, row) + " is not one.");
}

std::string UntagNeeds(ListsViewer&, NameEntry*) { return "No row is tagged."; }

// --- menu texts that follow the state ---

const char* HostNamesLabel(ListsViewer& viewer, NameEntry*) { return viewer.HostNames() ? "8.3 names" : "Host names"; }
const char* DifferencesOnlyLabel(ListsViewer& viewer, NameEntry*) {
  return viewer.DifferencesOnly() ? "Show every entry" : "Only differences";
}
const char* ContentIdentityLabel(ListsViewer&, NameEntry* row) {
  // The row is read without a null test. OfferViewerCommands asks for this text only after the
  // row's `applies` has accepted the entry, so CanCompareContents must turn a null row down.
  return row->kind == kParentEntry ? "content identity: compare the Bytes of every file"
                                   : "content identity: compare the Bytes of the copies";
}

// --- handlers ---

int ShowAbout(ListsViewer&, NameEntry*, const char*) {
  ShowTitledMessage(kAboutTitle, kProgramVersion);
  return 0;
}
// The one handler that answers 1, which ends the picker with its pick; the handlers below answer 0
// whatever their work came to.
int PickPresentPath(ListsViewer&, NameEntry*, const char*) { return 1; }
int ViewThis(ListsViewer& viewer, NameEntry* row, const char*) {
  // ViewEntry's own result is dropped on purpose: its 1 means "stopped early", for example at an
  // abandoned message, but returned from here it would mean that the picker ends with a pick.
  ViewEntry(&viewer, row, 0);
  return 0;
}
int ViewWithMethod(ListsViewer& viewer, NameEntry* row, const char*) {
  // With 1, ViewEntry asks for the view mode first and treats the name as a file even where
  // another shown tree has a directory of that name.
  ViewEntry(&viewer, row, 1);
  return 0;
}
// Tags the row, or untags it; the copy and delete dialogs then offer the tagged rows.
int ToggleTag(ListsViewer& viewer, NameEntry* row, const char*) {
  viewer.Tags().Toggle(viewer.Shown(), row);
  viewer.RefreshListsKeepingCursor();
  return 0;
}
int UntagEveryRow(ListsViewer& viewer, NameEntry*, const char*) {
  viewer.Tags().Clear();
  viewer.RefreshListsKeepingCursor();
  return 0;
}
// Opens the dialog of the kind, titled with the command's menu text.
template <CommandDialogKind kind>
int OpenDialog(ListsViewer& viewer, NameEntry*, const char* label) {
  // The kind is a template argument because `run` is a plain function pointer and can carry no
  // data; each dialog row of the table names its own instance.
  viewer.OpenCommandDialog(kind, label);
  return 0;
}
int SwitchHostNames(ListsViewer& viewer, NameEntry*, const char*) {
  viewer.ShowHostNames(!viewer.HostNames());
  return 0;
}
int SwitchDifferencesOnly(ListsViewer& viewer, NameEntry*, const char*) {
  ToggleDifferencesOnly(&viewer);
  return 0;
}
int NextDifference(ListsViewer& viewer, NameEntry*, const char*) {
  // Both directions share one function: 1 goes forward, and -1 in the handler below goes back.
  MoveToDifference(&viewer, 1);
  return 0;
}
int PreviousDifference(ListsViewer& viewer, NameEntry*, const char*) {
  MoveToDifference(&viewer, -1);
  return 0;
}

// Where two rows share a key, as the two Enter rows do, the earlier one is asked first. A row
// without a scope gets kEveryViewer and is offered in the Path Picker too, as the first four are.
// Each row needs `run` and either `label` or `labelNow`, since these are called without a null
// test. The fields must be named in the order in which the struct declares them.
const ViewerCommand kViewerCommands[] = {
    {.key = keys::kAltA, .label = kAboutTitle, .run = ShowAbout},
    {.key = keys::kEnter, .label = "Pick present path", .applies = IsPresentPath, .run = PickPresentPath},
    {.key = keys::kEnter, .label = "View this", .applies = IsViewable, .run = ViewThis},
    {.key = keys::kAltV,
     .label = "View with selectable method",
     .applies = IsFileRow,
     .needs = ViewWithMethodNeeds,
     .run = ViewWithMethod},

    {.key = keys::kAltF,
     .label = "Change File Mask",
     .group = &kListsDisplayedGroup,
     .scope = kMainWindow,
     .run = OpenDialog<kMaskDialog>},
    {.key = keys::kAltI,
     .label = "Include Path",
     .group = &kListsDisplayedGroup,
     .scope = kMainWindow,
     .run = OpenDialog<kIncludeDialog>},
    {.key = keys::kAltS,
     .label = "Substitute Path",
     .group = &kListsDisplayedGroup,
     .scope = kWhilePathsShown,
     .run = OpenDialog<kSubstituteDialog>},
    {.key = keys::kAltE,
     .label = "Exclude Path",
     .group = &kListsDisplayedGroup,
     .scope = kWhilePathsShown,
     .run = OpenDialog<kExcludeDialog>},
    {.key = keys::kAltH,
     .labelNow = HostNamesLabel,
     .group = &kListsDisplayedGroup,
     .scope = kMainWindow,
     .run = SwitchHostNames},

    {.key = keys::kAltD,
     .label = "Delete regular or directory files",
     .group = &kFileOperationsGroup,
     .scope = kWhilePathsShown,
     .run = OpenDialog<kDeleteDialog>},
    {.key = keys::kAltC,
     .label = "Copy regular or directory files",
     .group = &kFileOperationsGroup,
     .scope = kWhilePathsShown,
     .run = OpenDialog<kCopyDialog>},
    {.key = keys::kAltN,
     .label = "reName a file",
     .group = &kFileOperationsGroup,
     .scope = kWhilePathsShown,
     .run = OpenDialog<kRenameDialog>},

    {.key = keys::kAltR,
     .label = "tag or untag this Row",
     .group = &kTagsGroup,
     .scope = kWhilePathsShown,
     .applies = [](ListsViewer&, NameEntry* row) { return IsTaggable(row); },
     .needs = TagNeeds,
     .run = ToggleTag},
    {.key = keys::kAltZ,
     .label = "untag every row (Zero tags)",
     .group = &kTagsGroup,
     .scope = kWhilePathsShown,
     .applies = [](ListsViewer& viewer, NameEntry*) { return !viewer.Tags().TaggedRows(viewer.Shown()).empty(); },
     .needs = UntagNeeds,
     .run = UntagEveryRow},

    {.key = keys::kAltX, .label = "Exit to directory", .scope = kWhilePathsShown, .run = OpenDialog<kExitDialog>},

    {.key = keys::kAltO,
     .labelNow = DifferencesOnlyLabel,
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .run = SwitchDifferencesOnly},
    {.key = keys::kCtrlN,
     .label = "Next difference",
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .run = NextDifference},
    {.key = keys::kCtrlP,
     .label = "Previous difference",
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .run = PreviousDifference},
    {.key = keys::kAltL,
     .label = "List every difference below",
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .applies = [](ListsViewer& viewer, NameEntry*) { return CanListDifferences(&viewer); },
     .needs = DifferenceListNeeds,
     .run = [](ListsViewer& viewer, NameEntry*, const char*) {
       // The lambda fits the call to the handler's signature and answers 0 itself, so the viewer
       // goes on; the rows below do the same.
       ListDifferences(&viewer);
       return 0;
     }},
    {.key = keys::kAltT,
     .label = "subTree status: identical or different below",
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .applies = [](ListsViewer& viewer, NameEntry*) { return CanReadSubtreeStatus(&viewer); },
     .needs = SubtreeStatusNeeds,
     .run = [](ListsViewer& viewer, NameEntry*, const char*) {
       ReadSubtreeStatus(&viewer);
       return 0;
     }},
    {.key = keys::kAltB,
     .labelNow = ContentIdentityLabel,
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .applies = [](ListsViewer& viewer, NameEntry* row) { return CanCompareContents(&viewer, row); },
     .needs = ContentIdentityNeeds,
     .run = [](ListsViewer& viewer, NameEntry* row, const char*) {
       CompareContents(&viewer, row);
       return 0;
     }},
    {.key = keys::kAltW,
     .label = "compare two copies: What differs",
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .applies = [](ListsViewer& viewer, NameEntry* row) { return CanCompareCopies(&viewer, row); },
     .needs = CompareCopiesNeeds,
     .run = [](ListsViewer& viewer, NameEntry* row, const char*) {
       CompareCopies(&viewer, row);
       return 0;
     }},
    {.key = keys::kAltU,
     .label = "bring Up to date",
     .group = &kDifferencesGroup,
     .scope = kWhilePathsShown,
     .applies = [](ListsViewer& viewer, NameEntry* row) { return CanBringUpToDate(&viewer, row); },
     .needs = BringUpToDateNeeds,
     .run = [](ListsViewer& viewer, NameEntry* row, const char*) {
       BringUpToDate(&viewer, row);
       return 0;
     }},
};

// The table's rows in menu order, worked out once.
const std::vector<const ViewerCommand*>& MenuOrder() {
  // The pointers lead into kViewerCommands, which lives as long as the program, so the list can be
  // kept between calls.
  static const std::vector<const ViewerCommand*> order = InMenuOrder(kViewerCommands);
  return order;
}

bool InScope(ListsViewer& viewer, CommandScope scope) {
  switch (scope) {
    case kEveryViewer:
      return true;
    case kMainWindow:
      return viewer.PickerMode() == 0;
    case kWhilePathsShown:
      return viewer.PickerMode() == 0 && viewer.ShownPathCount() > 0;
  }
  // Reached only with a value outside the enumeration; such a command is not offered. A new scope
  // needs its own case above, or its rows stay out of the menu.
  return false;
}

// Whether the viewer's job is exactly this keystroke, not yet taken.
bool IsKeystroke(ListsViewer& viewer, uint16_t key) {
  // A job of another kind, or one whose two keys differ, is no keystroke, and nothing is explained
  // for it. The job is read without a null test, so this may be asked only while the viewer has
  // one.
  const Job* job = viewer.job.get();
  return job->kind == kKeyJob && job->level == 0 && job->lowKey == key && job->highKey == key;
}

}  // namespace

std::span<const ViewerCommand> ViewerCommands() { return kViewerCommands; }

// Rows A, B (group X), C, D (group X) come out as A, B, D, C: D moves up to the first row of its
// group, and C keeps its place after them. The result points into the table, which must outlive
// it.
std::vector<const ViewerCommand*> InMenuOrder(std::span<const ViewerCommand> table) {
  std::vector<const ViewerCommand*> rows;
  std::vector<const CommandGroup*> placed;
  for (const ViewerCommand& row : table) {
    if (row.group == nullptr) {
      rows.push_back(&row);
      continue;
    }
    // The rows of this group were all added when its first row was met, so adding this one again
    // would list it twice.
    if (std::find(placed.begin(), placed.end(), row.group) != placed.end()) continue;
    placed.push_back(row.group);
    // Starting from the top is harmless: no earlier row can belong to this group, or it would
    // already be in `placed`.
    for (const ViewerCommand& member : table) {
      if (member.group == row.group) rows.push_back(&member);
    }
  }
  return rows;
}

int OfferViewerCommands(ListsViewer& viewer) {
  // A 0 here means only that the viewer goes on; no command was looked for.
  if (!WantsKeys(&viewer)) return 0;
  // Read once, so that the tests, the menu text, the explanation and the handler all speak of the
  // same row.
  NameEntry* row = viewer.CurrentEntry();
  const ViewerCommand* chosen = nullptr;   // the command the keystroke chose
  const char* chosenLabel = nullptr;
  const ViewerCommand* explain = nullptr;  // the command whose key was pressed where it does not apply
  const CommandGroup* open = nullptr;      // the submenu being listed
  // A group opens at its first row offered here and closes before the next row outside it, so
  // a group with no row offered here is not listed at all.
  auto enter = [&](const CommandGroup* group) {
    if (group == open) return;
    // The call that closes a group is the same as the one that opens it, so the two must stay
    // paired: `open` remembers which group still has to be closed.
    if (open != nullptr) KeyGroupAt(&viewer, open->title, open);
    open = group;
    if (open != nullptr) KeyGroupAt(&viewer, open->title, open);
  };
  for (const ViewerCommand* command : MenuOrder()) {
    // The scope is tested before the group is entered; otherwise a submenu would open for rows
    // that are not offered in this viewer.
    if (!InScope(viewer, command->scope)) continue;
    // A row in scope opens its group even if it does not apply on the current entry; `applies`
    // decides only about the row's own key.
    enter(command->group);
    if (command->applies == nullptr || command->applies(viewer, row)) {
      const char* label = command->label != nullptr ? command->label : command->labelNow(viewer, row);
      if (MatchKey(&viewer, command->key, label)) {
        chosen = command;
        chosenLabel = label;
        // The first match wins, and later rows with the same key are not asked.
        break;
      }
    } else if (command->needs != nullptr && viewer.PickerMode() == 0 && IsKeystroke(viewer, command->key)) {
      // The Path Picker explains nothing: there a key that does nothing is unknown, as in any list.
      explain = command;
      // An explanation ends the search as well, so a row with `needs` must not stand before
      // another row of the same key that might apply. The two Enter rows have no `needs`, which
      // lets Enter pass from the first to the second.
      break;
    }
  }
  // A break may leave the loop inside a group: Alt-C, for instance, stops with "File Operations"
  // open. It is closed here, before a message is shown or a handler runs.
  enter(nullptr);
  if (explain != nullptr) {
    // The text is built only now, for the one key that was pressed, and not for each row passed on
    // the way.
    ExplainUnavailableKey(&viewer, explain->key, explain->needs(viewer, row));
    return 0;
  }
  if (chosen == nullptr) return 0;
  // The row stays while the command runs, whatever it installs.
  Ref<NameEntry> held = Ref<NameEntry>::Obligated(row);
  // The handler's answer goes back unchanged, so a 1 from PickPresentPath reaches the viewer. The
  // label handed over is the one that was matched, and OpenDialog uses it as a title.
  return chosen->run(viewer, held.get(), chosenLabel);
}
