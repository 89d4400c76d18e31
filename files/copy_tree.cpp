// CopyTree: the copy of one directory level's matching entries, then of each subdirectory by
// recursion, every destination subdirectory replaced wholly.
//
// Both directories of a level are opened once and every entry is acted on by its host name,
// so a copy keeps its source's names byte for byte (long names, case, leading dots, blanks),
// a replaced destination keeps its own name, and shifting aliases can never make it reach the
// wrong entry. What is where is decided by (device, inode): every entry is checked first for
// containment of source and destination along the real parent directories, whatever link,
// bind mount or drive letter led there, so a copy never runs into itself.
//
// Nothing old is lost before its replacement is complete: files are written beside their
// destination and renamed over it (CopyFileAt), a subdirectory is built under a temporary name
// and exchanged with the old one, which only then is removed. A link is copied as a link, with
// its target text, and never followed. A source inside an archive is extracted, into a
// temporary directory whose files then replace the destination's.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirmodel/archive_type.h"
#include "dirmodel/name_entry.h"
#include "dirmodel/path_name.h"
#include "files/copy_archive_level.h"
#include "files/copy_tree.h"
#include "files/destination_names.h"
#include "files/error_report.h"
#include "files/extract_members.h"
#include "files/list_directory.h"
#include "files/name_match.h"
#include "files/opened_directory.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/message_box.h"
#include "panes/work_progress.h"
#include "platform/dos/dos.h"

