// CopySurvey: source and destination walked together, level by level, through directory
// handles, as the copy will walk them.
//
// At the level the user named, a source entry meets the destination entry of the host name it
// will land on (DestinationNames, as the copy decides it); below a subdirectory that is
// replaced wholly every destination entry counts: the ones the source has too are replaced,
// the others go. Each level reads its two directories once, and the path of an entry is made
// only for a change of kind, so the cost per entry does not grow with depth.
#include "writes/copy_survey.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "names/host_names.h"
#include "names/path_name.h"
#include "writes/copy_archive_level.h"
#include "writes/destination_names.h"
#include "names/name_match.h"
#include "writes/opened_directory.h"
#include "foundation/ref.h"
#include "text/text_utils.h"

namespace {

// The kind changes the question names one by one; the rest are counted.
constexpr std::size_t kNamedChanges = 6;

struct Walk {
  int hostNames = 0;
  bool fromArchive = false;
  CopySurvey* survey = nullptr;
  std::string destinationShown;        // the destination directory as the view shows it
  std::vector<std::string> components;  // below it, down to the level being walked
};

// The entries and bytes a destination directory holds, all the way down (a link counts as
// one entry, never followed; another mount is not gone into). `depth`: the directory's level
// below the one the user named.
void CountTree(int directory, int depth, Walk& walk, std::int64_t& entries, std::int64_t& bytes) {
  std::vector<dos::FindRecord> records;
  if (dos::ReadEntries(directory, records) != 0) {
    walk.survey->readable = false;
    return;
  }
  for (const dos::FindRecord& r : records) {
    ++entries;
    EntryKind kind = KindOfRecord(r);
    if (kind == EntryKind::kFile) bytes += static_cast<std::int64_t>(r.size);
    if (kind != EntryKind::kDirectory || dos::IsMountPoint(directory, r.host)) continue;
    OpenedDirectory sub(dos::OpenSubdirectory(directory, r.host));
    if (sub.get() < 0) {
      walk.survey->readable = false;
      continue;
    }
    dos::DescendOnDeepStack(depth + 1, [&] { CountTree(sub.get(), depth + 1, walk, entries, bytes); });
  }
}

std::string PathOf(const Walk& walk, const dos::FindRecord& record) {
  std::string path = walk.destinationShown;
  const char* separator = walk.hostNames != 0 ? "/" : "\\";
  auto add = [&](const std::string& name) {
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += separator;
    path += name;
  };
  for (const std::string& c : walk.components) add(c);
  add(walk.hostNames != 0 ? ScreenText(record.host) : record.name);
  return path;
}

// The component a destination entry adds to the paths below it.
std::string ComponentOf(const Walk& walk, const dos::FindRecord& record) {
  return walk.hostNames != 0 ? ScreenText(record.host) : record.name;
}

void RecordKindChange(int directory, const dos::FindRecord& old, EntryKind becomes, Walk& walk) {
  KindChange change;
  change.path = PathOf(walk, old);
  change.host = old.host;
  change.was = KindOfRecord(old);
  change.becomes = becomes;
  dos::EntryState state;
  if (dos::LookEntry(directory, old.host, state) == 0) change.id = state.id;
  if (change.was == EntryKind::kFile) change.bytes = static_cast<std::int64_t>(old.size);
  if (change.was == EntryKind::kDirectory && !dos::IsMountPoint(directory, old.host)) {
    OpenedDirectory sub(dos::OpenSubdirectory(directory, old.host));
    const int depth = int(walk.components.size()) + 1;
    if (sub.get() >= 0)
      dos::DescendOnDeepStack(depth, [&] { CountTree(sub.get(), depth, walk, change.entries, change.bytes); });
  }
  walk.survey->kindChanges.push_back(std::move(change));
}

// A source entry's kind as the copy will make it (a socket is left out: kNone).
EntryKind SourceKind(int from, const dos::FindRecord& entry) {
  EntryKind kind = KindOfRecord(entry);
  if (kind == EntryKind::kSpecial && from >= 0 && dos::SpecialKindOf(from, entry.host) == dos::SpecialKind::kSocket)
    return EntryKind::kNone;
  return kind;
}

// One level: `from` the source directory (-1 inside an archive, read through `source`), `to`
// the destination directory. At the level the user named (`masks` not null) only the named
// entries count; below it (inside a replaced subdirectory) every destination entry does.
void SurveyLevel(int from, PathName* source, int to, const char* masks, Walk& walk) {
  std::vector<dos::FindRecord> sources;
  if (from >= 0) {
    std::vector<dos::FindRecord> all;
    if (dos::ReadEntryKinds(from, all) != 0) return;  // the copy fails there and keeps what is there
    for (dos::FindRecord& e : all) {
      if (masks == nullptr || MaskNamesEntry(masks, e, walk.hostNames) != 0) sources.push_back(std::move(e));
    }
  } else if (!ReadArchiveLevel(source, masks != nullptr ? masks : "*.*", sources)) {
    return;
  }
  std::vector<dos::FindRecord> targets;
  if (dos::ReadEntries(to, targets) != 0) {
    walk.survey->readable = false;
    return;
  }
  std::unordered_map<std::string, const dos::FindRecord*> byHost;
  for (const dos::FindRecord& t : targets) byHost[t.host] = &t;
  DestinationNames names(to, sources, walk.fromArchive);
  std::unordered_map<std::string, char> met;  // destination host names a source entry lands on
  CopySurvey& survey = *walk.survey;
  for (const dos::FindRecord& s : sources) {
    EntryKind kind = SourceKind(from, s);
    if (kind == EntryKind::kNone) continue;
    auto it = byHost.find(names.HostFor(s));
    if (it == byHost.end()) continue;
    const dos::FindRecord& old = *it->second;
    met[old.host] = 1;
    EntryKind was = KindOfRecord(old);
    if (was != kind) {
      RecordKindChange(to, old, kind, walk);
    } else if (kind != EntryKind::kDirectory) {
      ++survey.entriesReplaced;
      if (kind == EntryKind::kFile) survey.bytesReplaced += static_cast<std::int64_t>(old.size);
    } else {
      // Replaced wholly: what it holds is walked against the source's subdirectory.
      if (masks != nullptr) {
        ++survey.directoriesReplaced;
      } else {
        ++survey.entriesReplaced;
      }
      OpenedDirectory oldTree(dos::IsMountPoint(to, old.host) ? -1 : dos::OpenSubdirectory(to, old.host));
      if (oldTree.get() < 0) continue;
      OpenedDirectory sourceTree(from >= 0 ? dos::OpenSubdirectory(from, s.host) : -1);
      Ref<PathName> inner;
      if (from < 0) {
        inner = ChildOrParent(source, s.name.c_str(), nullptr);
      } else if (sourceTree.get() < 0) {
        continue;  // the copy of this subdirectory fails and keeps the old one
      }
      walk.components.push_back(ComponentOf(walk, old));
      dos::DescendOnDeepStack(int(walk.components.size()),
                              [&] { SurveyLevel(sourceTree.get(), inner.get(), oldTree.get(), nullptr, walk); });
      walk.components.pop_back();
    }
  }
  if (masks != nullptr) return;
  // Inside a replaced subdirectory: what the source lacks goes.
  for (const dos::FindRecord& t : targets) {
    if (met.count(t.host) != 0) continue;
    ++survey.onlyInDestination;
    EntryKind kind = KindOfRecord(t);
    if (kind == EntryKind::kFile) survey.onlyInDestinationBytes += static_cast<std::int64_t>(t.size);
    if (kind != EntryKind::kDirectory || dos::IsMountPoint(to, t.host)) continue;
    OpenedDirectory sub(dos::OpenSubdirectory(to, t.host));
    const int depth = int(walk.components.size()) + 1;
    if (sub.get() >= 0) {
      dos::DescendOnDeepStack(
          depth, [&] { CountTree(sub.get(), depth, walk, survey.onlyInDestination, survey.onlyInDestinationBytes); });
    }
  }
}

std::string Bytes(std::int64_t n) { return CountText(n, "byte", "bytes"); }

// "a directory (3 entries, 120 bytes)", "a file (10 bytes)", "a link".
std::string WhatGoes(const KindChange& c) {
  std::string text = c.was == EntryKind::kDirectory ? "a directory" : std::string("a ") + KindName(c.was);
  if (c.was == EntryKind::kDirectory) {
    text += " (" + CountText(c.entries, "entry", "entries") + ", " + Bytes(c.bytes) + ")";
  } else if (c.was == EntryKind::kFile) {
    text += " (" + Bytes(c.bytes) + ")";
  }
  return text;
}

}  // namespace

