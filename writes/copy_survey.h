// CopySurvey: what a tree copy will destroy, found before anything is written.
//
// A copy replaces the destination's entries of the same host names: files one by one, each
// subdirectory wholly (what only the destination holds inside it goes with it). The survey
// walks source and destination together as the copy does (by host names, level by level
// through directory handles) and counts what the copy would take away: the entries replaced
// and their bytes, the subdirectories replaced wholly, the entries and bytes inside those that
// the source lacks, and every change of kind (a directory that would become a link, a file
// that would become a directory, ...), each with what it destroys. The copy command asks
// with these counts, and only when there is something to ask about.
//
//   CopySurvey survey;
//   SurveyCopy(source, destination, "*.*", hostNames, survey);
//   if (survey.ReplacesAnything()) AskYesNo(..., SurveyText(survey).c_str());
//   options.kindChanges = survey.Consent();  // after the user said yes
//
// Every PathName argument is borrowed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "writes/copy_tree.h"
#include "platform/dos/dos.h"

class PathName;

// What an entry is, as a copy sees it.
enum class EntryKind { kNone, kFile, kDirectory, kLink, kSpecial };

// "file", "directory", "link", "special file".
const char* KindName(EntryKind kind);
// The kind of a search record of a directory read (ReadEntryKinds or ReadEntries).
EntryKind KindOfRecord(const dos::FindRecord& record);
// The kind of an entry as LookEntry gives it.
EntryKind KindOfState(const dos::EntryState& state);

// One destination entry the copy would replace by an entry of another kind.
struct KindChange {
  std::string path;  // as the view shows it (DOS path, or host path in the host-names view)
  std::string host;  // its host name in its directory
  dos::EntryId id;   // where it is
  EntryKind was = EntryKind::kNone;
  EntryKind becomes = EntryKind::kNone;
  std::int64_t entries = 0;  // a directory: the entries below it, which go with it
  std::int64_t bytes = 0;    // a file: its bytes; a directory: the bytes of the files in it
};

struct CopySurvey {
  bool readable = true;  // false: a destination directory could not be read (nothing counted there)
  std::int64_t entriesReplaced = 0;  // destination files, links and special files replaced
  std::int64_t bytesReplaced = 0;    // the bytes of the files among them
  std::int64_t directoriesReplaced = 0;  // destination subdirectories the mask names, replaced wholly
  std::int64_t onlyInDestination = 0;    // entries inside those that the source lacks: they go
  std::int64_t onlyInDestinationBytes = 0;
  std::vector<KindChange> kindChanges;

  bool ReplacesAnything() const {
    return entriesReplaced != 0 || directoriesReplaced != 0 || onlyInDestination != 0 || !kindChanges.empty();
  }
  // The consent to exactly the kind changes counted here.
  std::vector<KindChangeConsent> Consent() const;
};

// Surveys the copy of the entries of `source` that the masks name (in the names of the view:
// hostNames non-zero for the host-names view) into `destination`. A source inside an archive
// is read from its listing. A destination that does not exist replaces nothing.
void SurveyCopy(PathName* source, PathName* destination, const char* masks, int hostNames, CopySurvey& survey);

// The lines the copy question shows below its first lines: what is replaced, what goes with
// the replaced subdirectories, and each change of kind with what it destroys (the first few
// by path, the rest counted). Every line begins with "\n".
std::string SurveyText(const CopySurvey& survey);
