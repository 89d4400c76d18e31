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
// and exchanged with the old one, which only then is removed; any other entry that replaces one
// (a FIFO, a further name of a hard-linked file, an entry of another kind the user agreed to)
// is made in a temporary directory beside its destination and put in place in one step. A
// link is copied as a link, with its target text, and never followed. A source inside an
// archive is extracted, into a temporary directory whose files then replace the destination's.
//
// No entry changes its kind unasked: before an entry is written, what it would replace is
// looked at (in a replaced subdirectory, the old subdirectory's entry of that name), and an
// entry of another kind is replaced only with the user's consent to exactly that entry.
//
// The cost per entry does not grow with depth, nor the memory per level: the DOS path texts
// for messages are one text per side that each level extends and cuts back (PathStep), and
// the identities the containment checks compare with are sets.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "names/archive_type.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "writes/copy_archive_level.h"
#include "writes/copy_survey.h"
#include "writes/copy_tree.h"
#include "writes/destination_names.h"
#include "files/error_report.h"
#include "writes/extract_members.h"
#include "listings/list_directory.h"
#include "names/name_match.h"
#include "writes/opened_directory.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos.h"

namespace {

// How an entry or a level ended: done (also a failure the user skipped), failed (the entry's
// old destination is as it was), or stopped (abandoned: the whole copy ends).
enum Outcome { kDone = 0, kFailed = 1, kStopped = 2 };

// Subdirectories this close to the level the user named get a "Copying" notice of their own.
constexpr int kNoticeDepth = 4;

// At most this many copies of hard-linked files are held open for their further names (a copy
// is let go once all its source's names were met); beyond, further names are copied byte for
// byte.
constexpr std::size_t kMaxLinkHandles = 64;
// The skipped entries a summary names one by one.
constexpr std::size_t kSummaryEntries = 8;

struct IdHash {
  std::size_t operator()(const dos::EntryId& id) const {
    return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};
using IdSet = std::unordered_set<dos::EntryId, IdHash>;

bool OnlyBlanks(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

// A DOS path text below a directory's text.
std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '\\') return directory + name;
  return directory + "\\" + name;
}

// Appends "\name" to a path text while it lives. The copy's DOS path texts (for its messages)
// are one text per side, which each level extends by an entry's name and cuts back when done:
// a tree of any depth holds the texts of the one path being copied, never a text per level.
class PathStep {
 public:
  PathStep(std::string& path, const std::string& name) : path_(path), length_(path.size()) {
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
  }
  ~PathStep() { path_.resize(length_); }
  PathStep(const PathStep&) = delete;
  PathStep& operator=(const PathStep&) = delete;