namespace {

bool OnlyBlanks(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

bool InChain(const std::vector<dos::EntryId>& chain, const dos::EntryId& id) {
  for (const dos::EntryId& c : chain) {
    if (c == id) return true;
  }
  return false;
}

// One level of a copy: the open directories, the paths the user knows them by (for messages),
// and the identities of each directory and its real parents.
struct Level {
  int from = -1;                 // the source directory (-1 inside an archive)
  int to = -1;                   // the destination directory, perhaps a temporary one
  PathName* source = nullptr;    // borrowed
  PathName* destination = nullptr;
  std::vector<dos::EntryId> sourceChain;       // empty inside an archive
  std::vector<dos::EntryId> destinationChain;
  int quiet = 0;
  // Inside a directory that is being built under a temporary name: nothing here is seen
  // until the whole tree is swapped in, so subdirectories are made in place.
  bool building = false;
  // Whether the destination directory is the source or one of its parents: only then can a
  // destination entry that is no directory contain its source.
  bool destinationAboveSource() const { return from >= 0 && InChain(sourceChain, dos::DirectoryId(to)); }
};

// 0 when neither entry contains the other; else the abort message was shown and 1 returned.
int CheckContainment(const Level& level, const dos::FindRecord& entry, const std::string& toHost) {
  if (level.from < 0) return 0;  // an archive member is nowhere on the disk
  dos::EntryState from, to;
  if (dos::LookEntry(level.from, entry.host, from) != 0) return 0;  // gone: its copy reports it
  bool toExists = dos::LookEntry(level.to, toHost, to) == 0;
  if (toExists && (to.id == from.id || InChain(level.sourceChain, to.id))) {
    ShowMessage("Destination contains source", ".\n\nCopy aborted.");
    return 1;
  }
  if (from.directory && InChain(level.destinationChain, from.id)) {
    ShowMessage("Source contains destination", ".\n\nCopy aborted.");
    return 1;
  }
  return 0;
}

int CopyLevel(const Level& level, const char* masks, int32_t* copied);

// The entries of a source level that the masks name, as search records.
bool ReadSource(const Level& level, const char* masks, std::vector<dos::FindRecord>& entries) {
  entries.clear();
  if (level.from >= 0) {
    std::vector<dos::FindRecord> all;
    // What each entry is (file, directory, link, special) is all a copy needs to know
    // beforehand: every file is looked at when it is opened.
    if (dos::ReadEntryKinds(level.from, all) != 0) return false;
    for (dos::FindRecord& e : all) {
      if (MaskNames(masks, e.name.c_str()) != 0) entries.push_back(std::move(e));
    }
    return true;
  }
  return ReadArchiveLevel(level.source, masks, entries);
}

// Whether the destination entry may be replaced: what DOS could not delete (a read-only file,
// also anywhere inside a directory) stays, and so does a directory with another mount inside
// (what lies below the mount is not in the tree); the failure is reported.
bool MayReplace(const Level& level, const std::string& toHost, const std::string& toText) {
  dos::EntryState old;
  if (dos::LookEntry(level.to, toHost, old) != 0) return true;
  bool kept = old.readOnly;
  if (old.directory) {
    OpenedDirectory oldTree(dos::OpenSubdirectory(level.to, toHost));
    kept = oldTree.get() < 0 || dos::HoldsUndeletable(oldTree.get());
  }
  if (kept) ReportFailure(dos::kAccessDenied, "Unable to create destination directory\n", toText.c_str());
  return !kept;
}

// Copies a link as the link it is, whatever it points at (or whether it does); a directory in
// its place is replaced wholly, as a subdirectory would be. 0, or 1 after a report.
int CopyLinkEntry(const Level& level, const dos::FindRecord& entry, const std::string& toHost,
                  const std::string& toText) {
  if (!MayReplace(level, toHost, toText)) return 1;
  if (dos::CopyLink(level.from, entry.host, level.to, toHost) != 0) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", toText.c_str());
    return 1;
  }
  return 0;
}

// Replaces the destination's subdirectory by a copy of the source's: 0 copied, 1 failed.
int CopySubdirectory(const Level& level, const dos::FindRecord& entry, const DestinationNames& names) {
  Ref<PathName> from(ChildOrParent(level.source, entry.name.c_str(), nullptr));
  Ref<PathName> to(ChildOrParent(level.destination, names.NameFor(entry).c_str(), nullptr));
  const std::string toHost = names.HostFor(entry);
  const std::string toText = DosPath(to.get());
  std::string notice = "Copying " + DisplayPath(from.get());
  std::optional<StatusNotice> status;
  if (level.quiet == 0) status.emplace(notice.c_str());

  if (!level.building && !MayReplace(level, toHost, toText)) return 1;
  OpenedDirectory source(level.from >= 0 ? dos::OpenSubdirectory(level.from, entry.host) : -1);
  if (level.from >= 0 && source.get() < 0) {
    ReportFailure(dos::LastError(), "couldn't open for reading: ", DosPath(from.get()).c_str());
    return 1;
  }
  // Inside a tree being built the directory is made under its own name; elsewhere under a
  // temporary one, swapped in when complete.
  std::string temp = toHost;
  if ((level.building ? dos::MakeSubdirectory(level.to, toHost) : dos::MakeTemporaryDirectory(level.to, temp)) != 0) {
    ReportFailure(dos::LastError(), "Unable to create destination directory\n", toText.c_str());
    return 1;
  }
  int failed = 0;
  {
    OpenedDirectory built(dos::OpenSubdirectory(level.to, temp));
    if (built.get() < 0) {
      ReportFailure(dos::LastError(), "Unable to create destination directory\n", toText.c_str());
      failed = 1;
    } else {
      Level inner;
      inner.from = source.get();
      inner.to = built.get();
      inner.source = from.get();
      inner.destination = to.get();
      inner.quiet = level.quiet;
      inner.building = true;
      if (inner.from >= 0) {
        inner.sourceChain = level.sourceChain;
        inner.sourceChain.insert(inner.sourceChain.begin(), dos::DirectoryId(inner.from));
      }
      inner.destinationChain = level.destinationChain;
      inner.destinationChain.insert(inner.destinationChain.begin(), dos::DirectoryId(inner.to));
      int32_t copied = 0;
      failed = CopyLevel(inner, "*.*", &copied);
      // Complete: the directory takes its source's metadata and times, as cp -a gives
      // them, so a copied tree shows as the same version as its source.
      dos::FileStamp stamp;
      if (failed == 0 && inner.from >= 0 && dos::StampOfHandle(inner.from, stamp) == 0) {
        dos::CopyMetadata(inner.from, built.get());
        dos::SetFileStamp(built.get(), stamp);
      }
    }
  }
  if (failed != 0) {
    // Inside a tree being built, the whole temporary tree goes when its builder fails.
    if (!level.building) dos::DiscardTemporary(level.to, temp);
    return 1;
  }
  if (level.building) return 0;
  bool oldRemains = false;
  if (dos::SwapInTemporary(level.to, temp, toHost, oldRemains) != 0) {
    ReportFailure(dos::LastError(), "Unable to create destination directory\n", toText.c_str());
    dos::DiscardTemporary(level.to, temp);
    return 1;
  }
  // The new tree is in place; the old one now carries the temporary name.
  if (oldRemains && dos::DiscardTemporary(level.to, temp) != 0) {
    ReportFailure(dos::LastError(), "removing directory", dos::DosPathOfEntry(level.to, temp).c_str());
  }
  return 0;
}

// Copies the entries of one level that the masks name; counts the entries copied.
int CopyLevel(const Level& level, const char* masks, int32_t* copied) {
  std::vector<dos::FindRecord> entries;
  if (!ReadSource(level, masks, entries)) {
    if (level.quiet == 0) ShowMessage("Path ", DisplayPath(level.source).c_str(), " is unreadable.");
    return 1;
  }
  DestinationNames names(level.to, entries, level.from < 0 && ArchiveLevelByAlias(level.source));
  ReserveFileHandles(3);
  if (level.from < 0) {
    for (const dos::FindRecord& entry : entries) {
      if (CheckContainment(level, entry, names.HostFor(entry)) != 0) return 1;
    }
    if (ExtractArchiveFiles(level.source, level.destination, level.to, masks, entries, level.quiet, copied) != 0)
      return 1;
  } else {
    // In the listing's order: every entry is checked, then copied unless it is a subdirectory.
    const bool above = level.destinationAboveSource();
    for (const dos::FindRecord& entry : entries) {
      const bool directory = (entry.attributes & dos::kDirectory) != 0;
      if ((directory || above) && CheckContainment(level, entry, names.HostFor(entry)) != 0) return 1;
      if (directory && !entry.link) continue;
      std::string from = DosPathOf(level.source, entry.name);
      std::string to = DosPathOf(level.destination, names.NameFor(entry));
      if (entry.link) {
        if (CopyLinkEntry(level, entry, names.HostFor(entry), to) != 0) return 1;
      } else if ((entry.attributes & dos::kSystem) != 0) {
        // A device, FIFO or socket has no bytes to copy.
        if (ShowMessage(from.c_str(), "\nis not a regular file.  It is not copied.") != 0) return 1;
        continue;
      } else if (CopyFileAt(level.from, entry.host, from.c_str(), level.to, names.HostFor(entry), to.c_str(),
                            names.Holds(names.HostFor(entry)) || above) != 0) {
        return 1;
      }
      ++*copied;
      if (!StepCurrentWork()) return 1;  // Esc: what is copied stays, nothing half-copied
    }
  }
  for (const dos::FindRecord& entry : entries) {
    if ((entry.attributes & dos::kDirectory) == 0 || entry.link) continue;
    if (CopySubdirectory(level, entry, names) != 0) return 1;
    ++*copied;
  }
  return 0;
}

}  // namespace