const char* KindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::kFile:
      return "file";
    case EntryKind::kDirectory:
      return "directory";
    case EntryKind::kLink:
      return "link";
    case EntryKind::kSpecial:
      return "special file";
    default:
      return "nothing";
  }
}

EntryKind KindOfRecord(const dos::FindRecord& record) {
  if (record.link) return EntryKind::kLink;
  if ((record.attributes & dos::kDirectory) != 0) return EntryKind::kDirectory;
  if ((record.attributes & dos::kSystem) != 0) return EntryKind::kSpecial;
  return EntryKind::kFile;
}

EntryKind KindOfState(const dos::EntryState& state) {
  if (state.link) return EntryKind::kLink;
  if (state.directory) return EntryKind::kDirectory;
  if (state.regular) return EntryKind::kFile;
  return EntryKind::kSpecial;
}

std::vector<KindChangeConsent> CopySurvey::Consent() const {
  std::vector<KindChangeConsent> consent;
  for (const KindChange& c : kindChanges) consent.push_back(KindChangeConsent{c.id, c.host});
  return consent;
}

void SurveyCopy(PathName* source, PathName* destination, const char* masks, int hostNames, CopySurvey& survey) {
  survey = CopySurvey();
  if (masks == nullptr) return;
  OpenedDirectory to(dos::OpenDirectory(DosPath(destination)));
  if (to.get() < 0) return;  // nothing there to replace (the copy reports why it cannot write)
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(source, inner));
  OpenedDirectory from(archive ? -1 : dos::OpenDirectory(DosPath(source)));
  if (!archive && from.get() < 0) return;  // the copy tells that the source is unreadable
  Walk walk;
  walk.hostNames = hostNames;
  walk.fromArchive = static_cast<bool>(archive);
  walk.survey = &survey;
  walk.destinationShown = hostNames != 0 ? ShownPath(destination, 1) : DosPath(destination);
  // One recursion per directory level: the levels of a deep tree below the first few get a
  // stack of their own.
  SurveyLevel(from.get(), source, to.get(), masks, walk);
}