 private:
  std::string& path_;
  std::size_t length_;
};

// What one CopyTree call keeps across its levels.
struct CopyRun {
  const CopyOptions* options = nullptr;
  int quiet = 0;
  CopyFailures policy = CopyFailures::kStop;
  IdSet sourceIds;       // the source directory and its real parents
  IdSet destinationIds;  // the destination directory, its real parents and the directories built
  // Source files with several names: the copy made of the first name, held open, and how many
  // of the source's names are still to come.
  struct FirstCopy {
    int handle;
    int namesLeft;
  };
  std::unordered_map<dos::EntryId, FirstCopy, IdHash> firstCopies;
  std::vector<std::string> skipped;  // the entries skipped, each with why
  std::vector<std::string> notes;    // what was left out of entries that were copied
  // The DOS path texts of the directory or entry being copied and of its destination: each
  // level's while its own work runs (PathStep).
  std::string sourceText;
  std::string destinationText;
  ~CopyRun() {
    for (auto& [id, copy] : firstCopies) dos::Close(copy.handle);
  }
  bool Consented(const dos::EntryState& old, const std::string& host) const {
    for (const KindChangeConsent& c : options->kindChanges) {
      if (c.id == old.id && c.host == host) return true;
    }
    return false;
  }
};

// One level of a copy: the open directories, the paths the user knows them by (for messages).
struct Level {
  CopyRun* run = nullptr;
  int from = -1;  // the source directory (-1 inside an archive)
  int to = -1;    // the destination directory, perhaps a temporary one
  // Inside a tree being built: the old destination directory it is to replace (-1: none), whose
  // entries are what the new ones replace.
  int old = -1;
  PathName* source = nullptr;  // borrowed; only inside an archive below the level the user named
  PathName* destination = nullptr;
  // Inside a directory that is being built under a temporary name: nothing here is seen
  // until the whole tree is swapped in, so entries are made in place.
  bool building = false;
  bool top = false;  // the level the user named: the masks and the failure policy apply
  int depth = 0;     // levels below the one the user named
  // Whether the destination directory is the source or one of its parents: only then can a
  // destination entry that is no directory contain its source.
  bool destinationAboveSource() const {
    return top && from >= 0 && run->sourceIds.count(dos::DirectoryId(to)) != 0;
  }
};

// 0 when neither entry contains the other; else the abort message was shown and 1 returned.
int CheckContainment(const Level& level, const dos::FindRecord& entry, const std::string& toHost) {
  if (level.from < 0) return 0;  // an archive member is nowhere on the disk
  dos::EntryState from, to;
  if (dos::LookEntry(level.from, entry.host, from) != 0) return 0;  // gone: its copy reports it
  bool toExists = !level.building && dos::LookEntry(level.to, toHost, to) == 0;
  if (toExists && (to.id == from.id || level.run->sourceIds.count(to.id) != 0)) {
    ShowMessage("Destination contains source", ".\n\nCopy aborted.");
    return 1;
  }
  if (from.directory && level.run->destinationIds.count(from.id) != 0) {
    ShowMessage("Source contains destination", ".\n\nCopy aborted.");
    return 1;
  }
  return 0;
}

Outcome CopyLevel(const Level& level, const char* masks, int32_t* copied);

// The entries of a source level that the masks name (in the names of the user's view), as
// search records; below the level the user named, every entry.
bool ReadSource(const Level& level, const char* masks, std::vector<dos::FindRecord>& entries) {
  entries.clear();
  if (level.from >= 0) {
    std::vector<dos::FindRecord> all;
    // What each entry is (file, directory, link, special) is all a copy needs to know
    // beforehand: every file is looked at when it is opened.
    if (dos::ReadEntryKinds(level.from, all) != 0) return false;
    if (!level.top) {
      entries = std::move(all);
      return true;
    }
    const std::vector<std::string>& only = level.run->options->onlyHosts;
    for (dos::FindRecord& e : all) {
      const bool named = only.empty() ? MaskNamesEntry(masks, e, level.run->options->hostNames) != 0
                                      : std::find(only.begin(), only.end(), e.host) != only.end();
      if (named) entries.push_back(std::move(e));
    }
    return true;
  }
  return ReadArchiveLevel(level.source, masks, entries);
}

// What a source entry would replace: the destination's entry of its name or, inside a tree
// being built, the old tree's. kind kNone when there is none.
struct Replaced {
  EntryKind kind = EntryKind::kNone;
  dos::EntryState state;
  int directory = -1;
  std::string host;
};

Replaced WhatItReplaces(const Level& level, const DestinationNames& names, const DestinationNames* oldNames,
                        const dos::FindRecord& entry) {
  Replaced r;
  if (level.building) {
    if (level.old < 0 || oldNames == nullptr) return r;
    r.directory = level.old;
    r.host = oldNames->HostFor(entry);
  } else {
    r.directory = level.to;
    r.host = names.HostFor(entry);
  }
  if (dos::LookEntry(r.directory, r.host, r.state) == 0) r.kind = KindOfState(r.state);
  return r;
}

// Whether the entry may take the place of what it replaces: the same kind, nothing there, or
// a change of kind the user agreed to. A refusal is reported.
bool KindAllowed(const Level& level, const Replaced& old, EntryKind kind, const std::string& toText) {
  if (old.kind == EntryKind::kNone || old.kind == kind) return true;
  if (level.run->Consented(old.state, old.host)) return true;
  std::string text = std::string("\nis a ") + KindName(old.kind) + "; the copy would put a " + KindName(kind) +
                     " in its place.\nA copy changes an entry's kind only when its question named the change,"
                     " so it is left as it is.";
  ShowMessage(toText.c_str(), text.c_str());
  return false;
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

// Makes an entry in a temporary directory beside its destination (`make` on that directory,
// reporting its own failures) and puts it in place in one step; what stood there goes with
// the temporary directory.
template <class Make>
Outcome BuildBeside(const Level& level, const std::string& toHost, const std::string& toText, Make make) {
  std::string temp;
  if (dos::MakeTemporaryDirectory(level.to, temp) != 0) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", toText.c_str());
    return kFailed;
  }
  bool ok = false;
  {
    OpenedDirectory beside(dos::OpenSubdirectory(level.to, temp));
    if (beside.get() < 0) {
      ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", toText.c_str());
    } else if (make(beside.get())) {
      ok = dos::PlaceEntry(beside.get(), toHost, level.to, toHost) == 0;
      if (!ok) ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", toText.c_str());
    }
  }
  dos::DiscardTemporary(level.to, temp);
  return ok ? kDone : kFailed;
}

// Copies a link as the link it is, whatever it points at (or whether it does); a directory in
// its place (a change the user agreed to) is replaced wholly.
Outcome CopyLinkEntry(const Level& level, const dos::FindRecord& entry, const std::string& toHost,
                      const std::string& toText) {
  if (!level.building && !MayReplace(level, toHost, toText)) return kFailed;
  if (dos::CopyLink(level.from, entry.host, level.to, toHost) != 0) {
    ReportFailure(dos::LastError(), "CopyFileI: couldn't open for writing: ", toText.c_str());
    return kFailed;
  }
  return kDone;
}

// Copies a regular file. A file with several names whose first name was copied already gets
// another name of that copy instead, so hard links stay one file.
Outcome CopyFileEntry(const Level& level, const dos::FindRecord& entry, const Replaced& old,
                      const std::string& toHost, const std::string& fromText, const std::string& toText,
                      bool mayExist) {
  CopyRun& run = *level.run;
  dos::EntryId id;
  const int links = dos::LinkCountOf(level.from, entry.host, id);
  if (links > 1) {
    auto first = run.firstCopies.find(id);
    // Replacing an old file by a further name is for a plain, writable old file; anything else
    // goes the ordinary way, which refuses what it must.
    const bool plain = old.kind == EntryKind::kNone || (old.kind == EntryKind::kFile && !old.state.readOnly &&
                                                        old.state.id != id);
    if (first != run.firstCopies.end() && plain) {
      auto link = [&](int directory) { return dos::LinkOpenedFile(first->second.handle, directory, toHost) == 0; };
      bool linked;
      if (level.building || old.kind == EntryKind::kNone) {
        linked = link(level.to);
      } else {
        HeldMessages quiet;  // a copy of the bytes follows if the name cannot be given
        linked = BuildBeside(level, toHost, toText, link) == kDone;
      }
      if (linked && --first->second.namesLeft > 0) return kDone;
      // Every name met (or the first copy is gone, its subdirectory failed, or on another file
      // system: then the bytes are copied).
      dos::Close(first->second.handle);
      run.firstCopies.erase(first);
      if (linked) return kDone;
    }
  }
  Outcome outcome;
  if (old.kind == EntryKind::kNone || old.kind == EntryKind::kFile) {
    outcome = CopyFileAt(level.from, entry.host, fromText.c_str(), level.to, toHost, toText.c_str(), mayExist,
                         level.building) == 0
                  ? kDone
                  : kFailed;
  } else {
    // Another kind of entry the user agreed to replace: the file is made beside it.
    if (old.kind == EntryKind::kDirectory && !MayReplace(level, toHost, toText)) return kFailed;
    outcome = BuildBeside(level, toHost, toText, [&](int beside) {
      return CopyFileAt(level.from, entry.host, fromText.c_str(), beside, toHost, toText.c_str(), false) == 0;
    });
  }
  if (outcome == kDone && links > 1 && run.firstCopies.size() < kMaxLinkHandles &&
      run.firstCopies.count(id) == 0) {
    int handle = dos::OpenLinkSource(level.to, toHost);
    if (handle >= 0) run.firstCopies.emplace(id, CopyRun::FirstCopy{handle, links - 1});
  }
  return outcome;
}

// Makes a FIFO or device node again; a device node that only root may make is told and left
// out, which does not fail the copy.
Outcome CopySpecialEntry(const Level& level, const dos::FindRecord& entry, const Replaced& old,
                         const std::string& toHost, const std::string& fromText, const std::string& toText) {
  const dos::SpecialKind kind = dos::SpecialKindOf(level.from, entry.host);
  const bool device = kind == dos::SpecialKind::kCharacterDevice || kind == dos::SpecialKind::kBlockDevice;
  int error = 0;
  auto make = [&](int directory) {
    if (dos::CopySpecialFile(level.from, entry.host, directory, toHost) == 0) return true;
    error = dos::LastError();
    return false;
  };
  // Outside a tree being built the node is made beside its place and put there complete (its
  // permissions and times set), also where nothing stood.
  Outcome outcome;
  if (level.building) {
    outcome = make(level.to) ? kDone : kFailed;
  } else {
    if (old.kind == EntryKind::kDirectory && !MayReplace(level, toHost, toText)) return kFailed;
    if (old.state.readOnly) {
      ReportFailure(dos::kAccessDenied, "CopyFileI: couldn't open for writing: ", toText.c_str());
      return kFailed;
    }
    outcome = BuildBeside(level, toHost, toText, make);
  }
  if (outcome == kDone) return kDone;
  if (error == dos::kAccessDenied && device) {
    return ShowMessage(fromText.c_str(), "\nis a device node, and only root may make one.  It is not copied.") != 0
               ? kStopped
               : kDone;
  }
  if (error != 0) ReportFailure(error, "CopyFileI: couldn't open for writing: ", toText.c_str());
  return kFailed;
}

// Copies an entry that is not a subdirectory: a file, a link or a special file.
Outcome CopyEntry(const Level& level, const DestinationNames& names, const DestinationNames* oldNames,
                  const dos::FindRecord& entry, bool mayExist) {
  const std::string toHost = names.HostFor(entry);
  CopyRun& run = *level.run;
  PathStep fromStep(run.sourceText, entry.name), toStep(run.destinationText, names.NameFor(entry));
  const std::string& fromText = run.sourceText;
  const std::string& toText = run.destinationText;
  const EntryKind kind = KindOfRecord(entry);
  if (kind == EntryKind::kSpecial && dos::SpecialKindOf(level.from, entry.host) == dos::SpecialKind::kSocket) {
    return ShowMessage(fromText.c_str(), "\nis a socket.  It is not copied.") != 0 ? kStopped : kDone;
  }
  const Replaced old = WhatItReplaces(level, names, oldNames, entry);
  if (!KindAllowed(level, old, kind, toText)) return kFailed;
  switch (kind) {
    case EntryKind::kLink:
      return CopyLinkEntry(level, entry, toHost, toText);
    case EntryKind::kSpecial:
      return CopySpecialEntry(level, entry, old, toHost, fromText, toText);
    default:
      return CopyFileEntry(level, entry, old, toHost, fromText, toText, mayExist);
  }
}

// Replaces the destination's subdirectory by a copy of the source's.
Outcome CopySubdirectory(const Level& level, const dos::FindRecord& entry, const DestinationNames& names,
                         const DestinationNames* oldNames) {
  const std::string toHost = names.HostFor(entry);
  // The texts of the subdirectory and its destination are the level's below it, for as long as
  // it is copied.
  CopyRun& run = *level.run;
  PathStep fromStep(run.sourceText, entry.name), toStep(run.destinationText, names.NameFor(entry));
  const std::string& fromText = run.sourceText;
  const std::string& toText = run.destinationText;
  // Inside an archive the levels below are read from the listing, by path.
  Ref<PathName> from, to;
  if (level.from < 0) {
    from = ChildOrParent(level.source, entry.name.c_str(), nullptr);
    to = ChildOrParent(level.destination, names.NameFor(entry).c_str(), nullptr);
  }
  // A notice per subdirectory near the top; deeper ones are counted by the progress alone, so
  // a deep tree does not stack a box per level.
  std::optional<StatusNotice> status;
  if (level.run->quiet == 0 && level.depth < kNoticeDepth) {
    std::string notice = "Copying " + (from ? DisplayPath(from.get()) : fromText);
    status.emplace(notice.c_str());
  }

  const Replaced old = WhatItReplaces(level, names, oldNames, entry);
  if (!KindAllowed(level, old, EntryKind::kDirectory, toText)) return kFailed;
  if (!level.building && !MayReplace(level, toHost, toText)) return kFailed;
  OpenedDirectory source(level.from >= 0 ? dos::OpenSubdirectory(level.from, entry.host) : -1);
  if (level.from >= 0 && source.get() < 0) {
    ReportFailure(dos::LastError(), "couldn't open for reading: ", fromText.c_str());
    return kFailed;
  }
  // The old subdirectory this one replaces, whose entries the new ones are checked against.
  OpenedDirectory oldTree(old.kind == EntryKind::kDirectory ? dos::OpenSubdirectory(old.directory, old.host) : -1);
  // Inside a tree being built the directory is made under its own name; elsewhere under a
  // temporary one, swapped in when complete.
  std::string temp = toHost;
  if ((level.building ? dos::MakeSubdirectory(level.to, toHost) : dos::MakeTemporaryDirectory(level.to, temp)) != 0) {
    ReportFailure(dos::LastError(), "Unable to create destination directory\n", toText.c_str());
    return kFailed;
  }
  Outcome outcome = kDone;
  {
    OpenedDirectory built(dos::OpenSubdirectory(level.to, temp));
    if (built.get() < 0) {
      ReportFailure(dos::LastError(), "Unable to create destination directory\n", toText.c_str());
      outcome = kFailed;
    } else {
      Level inner;
      inner.run = level.run;
      inner.from = source.get();
      inner.to = built.get();
      inner.old = oldTree.get();
      inner.source = from.get();
      inner.destination = to.get();
      inner.building = true;
      inner.depth = level.depth + 1;
      const dos::EntryId builtId = dos::DirectoryId(inner.to);
      const bool added = level.run->destinationIds.insert(builtId).second;
      int32_t copied = 0;
      dos::DescendOnDeepStack(inner.depth, [&] { outcome = CopyLevel(inner, "*.*", &copied); });
      if (added) level.run->destinationIds.erase(builtId);
      // Complete: the directory takes its source's metadata and times, as cp -a gives
      // them, so a copied tree shows as the same version as its source.
      dos::FileStamp stamp;
      if (outcome == kDone && inner.from >= 0 && dos::StampOfHandle(inner.from, stamp) == 0) {
        dos::CopyMetadata(inner.from, built.get());
        dos::SetFileStamp(built.get(), stamp);
      }
    }
  }
  if (outcome != kDone) {
    // Inside a tree being built, the whole temporary tree goes when its builder fails.
    if (!level.building) dos::DiscardTemporary(level.to, temp);
    return outcome;
  }
  if (level.building) return kDone;
  bool oldRemains = false;
  if (dos::SwapInTemporary(level.to, temp, toHost, oldRemains) != 0) {
    ReportFailure(dos::LastError(), "Unable to create destination directory\n", toText.c_str());
    dos::DiscardTemporary(level.to, temp);
    return kFailed;
  }
  // The new tree is in place; the old one now carries the temporary name.
  if (oldRemains && dos::DiscardTemporary(level.to, temp) != 0) {
    ReportFailure(dos::LastError(), "removing directory", dos::DosPathOfEntry(level.to, temp).c_str());
  }
  return kDone;
}

// The texts of held messages as one line each: the lines of a paragraph joined by blanks,
// paragraphs ended by a full stop ("Failure in ... read error. Input/output error. ...").
std::string Flattened(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      while (!line.empty() && line.front() == ' ') line.erase(0, 1);
      const bool paragraphEnds = end + 1 >= text.size() || text[end + 1] == '\n';
      if (!line.empty()) {
        if (!out.empty() && out.back() != ' ') out += ' ';
        out += line;
        if (paragraphEnds && line.back() != '.' && line.back() != ':' && line.back() != '!') out += '.';
      }
      start = end + 1;
    }
  }
  return out;
}

