// DeleteSurvey: everything a delete will remove, found and counted before the user is asked.
//
// A delete first surveys what the mask names in the directory, and everything below the
// directories it names: each entry by its (device, inode) and host name, with the counts of
// files, directories and bytes that the question states. The delete then removes only
// entries of the survey, so what appears while the question is on the screen, or replaces
// a counted entry under the same name, stays. The survey keeps 16 bytes per entry and no
// names, so a tree of 500,000 entries costs some 8 MB (while it counts, the names of up to
// 65,536 files whose sizes it is looking up, in batches shared with a few helper threads:
// dos::ManyLooks).
//
// The host root's content is never deleted: a survey of the host root "/" (by device and
// inode, whatever path led there) is refused before anything is counted.
//
//   DeleteSurvey survey;
//   if (SurveyDelete(directory, "*.BAK", hostNames, 0, survey) == 0 && Ask(survey))
//     DeleteSurveyed(survey, 0);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "names/path_name.h"
#include "foundation/ref.h"
#include "platform/dos/dos_tree.h"

struct DeleteSurvey {
  enum Outcome {
    kSurveyed = 0,
    kHostRoot,       // the directory is the host root: nothing is deleted there
    kRootDirectory,  // a null mask on a drive's root
    kNotAMask,       // the mask holds a path
    kUnreadable,     // the directory cannot be opened or read
    kAbandoned,      // Esc while counting
  };
  int outcome = kUnreadable;
  Ref<PathName> directory;  // where the named entries are
  std::string mask;         // what names them: a mask, or with exactName one DOS name
  bool exactName = false;
  int hostNames = 0;

  // Everything that will go, recursively: files (links and special files among them),
  // directories, and the bytes of the regular files.
  std::uint64_t files = 0;
  std::uint64_t directories = 0;
  std::uint64_t bytes = 0;
  // The entries the mask named in the directory itself.
  std::uint64_t named = 0;
  bool namedOneFile = false;  // exactly one, and it is neither a directory nor a link

  // Whether an entry of the directory is one the mask (or the exact name) names.
  bool Names(const dos::WalkEntry& entry) const;
  // Whether the entry is one the survey counted (the same inode under the same host name).
  bool Holds(const dos::WalkEntry& entry) const;
  // Adds an entry (before Seal): as the walk met it, or by its host name and identity.
  void Add(const dos::WalkEntry& entry);
  void Add(std::string_view host, const dos::EntryId& id);
  // Puts the entries in order for Holds.
  void Seal();

 private:
  struct Key {
    std::uint64_t inode;
    std::uint64_t deviceAndName;  // the device mixed with a hash of the host name
    auto operator<=>(const Key&) const = default;
  };
  static Key KeyOf(const dos::WalkEntry& entry);
  static Key KeyOf(std::string_view host, const dos::EntryId& id);
  std::vector<Key> keys_;
};

// Surveys what DeleteTree(directory, mask, ...) would delete: with a null mask, the directory
// itself. The mask is matched by MaskNamesEntry in the view given by hostNames. Unless quiet,
// a long survey shows its progress and Esc abandons it. Returns survey.outcome.
int SurveyDelete(PathName* directory, const char* mask, int hostNames, int quiet, DeleteSurvey& survey);

// The message that refuses a delete in the host root.
int ShowHostRootRefusal(PathName* directory);

// The lines the delete question adds below its first ones: what the survey counted.
std::string SurveyCountText(const DeleteSurvey& survey);
