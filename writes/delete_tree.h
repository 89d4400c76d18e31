// Deleting files and trees, and renaming entries.
//
// DeleteTree removes what a mask names in a directory, subdirectories with all their
// content, and tells the directory model what went (ForgetFile, InvalidateUnder). It first
// surveys what it will remove (writes/delete_survey.h), then removes exactly that: an entry
// that appears meanwhile, or replaces a counted one under its name, stays. It never descends
// through a link: a link, to a file or to a directory, is removed itself, so nothing outside
// the named tree can be touched; nor into another mount. A drive's root is never deleted,
// nothing in the host root "/" is ever deleted, and the current directory of the drive is
// moved out of a subdirectory before it is removed. The mask means the names of the view the
// user is in (MaskNamesEntry). RenameEntry renames or moves an entry within one drive and
// never replaces an existing one.
//
//   if (!DeleteTree(directory, "*.BAK", 0)) ShowMessage("Delete failed.");
//   RenameEntry(directory, "OLD.TXT", "NEW.TXT");
//
// Every PathName argument is borrowed.
#pragma once

#include "foundation/result.h"

class PathName;
struct DeleteSurvey;

// Deletes every entry of directory that the mask names in the view hostNames gives (names
// beginning with "." excepted); with a null mask, the directory itself. Quiet non-zero
// suppresses the progress notices and messages. Done, refused (a root, the host root), or
// failed, also when a mask other than "*.*" matched nothing. A read-only file stops the
// deletion with failure and no message.
Result DeleteTree(PathName* directory, const char* mask, int quiet, int hostNames = 0);

// Deletes exactly the entries of the survey (SurveyDelete), as DeleteTree does after its own
// survey. Entries that appeared or changed since the survey stay, and so do the directories
// that hold them; unless quiet one message at the end says so, and that alone is no failure.
Result DeleteSurveyed(const DeleteSurvey& survey, int quiet);

// Renames directory\oldName to directory\newName: done, or refused or failed after a report.
// In the host-names view (hostNames non-zero) the old name is a host name.
Result RenameEntry(PathName* directory, const char* oldName, const char* newName, int hostNames = 0);