// Runs the work of one entry of the level the user named under the failure policy. A failure
// the user skips (or that the policy skips) is recorded and the copy goes on (kDone).
// `shownText` gives the entry's path as a failure names it.
template <class Shown, class Work>
Outcome UnderPolicy(const Level& level, Shown shownText, bool moreToCome, Work work) {
  CopyRun& run = *level.run;
  if (!level.top || run.policy == CopyFailures::kStop) return work();
  std::vector<std::string> texts;
  Outcome outcome;
  {
    HeldMessages held;
    outcome = work();
    texts = std::move(held.texts);
  }
  auto replay = [&] {
    for (const std::string& t : texts) {
      if (ShowMessage(t.c_str()) != 0) return false;
    }
    return true;
  };
  if (outcome == kStopped) {
    replay();
    return kStopped;
  }
  if (outcome == kDone) {
    // What was left out of an entry that was copied (a socket, say).
    if (run.policy == CopyFailures::kSkipAll) {
      if (!texts.empty()) run.notes.push_back(Flattened(texts));
      return kDone;
    }
    return replay() ? kDone : kStopped;
  }
  const std::string shown = shownText();
  const std::string why = shown + "\n  " + Flattened(texts);
  if (run.policy == CopyFailures::kSkipAll) {
    run.skipped.push_back(why);
    return kDone;
  }
  if (!moreToCome) {
    // The last entry: nothing to skip to. Told as it happened, or with the others skipped.
    if (run.skipped.empty()) {
      replay();
    } else {
      run.skipped.push_back(why);
    }
    return kFailed;
  }
  std::string question;
  for (const std::string& t : texts) question += t + "\n\n";
  question += shown + "\nis not copied; what stood in its place stays as it was.\n\n"
                      "Y  skip it and go on with the copy\n"
                      "A  skip it and every failure that follows\n"
                      "N  stop the copy here";
  switch (AskYesAllNo(question.c_str())) {
    case kAnswerYes:
      run.skipped.push_back(why);
      return kDone;
    case kAnswerYesToAll:
      run.policy = CopyFailures::kSkipAll;
      run.skipped.push_back(why);
      return kDone;
    default:
      return kStopped;
  }
}

