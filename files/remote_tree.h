// RemoteTree: a tree that rclone reaches, listed once per run into a ListingIndex, the same
// parsed form an archive's captured listing takes, so every level is answered from it.
//
// rclone runs as a child program with its arguments as words (no shell), with the user's
// rclone configuration (or the file RCLONE_CONFIG names). One `rclone lsjson -R` lists the
// whole tree with sizes and stamps; the members' names are the 8.3 names of their host names,
// settled per directory as on disk, so a remote tree and its local copy show one row per
// name. While rclone runs the work is long work: Esc stops rclone. A tree that cannot be
// listed (no such remote, a server that cannot be reached, refuses the login or does not
// answer in time) is told in a message and gives no listing; the program goes on.
//
// rclone's time-outs are given on its command line (--contimeout, --timeout) unless the user
// set them in the environment (RCLONE_CONTIMEOUT, RCLONE_TIMEOUT), which then apply.
//
//   const ListingIndex* index = IndexOfRemote(root);   // null: told, or abandoned
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ref.h"

class LocalFile;
struct ListingIndex;
class PathName;

// The listing of the remote tree whose root is `root`, listed now if this run has not
// listed it yet; null after a told failure or when the user pressed Esc. Borrowed: valid until
// the tree is forgotten.
const ListingIndex* IndexOfRemote(PathName* root);

// The bytes of the remote file `path` names, fetched with `rclone copyto` into a fresh
// subdirectory of the temporary directory and moved to a temporary file's name, as an archive
// member is: one user, or null when the tree holds no such file (said), rclone failed (said)
// or the user pressed Esc. The box shows how many of the file's bytes have come.
Ref<LocalFile> FetchRemoteFile(PathName* path);

// What identifies the bytes of a remote file as this run listed them: the tree, the stored
// name, the size and the stamp; "" when the tree was not listed or holds no such file.
std::string RemoteIdentityOf(PathName* path);

// The object path rclone takes for a member stored as `stored` ("sub/a.txt") below the root.
std::string RemoteObjectPath(std::string_view rootText, std::string_view stored);

// Forgets the listing of the remote tree of this root text ("srv:tree"), or of every remote
// tree for null, so the next reading lists it again.
void ForgetRemoteListing(const char* rootText);

// rclone's words for a subcommand ("lsjson") before its own arguments: the program, the
// subcommand, the time-outs and the log level.
std::vector<std::string> RcloneWords(const char* subcommand);

// Runs rclone with the words, its standard output and error captured in the capture file, as
// long work showing `what` (Esc stops it). The exit code; -1 when rclone could not be started
// (told) or the user pressed Esc (nothing told).
int RunRclone(const std::vector<std::string>& words, const char* capture, const char* what);

// The message for a failed rclone run from its captured output: what went wrong in plain
// words (the login refused, no answer in time, the server not reached, no such remote), then
// rclone's own last complaint.
std::string RcloneFailureText(std::string_view root, std::string_view output);

// Parses `rclone lsjson -R` output into the index (names as described above); false when the
// text is not such a listing.
bool ParseRemoteListing(std::string_view json, ListingIndex& index);
