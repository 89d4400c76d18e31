// Drives and current directories, as DOS keeps them.
//
// Drive C: is the host root "/". Further drives come from the mount table in the environment
// variable DOSDRIVES ("D=/srv/mirror;E=/mnt/stick"), which children inherit. The layer keeps
// the current drive and a current directory per drive; the process working directory is
// always the current directory of the current drive, so a child starts where DOS would start
// it. Directories are DOS texts: "HOME\ANN" for C:\HOME\ANN, "" at a drive's root.
//
//   dos::Init();                        // once, at program start
//   std::string dir;
//   dos::GetCurrentDirectory(0, dir);   // of the current drive
//   dos::ChangeDirectory("D:\\WORK");   // D's directory; selects nothing
//   dos::SelectDrive(3);                // D: is current, the process is in /srv/mirror/work
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// What makes entries of a drive table (DOSDRIVES syntax) unusable, one text per bad entry
// that quotes it and says why: not LETTER=DIRECTORY, drive C:, a drive named twice, a root
// that is no absolute path or no existing directory (with the system's reason). Empty
// entries are harmless. Empty when every entry can be used; Init skips the others.
std::vector<std::string> DriveTableFaults(std::string_view table);

// Reads the drive table from DOSDRIVES and the temporary-directory mapping a parent passed,
// then makes the drive and directory holding the host working directory current (the drive
// whose root is the longest prefix of it). Returns 0; unusable table entries are skipped.
int Init();

// For tests and tools: sets DOSDRIVES to `driveTable` (same syntax) and runs Init().
int InitFromTable(std::string_view driveTable);

// Mounts `hostRoot` as drive `letter` (A-Z except C, either case), or removes the drive when
// `hostRoot` is empty; DOSDRIVES is updated so children see the same table. The root must be
// an existing directory. 0, or -1 with error 15.
int SetDrive(char letter, std::string_view hostRoot);

// The host directory of a drive's root ("/" for C), or nothing when the drive does not exist.
std::optional<std::string> DriveRoot(char letter);

// The current drive: 0 = A, 2 = C ...
int GetDrive();

// Makes drive `drive` (0 = A) current and moves the process to its current directory (to its
// root when that directory no longer exists). 0, or -1 with error 15 for a drive that does not exist.
int SelectDrive(int drive);

// The current directory of drive `drive` (0 = the current drive, 1 = A, 3 = C) into `out`,
// without drive and leading backslash, "" at the root. 0, or -1 with error 15.
int GetCurrentDirectory(int drive, std::string& out);

// Makes `path` (a DOS path, absolute or relative, with or without drive) the current directory
// of its drive; when that drive is current, the process moves there too. The drive is not
// selected. 0, or -1 with the error number (3 when it is not an existing directory).
int ChangeDirectory(std::string_view path);

}  // namespace dos