// Copies the entries of one level that the masks name; counts the entries copied.
Outcome CopyLevel(const Level& level, const char* masks, int32_t* copied) {
  std::vector<dos::FindRecord> entries;
  if (!ReadSource(level, masks, entries)) {
    if (level.run->quiet == 0) {
      std::string shown = level.source ? DisplayPath(level.source) : level.run->sourceText;
      ShowMessage("Path ", shown.c_str(), " is unreadable.");
    }
    return kFailed;
  }
  DestinationNames names(level.to, entries, level.from < 0 && ArchiveLevelByAlias(level.source));
  std::optional<DestinationNames> oldNames;
  if (level.old >= 0) oldNames.emplace(level.old, entries, level.from < 0 && ArchiveLevelByAlias(level.source));
  const DestinationNames* oldNamesOrNull = oldNames ? &*oldNames : nullptr;
  ReserveFileHandles(3);
  std::size_t left = entries.size();  // entries of this level not yet done, for the policy
  if (level.from < 0) {
    // Files out of an archive: each checked against what it would replace first.
    std::vector<dos::FindRecord> files;
    for (const dos::FindRecord& entry : entries) {
      if (CheckContainment(level, entry, names.HostFor(entry)) != 0) return kStopped;
      if ((entry.attributes & dos::kDirectory) != 0) continue;
      const std::string toText = Join(level.run->destinationText, names.NameFor(entry));
      bool allowed = false;
      Outcome o = UnderPolicy(level, [&] { return toText; }, --left > 0, [&] {
        allowed = KindAllowed(level, WhatItReplaces(level, names, oldNamesOrNull, entry), EntryKind::kFile, toText);
        return allowed ? kDone : kFailed;
      });
      if (o != kDone) return o;
      if (allowed) files.push_back(entry);
    }
    if (!files.empty() &&
        !ExtractArchiveFiles(level.source, level.destination, level.to, masks, files, level.run->quiet, copied))
      return kFailed;
  } else {
    // In the listing's order: every entry is checked, then copied unless it is a subdirectory.
    const bool above = level.destinationAboveSource();
    for (const dos::FindRecord& entry : entries) {
      const bool directory = (entry.attributes & dos::kDirectory) != 0 && !entry.link;
      if ((directory || above) && CheckContainment(level, entry, names.HostFor(entry)) != 0) return kStopped;
      if (directory) continue;
      const bool mayExist = level.building ? false : names.Holds(names.HostFor(entry)) || above;
      Outcome o = UnderPolicy(level, [&] { return Join(level.run->sourceText, entry.name); }, --left > 0,
                              [&] { return CopyEntry(level, names, oldNamesOrNull, entry, mayExist); });
      if (o != kDone) return o;
      ++*copied;
      if (!StepCurrentWork()) return kStopped;  // Esc: what is copied stays, nothing half-copied
    }
  }
  for (const dos::FindRecord& entry : entries) {
    if ((entry.attributes & dos::kDirectory) == 0 || entry.link) continue;
    Outcome o = UnderPolicy(level, [&] { return Join(level.run->sourceText, entry.name); }, --left > 0,
                            [&] { return CopySubdirectory(level, entry, names, oldNamesOrNull); });
    if (o != kDone) return o;
    ++*copied;
  }
  return kDone;
}

