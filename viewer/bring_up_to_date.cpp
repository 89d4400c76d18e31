// BringUpToDate: the copies of the row as they are on disk, the newest by host stamp, the
// conflict of equal stamps, the question, the safe copies.
#include "viewer/bring_up_to_date.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dirmodel/changed_directory.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/tree_changes.h"
#include "names/host_names.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "digests/content_digest.h"
#include "writes/copy_tree.h"
#include "files/error_report.h"
#include "writes/opened_directory.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_tree.h"
#include "viewer/bring_tree_up_to_date.h"
#include "viewer/lists_viewer.h"
#include "viewer/row_marks.h"

namespace {

// --- what the list says: whether the command is offered ---

// The newest version of the entry that is a file, or null.
Version* NewestFile(NameEntry* entry) {
  if (entry->kind != kFileEntry || entry->versions == nullptr) return nullptr;
  Version* newest = nullptr;
  ForEachItem(entry->versions, [&](Item* item) {
    auto* v = static_cast<Version*>(item);
    if (newest == nullptr && v->size >= 0 && (v->attributes & 0x10) == 0) newest = v;
  });
  return newest;
}

bool Holds(Collection* locations, PathName* path) {
  bool found = false;
  ForEachItem(locations, [&](Item* item) { found = found || item == path; });
  return found;
}

// The paths that take part: shown, existing, on disk.
std::vector<PathName*> PathsOnDisk(ListsViewer* viewer) {
  std::vector<PathName*> paths;
  ForEachItem(viewer->Shown()->key->paths, [&](Item* item) {
    auto* path = static_cast<PathName*>(item);
    if (!IsAbsent(path) && !IsInArchive(path)) paths.push_back(path);
  });
  return paths;
}

// --- what the disk says: each path's entry of the row's host name ---

enum class CopyKind { kMissing, kRegular, kOther, kUnreadable };

struct Copy {
  PathName* path = nullptr;  // borrowed from the shown paths
  std::string shown;         // the file as the question names it
  CopyKind kind = CopyKind::kMissing;
  dos::EntryStamp stamp;
};

// What a copy that is not a regular file is, for the question.
const char* OtherKindText(const dos::EntryState& state) {
  if (state.link) return "a link";
  if (state.directory) return "a directory";
  return "not a regular file";
}

// The entry `host` in the directory as it is now.
Copy LookCopy(PathName* path, const std::string& host, std::string shown) {
  Copy copy;
  copy.path = path;
  copy.shown = std::move(shown);
  OpenedDirectory directory(dos::OpenDirectory(DosPath(path)));
  if (directory.get() < 0) {
    copy.kind = CopyKind::kUnreadable;
  } else if (dos::LookEntryStamp(directory.get(), host, copy.stamp) != 0) {
    copy.kind = dos::LastError() == dos::kFileNotFound ? CopyKind::kMissing : CopyKind::kUnreadable;
  } else {
    copy.kind = copy.stamp.state.regular ? CopyKind::kRegular : CopyKind::kOther;
  }
  return copy;
}

// Whether the entry is still what the question showed.
bool Unchanged(const Copy& before, const std::string& host) {
  Copy now = LookCopy(before.path, host, before.shown);
  if (now.kind != before.kind) return false;
  if (now.kind != CopyKind::kRegular) return true;
  return now.stamp.state.id == before.stamp.state.id && now.stamp.size == before.stamp.size &&
         now.stamp.modified.tv_sec == before.stamp.modified.tv_sec &&
         now.stamp.modified.tv_nsec == before.stamp.modified.tv_nsec;
}

int CompareStamps(const struct timespec& a, const struct timespec& b) {
  if (a.tv_sec != b.tv_sec) return a.tv_sec < b.tv_sec ? -1 : 1;
  if (a.tv_nsec != b.tv_nsec) return a.tv_nsec < b.tv_nsec ? -1 : 1;
  return 0;
}

// A host stamp in local time to the nanosecond: "1999-05-05 05:05:06.123456789".
std::string StampText(const struct timespec& t) {
  struct tm local {};
  const time_t seconds = t.tv_sec;
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09ld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, long(t.tv_nsec));
  return text;
}