std::string SurveyText(const CopySurvey& s) {
  std::string text;
  if (s.entriesReplaced != 0) {
    text += "\n" + CountText(s.entriesReplaced, "entry", "entries") + " replaced (" + Bytes(s.bytesReplaced) + ").";
  }
  if (s.directoriesReplaced != 0) {
    text += "\n" + CountText(s.directoriesReplaced, "subdirectory", "subdirectories") + " replaced wholly";
    if (s.onlyInDestination != 0) {
      text += "; " + CountText(s.onlyInDestination, "entry", "entries") + " (" + Bytes(s.onlyInDestinationBytes) +
              ") in " + (s.directoriesReplaced == 1 ? "it" : "them") + " that the source lacks go too.";
    } else {
      text += ".";
    }
  }
  for (std::size_t i = 0; i < s.kindChanges.size() && i < kNamedChanges; ++i) {
    const KindChange& c = s.kindChanges[i];
    text += "\n" + c.path + ": " + WhatGoes(c) + " becomes a " + KindName(c.becomes) + ".";
  }
  if (s.kindChanges.size() > kNamedChanges) {
    std::int64_t entries = 0, bytes = 0;
    for (std::size_t i = kNamedChanges; i < s.kindChanges.size(); ++i) {
      entries += s.kindChanges[i].entries;
      bytes += s.kindChanges[i].bytes;
    }
    text += "\n...and " + CountText(std::int64_t(s.kindChanges.size() - kNamedChanges), "more entry changes", "more entries change") +
            " kind (what goes with them: " + CountText(entries, "entry", "entries") + ", " + Bytes(bytes) + ").";
  }
  if (!s.readable) text += "\nSome directories could not be read: what they hold is not counted.";
  return text;
}