// The first lines of a list for the closing message, and how many more there are.
void AppendFirstLines(std::string& text, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size() && i < kSummaryEntries; ++i) text += "\n" + lines[i];
  if (lines.size() > kSummaryEntries) text += "\n...and " + std::to_string(lines.size() - kSummaryEntries) + " more.";
}

// The message at the end of a copy that skipped entries or left something out of them.
void TellWhatWasSkipped(const CopyRun& run) {
  if (run.skipped.empty() && run.notes.empty()) return;
  std::string text;
  if (!run.skipped.empty()) {
    text = run.skipped.size() == 1 ? "1 entry was not copied; what stood in its place stays as it was:"
                                   : std::to_string(run.skipped.size()) +
                                         " entries were not copied; what stood in their place stays as it was:";
    AppendFirstLines(text, run.skipped);
  }
  if (!run.notes.empty()) {
    if (!text.empty()) text += "\n\n";
    text += "Left out of what was copied:";
    AppendFirstLines(text, run.notes);
  }
  ShowMessage(text.c_str());
}

}  // namespace

Result CopyTree(PathName* source, PathName* destination, const char* masks, int quiet, const CopyOptions& options) {
  if (masks == nullptr || OnlyBlanks(masks)) return Result::Refused("no mask");
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(source, inner));
  OpenedDirectory from(archive ? -1 : dos::OpenDirectory(DosPath(source)));
  if (!archive && from.get() < 0) {
    Result unreadable = Result::Failed("is unreadable", dos::LastError(), DosPath(source));
    if (quiet == 0) ShowMessage("Path ", DisplayPath(source).c_str(), " is unreadable.");
    return unreadable;
  }
  OpenedDirectory to(dos::OpenDirectory(DosPath(destination)));
  if (to.get() < 0) {
    Result unopened = Result::Failed("opening the destination", dos::LastError(), DosPath(destination));
    ReportFailure(unopened.error, "CopyFileI: couldn't open for writing: ", DosPath(destination).c_str());
    return unopened;
  }
  CopyRun run;
  run.options = &options;
  run.quiet = quiet;
  run.policy = options.onFailure != CopyFailures::kDefault ? options.onFailure
               : quiet != 0                                ? CopyFailures::kStop
                                                           : CopyFailures::kAsk;
  if (from.get() >= 0) {
    for (const dos::EntryId& id : dos::ParentChain(from.get())) run.sourceIds.insert(id);
  }
  for (const dos::EntryId& id : dos::ParentChain(to.get())) run.destinationIds.insert(id);
  Level level;
  level.run = &run;
  level.from = from.get();
  level.to = to.get();
  level.source = source;
  level.destination = destination;
  run.sourceText = DosPath(source);
  run.destinationText = DosPath(destination);
  level.top = true;

  // A long copy shows how far it got after half a second; Esc stops it between two writes.
  std::optional<WorkProgress> progress;
  if (quiet == 0) {
    progress.emplace("Copying files.", DisplayPath(source), false);
    progress->SetUnit("files copied");
  }
  int32_t copied = 0;
  // One recursion per directory level: the levels of a deep tree below the first few get a
  // stack of their own.
  Outcome outcome = CopyLevel(level, masks, &copied);
  progress.reset();
  TellWhatWasSkipped(run);
  if (outcome == kStopped) return Result::Failed("copying", 0, DosPath(destination)).Abandoned();
  if (outcome != kDone || !run.skipped.empty()) return Result::Failed("copying", 0, DosPath(destination));
  if (copied == 0 && std::strcmp(masks, "*.*") != 0) {
    ShowMessage("No files to copy in ", DisplayPath(destination).c_str());
    return Result::Failed("No files to copy", 0, DosPath(source));
  }
  return Result::Done();
}