std::string StampAndSize(const Copy& copy) {
  return StampText(copy.stamp.modified) + ", " + std::to_string(copy.stamp.size) + " bytes";
}

// Copies of the newest stamp grouped by their bytes (equal sizes compared by digest), in path
// order. False when a copy could not be read or the reading was stopped.
bool GroupByContent(NameEntry* entry, const std::vector<Copy*>& newest,
                    std::vector<std::vector<Copy*>>& groups) {
  auto digestOf = [&](Copy* copy, digest::Digest& out) {
    const std::string alias = AliasIn(copy->path, entry);
    Ref<PathName> file(ChildOrParent(copy->path, alias.c_str(), "DATA"));
    bool stopped = false;
    return DigestOfCopy(file.get(), out, stopped);
  };
  std::vector<std::vector<digest::Digest>> groupDigest;  // a group's digest once known
  for (Copy* copy : newest) {
    bool placed = false;
    std::vector<digest::Digest> mine;
    for (std::size_t g = 0; g < groups.size() && !placed; ++g) {
      Copy* first = groups[g].front();
      if (first->stamp.size != copy->stamp.size) continue;
      if (groupDigest[g].empty()) {
        digest::Digest d;
        if (!digestOf(first, d)) return false;
        groupDigest[g].push_back(d);
      }
      if (mine.empty()) {
        digest::Digest d;
        if (!digestOf(copy, d)) return false;
        mine.push_back(d);
      }
      if (mine.front() == groupDigest[g].front()) {
        groups[g].push_back(copy);
        placed = true;
      }
    }
    if (!placed) {
      groups.push_back({copy});
      groupDigest.push_back(mine);
    }
  }
  return true;
}

// The conflict of equal stamps: the user picks the copy that wins, one question per content,
// or none (every answer no). The chosen group, or -1.
int AskWhichWins(const std::string& host, const std::vector<std::vector<Copy*>>& groups) {
  std::string list;
  for (const auto& group : groups) {
    for (const Copy* copy : group) list += "\n  " + copy->shown + "  " + std::to_string(copy->stamp.size) + " bytes";
  }
  const std::string head = ScreenText(host) + ": the newest copies have one time stamp,\n" +
                           StampText(groups.front().front()->stamp.modified) + ", but other bytes:" + list;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::string ask = "\n\nShall " + groups[g].front()->shown + " win?\n(No to every copy: none wins, nothing is written.)";
    if (AskYesNo(head.c_str(), ask.c_str()) == kAnswerYes) return int(g);
  }
  return -1;
}

// The regular copies of the latest host stamp; only a regular file is a version of a file.
std::vector<Copy*> NewestRegularCopies(std::vector<Copy>& copies) {
  std::vector<Copy*> newest;
  for (Copy& copy : copies) {
    if (copy.kind != CopyKind::kRegular) continue;
    const int order = newest.empty() ? 1 : CompareStamps(copy.stamp.modified, newest.front()->stamp.modified);
    if (order > 0) newest.clear();
    if (order >= 0) newest.push_back(&copy);
  }
  return newest;
}

// The lines of the question that name the paths left alone and why ("" for none).
std::string LeftAloneText(const std::vector<Copy>& copies) {
  std::string text;
  for (const Copy& copy : copies) {
    if (copy.kind == CopyKind::kOther) {
      text += "\n  " + copy.shown + "  (" + OtherKindText(copy.stamp.state) + ")";
    } else if (copy.kind == CopyKind::kUnreadable) {
      text += "\n  " + copy.shown + "  (can not be looked at)";
    }
  }
  return text.empty() ? text : "\nLeft alone, not a regular file here:" + text;
}

// The source copied over each target by host name, the safe file copy; every written path
// is read again. False after the first failure (reported by the copy).
bool WriteCopies(const std::string& host, const Copy& source, const std::vector<Copy*>& targets) {
  OpenedDirectory from(dos::OpenDirectory(DosPath(source.path)));
  if (from.get() < 0) {
    ReportFailure(dos::LastError(), "opening the directory of", source.shown.c_str());
    return false;
  }
  for (const Copy* target : targets) {
    OpenedDirectory to(dos::OpenDirectory(DosPath(target->path)));
    if (to.get() < 0) ReportFailure(dos::LastError(), "opening the directory of", target->shown.c_str());
    const bool failed =
        to.get() < 0 || CopyFileAt(from.get(), host, source.shown.c_str(), to.get(), host, target->shown.c_str()) != 0;
    TreeChangedUnder(target->path);
    TreeChangedElsewhere(target->path, nullptr);
    if (failed) return false;
  }
  return true;
}

}  // namespace