int CopyTree(PathName* source, PathName* destination, const char* masks, int quiet) {
  if (masks == nullptr || OnlyBlanks(masks)) return 1;
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(source, inner));
  OpenedDirectory from(archive ? -1 : dos::OpenDirectory(DosPath(source)));
  if (!archive && from.get() < 0) {
    if (quiet == 0) ShowMessage("Path ", DisplayPath(source).c_str(), " is unreadable.");
    return 1;
  }
  OpenedDirectory to(dos::OpenDirectory(DosPath(destination)));
  if (to.get() < 0) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", DosPath(destination).c_str());
    return 1;
  }
  Level level;
  level.from = from.get();
  level.to = to.get();
  level.source = source;
  level.destination = destination;
  level.quiet = quiet;
  if (level.from >= 0) level.sourceChain = dos::ParentChain(level.from);
  level.destinationChain = dos::ParentChain(level.to);

  // A long copy shows how far it got after half a second; Esc stops it between two writes.
  std::optional<WorkProgress> progress;
  if (quiet == 0) {
    progress.emplace("Copying files.", DisplayPath(source), false);
    progress->SetUnit("files copied");
  }
  int32_t copied = 0;
  if (CopyLevel(level, masks, &copied) != 0) return 1;
  if (copied == 0 && std::strcmp(masks, "*.*") != 0) {
    ShowMessage("No files to copy in ", DisplayPath(destination).c_str());
    return 1;
  }
  return 0;
}
