// Remote trees: paths of the form REMOTE:path, a tree that rclone reaches (a remote of the
// user's rclone configuration, or a connection string ":backend,option=value:path").
//
// A remote path is one root component whose name is the remote text exactly as typed (case
// kept, a trailing "/" dropped) and whose type is kRemoteType, with the 8.3 names of the
// tree's entries below it, as on disk. Its texts keep the root as it stands and put "\"
// between the names below it ("srv:tree/sub\SUB2\A.TXT"), so a shown path reads back as the
// same path. A local name that holds a colon is typed "./a:b". A drive ("C:") is a single letter before the colon, so it is never
// a remote.
//
//   if (IsRemoteText(argument)) ...                  // "srv:tree", ":sftp,host=h:tree"
//   std::string text = ArgumentToPathText(typed);    // a DOS path, or the remote text as is
#pragma once
#include <string>
#include <string_view>

class PathName;

// The type of a remote tree's root component.
inline constexpr char kRemoteType[] = "REMOTE";

// True when the text begins with a remote: a colon after two or more characters that hold no
// "/" or "\", or a connection string (":" first and a second colon later).
bool IsRemoteText(std::string_view text);
// The length of the remote root at the start of a remote text: up to the first "\".
std::size_t RemoteRootLength(std::string_view text);
// A path typed by the user (command line, dialogs) as the text the path services take: a
// remote text as typed, without a trailing "/"; any other text brought to its DOS form.
std::string ArgumentToPathText(std::string_view argument);

// The remote root of the path (borrowed), or null when the path lies on no remote tree.
PathName* RemoteRootOf(PathName* path);
inline bool IsOnRemote(PathName* path) { return RemoteRootOf(path) != nullptr; }
// The names below the remote root joined with "\" ("" at the root itself).
std::string RemoteInnerPath(PathName* path);