bool CanBringUpToDate(ListsViewer* viewer, NameEntry* entry) {
  if (IsTreeRow(viewer, entry)) return true;
  Version* newest = entry != nullptr ? NewestFile(entry) : nullptr;
  if (newest == nullptr || newest->locations->count == 0) return false;
  if (IsMarkedSplit(viewer->Marks(), entry)) return true;
  for (PathName* path : PathsOnDisk(viewer)) {
    if (!Holds(newest->locations.get(), path)) return true;
  }
  return false;
}

void BringUpToDate(ListsViewer* viewer, NameEntry* entry) {
  if (IsTreeRow(viewer, entry)) return BringTreeUpToDate(viewer, entry);
  if (NewestFile(entry) == nullptr) return;
  // A row known by its 8.3 name only (an archive member's) names no entry on disk exactly.
  if ((entry->form & NameEntry::kHostUnknown) != 0) {
    ShowMessage("Bring up to date needs the file's own name; this row has its 8.3 name only.");
    return;
  }
  const std::string host = EntryHost(entry);
  // Each file named by the row's host name in its directory, in either view: an entry of the
  // same alias under another host name is another file.
  const int hostNames = viewer->HostNames();
  auto shown = [&](PathName* directory) {
    return hostNames != 0 ? ShownPath(directory, 1) + "/" + ScreenText(host) : DisplayPath(directory) + "\\" + ScreenText(host);
  };
  std::vector<Copy> copies;
  for (PathName* path : PathsOnDisk(viewer)) copies.push_back(LookCopy(path, host, shown(path)));

  std::vector<Copy*> newest = NewestRegularCopies(copies);
  const std::string leftAlone = LeftAloneText(copies);
  if (newest.empty()) {
    ShowMessage("No shown path holds ", ScreenText(host).c_str(), (" as a regular file." + leftAlone).c_str());
    return;
  }

  std::vector<std::vector<Copy*>> groups;
  if (!GroupByContent(entry, newest, groups)) return;
  int winner = 0;
  if (groups.size() > 1) {
    winner = AskWhichWins(host, groups);
    if (winner < 0) return;
  }
  Copy* source = groups[std::size_t(winner)].front();
  auto isWinner = [&](const Copy& copy) {
    for (const Copy* same : groups[std::size_t(winner)]) {
      if (same == &copy) return true;
    }
    return false;
  };

  // Every path without the file, and every regular copy that is older or lost the conflict.
  std::vector<Copy*> targets;
  std::string list;
  for (Copy& copy : copies) {
    if (copy.kind == CopyKind::kMissing) {
      targets.push_back(&copy);
      list += "\n  " + copy.shown + "  (created)";
    } else if (copy.kind == CopyKind::kRegular && !isWinner(copy)) {
      targets.push_back(&copy);
      list += "\n  " + copy.shown + "  (replaced: " + StampAndSize(copy) + ")";
    }
  }
  if (targets.empty()) {
    ShowMessage("Every regular copy of ", ScreenText(host).c_str(), (" is up to date." + leftAlone).c_str());
    return;
  }
  const std::string from =
      (groups.size() > 1 ? "The copy chosen, " : "The newest copy, ") + source->shown + "\nof " + StampAndSize(*source);
  if (AskYesNo(from.c_str(), (", goes to:" + list).c_str(), leftAlone.c_str()) == kAnswerNo) return;

  // What the question showed is what is written, or nothing is.
  bool changed = !Unchanged(*source, host);
  for (const Copy* target : targets) changed = changed || !Unchanged(*target, host);
  if (changed) {
    ShowMessage(ScreenText(host).c_str(), " changed while the question was open: nothing was written.");
    viewer->InstallFileDir(nullptr);
    return;
  }
  if (!WriteCopies(host, *source, targets)) ShowMessage("Bring up to date failed.");
  viewer->InstallFileDir(nullptr);
}
