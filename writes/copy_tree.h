// Copying files and trees: the byte copy of one file, the tree copy that drives it, the
// guard that keeps DOS file handles free, and the creation of a missing destination chain.
//
// A tree copy takes the entries of one directory that pass a set of masks, copies the files,
// then replaces each same-named destination subdirectory wholly by a recursive copy. A source
// inside an archive is extracted instead (ExtractMembers). Nothing is ever copied into
// itself: every entry is checked for containment of source and destination first. A link is
// copied as the link it is and never descended, so a copy can neither loop nor reach outside
// the tree that was named.
//
//   if (EnsureDirectory(destination))
//     CopyTree(source, destination, "*.TXT", 0);
//
// An entry is never replaced by one of another kind (a directory by a link or a file, a file by
// a directory or a link, a link by a directory or a file) unless the options carry the user's
// consent to that very change (CopySurvey finds them, the copy command asks). FIFOs and device
// nodes are made again, hard links within the copied tree stay one file with several names.
// A copy that is not quiet asks at each failed entry whether to skip it, skip every failure or
// stop, and tells at the end which entries were skipped; what stood in their place stays.
//
// Every PathName argument is borrowed; texts are DOS path texts.
#pragma once
#include <string>
#include <vector>

#include "foundation/result.h"
#include "platform/dos/dos.h"

class PathName;

// A destination entry the user agreed may change its kind: where it is on the disk and its
// host name, so that an entry put in its place after the question is not covered.
struct KindChangeConsent {
  dos::EntryId id;
  std::string host;
};

// What a tree copy does when an entry of the level it was given fails. Inside a subdirectory
// any failure fails the whole subdirectory: its old destination stays as it was.
enum class CopyFailures {
  kDefault,  // a quiet copy stops, any other asks
  kStop,     // the first failure ends the copy
  kAsk,      // ask at each failure: skip this entry, skip every failure, or stop
  kSkipAll,  // skip every failed entry; the skipped entries are told at the end
};

struct CopyOptions {
  std::vector<KindChangeConsent> kindChanges;  // the kind changes the user agreed to
  int hostNames = 0;                           // masks match host names (the host-names view)
  CopyFailures onFailure = CopyFailures::kDefault;
  // When not empty: the entries copied from the source level are those of exactly these host
  // names, whatever the masks say (a name may hold blanks, wildcards or a case twin).
  std::vector<std::string> onlyHosts;
};

// Copies one file, keeping the source's exact modification time and permissions: 0, or -1
// after a report. The copy is written beside the destination and replaces it only when
// complete, so any failure leaves the old destination as it was; a file is never copied onto
// itself, a read-only destination or a directory is never replaced.
int CopyFileI(const char* source, const char* destination);
// The same between entries named by host name in open directories (platform/dos/dos_tree.h);
// the DOS paths are for the messages.
// `mayExist` false: the caller knows the destination had no entry of that name.
// `privateDestination`: the destination directory is one the copy made and nobody sees yet (a
// tree being built under a temporary name, removed whole on a failure): the file is written
// under its own name at once, with no temporary name and no rename.
int CopyFileAt(int fromDirectory, const std::string& fromHost, const char* source, int toDirectory,
               const std::string& toHost, const char* destination, bool mayExist = true,
               bool privateDestination = false);

// Copies the entries of source matching masks into destination, subdirectories with all their
// content (replacing what destination held under their names). Quiet non-zero suppresses the
// progress notices. Done when everything was copied; failed on a failure, a skipped entry,
// a stop, no matching file, or a blank mask (each reported where it happened; the result
// names the operation's own failure and its path).
Result CopyTree(PathName* source, PathName* destination, const char* masks, int quiet,
             const CopyOptions& options = CopyOptions());

// Makes sure n DOS file handles are free, closing cached files as needed. Returns the number
// found free: n, or fewer after a reported failure.
int ReserveFileHandles(int n);

// Done when the directory exists or was created (after the user was told); failed when
// creating it failed, declined when the user abandoned the notice, refused when the name is
// taken by a file.
Result EnsureDirectory(PathName* directory);

// The entries of directory (hidden, system and directories included) that the mask names in
// the view hostNames gives (MaskNamesEntry): a directory counts 2, a file 1 ("." and ".." too).
// The copy command asks with what CopySurvey finds instead.
int CountMatches(PathName* directory, const char* mask, int hostNames = 0);
