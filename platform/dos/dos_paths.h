// DOS paths and host paths.
//
// A DOS path names a host file by walking the host tree one component at a time: a component
// names the entry whose 8.3 alias it is (names83), or whose host name upper-cased equals it.
// "." and ".." are taken lexically and never climb above a drive's root, so no DOS path can
// reach outside its drive's tree. A component that names no existing entry keeps its
// upper-cased text, so a path to a file about to be created still resolves. The temporary
// directory "C:\TEVTMP.$$$" maps to this run's private directory (dos_tempdir.h).
//
//   dos::ToHostPath("C:\\HOME\\ANN\\MYDO~3KQ")   // "/home/ann/My Documents"
//   dos::FromHostPath("/home/ann/My Documents")  // "C:\HOME\ANN\MYDO~3KQ"
//   dos::ArgumentToDosPath("../x.zip[.ZIP]")     // "C:\HOME\X.ZIP[.ZIP]"
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The host path of a DOS path (absolute, or relative to the current directory of its drive;
// "\" and "/" both separate). Nothing, with LastError() set, when the drive does not exist
// (15), the text holds a NUL byte (3), or the temporary directory cannot be made.
std::optional<std::string> ToHostPath(std::string_view dosPath);

// The DOS form ("X:\A\B", "X:\" at a root) of a host path; a relative host path is taken
// against the host working directory. The drive is the one whose root is the longest prefix;
// every existing component shows as its alias, others upper-cased.
std::string FromHostPath(std::string_view hostPath);

// A command-line argument in DOS form: "/" accepted as separator, a leading "/" naming the host
// root, relative to the current directory otherwise, "." and ".." taken lexically, each
// existing component as its 8.3 alias (a component may give the host name as typed, the alias,
// or the upper-cased host name), others upper-cased. A type annotation in square brackets at the
// end ("X.ZIP[.ZIP]") is kept untouched. The result is absolute: "C:\HOME\ANN\MYDO~3KQ".
std::string ArgumentToDosPath(std::string_view argument);

// True when a link's target, taken from the link's own folder, stays inside that folder: a
// relative host path whose ".." components never climb above where it starts. Such a link
// points inside every tree its folder is copied into (links in archives are kept only then).
bool LinkTargetStaysInItsFolder(std::string_view target);

// Drops every cached alias table, so the next lookups read their directories again.
void ForgetNames();

}  // namespace dos
