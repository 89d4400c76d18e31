// Deleting files and trees, and renaming entries.
//
// DeleteTree removes what a DOS search for a mask finds in a directory, subdirectories with
// all their content, and tells the directory model what went (ForgetFile, InvalidateUnder).
// It never descends through a link: a link, to a file or to a directory, is removed itself, so
// nothing outside the named tree can be touched. A drive's root is never deleted, and the
// current directory of the drive is moved out of a subdirectory before it is removed.
// RenameEntry renames or moves an entry within one drive and never replaces an existing one.
//
//   if (DeleteTree(directory, "*.BAK", 0) != 0) ShowMessage("Delete failed.");
//   RenameEntry(directory, "OLD.TXT", "NEW.TXT");
//
// Every PathName argument is borrowed.
#pragma once

class PathName;

// Deletes every entry of directory that a DOS search for mask finds (names beginning with "."
// excepted); with a null mask, the directory itself. Quiet non-zero suppresses the progress
// notices and failure messages. 0 on success; non-zero on failure, and 1 when a mask other
// than "*.*" matched nothing. A read-only file stops the deletion with failure and no message.
int DeleteTree(PathName* directory, const char* mask, int quiet);

// Renames directory\oldName to directory\newName: 0, or -1 after a report.
int RenameEntry(PathName* directory, const char* oldName, const char* newName);
