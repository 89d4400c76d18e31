// Writing to the user's trees: entries addressed by their host names inside open directories.
//
// A DOS path names an entry through its 8.3 alias, and an alias settled by a clash shifts as
// its siblings come and go; a copy or delete that went by DOS paths could then miss an entry
// or reach another one. These calls take an open directory (a handle from OpenDirectory or
// OpenSubdirectory) and the host name a search reported (FindRecord::host), so every entry is
// acted on by the name it has on disk, and a directory that changes while it is worked on
// is never searched again.
//
// Replacing is atomic: a file is written as an unnamed file in its destination's directory
// (or, where the file system has none, under a temporary hidden name), given a temporary name
// when complete and renamed over the destination at once (CreateTemporaryFile,
// NameTemporaryFile, CommitTemporary); a directory is built under a temporary name and
// exchanged with the old one (MakeTemporaryDirectory, SwapInTemporary). A named temporary
// entry is remembered until it is committed or discarded, so an exit signal removes it
// (RemovePendingTemporaries); an unnamed one vanishes with the process, even after SIGKILL.
//
//   int from = dos::OpenDirectory("C:\\SRC"), to = dos::OpenDirectory("D:\\DEST");
//   std::string temp;
//   int out = dos::CreateTemporaryFile(to, 0600, temp);
//   ... write, dos::CopyMetadata(in, out), then dos::NameTemporaryFile(out, to, temp) ...
//   dos::Close(out);
//   dos::CommitTemporary(to, temp, "report-final.docx");
//   dos::CloseDirectory(from); dos::CloseDirectory(to);
//
// Every call returns 0 (or a handle) on success and -1 with LastError() set on failure.
#pragma once
#include <time.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_find.h"
#include "platform/dos/dos_metadata.h"

namespace dos {

// Where an entry really is: the host's device and inode.
struct EntryId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const EntryId&) const = default;
};

// What a directory entry is, the entry itself (a link is not followed).
struct EntryState {
  bool directory = false;  // a real directory (not a link to one)
  bool link = false;
  bool regular = false;
  bool readOnly = false;   // a regular file this user may not write (DOS read-only)
  EntryId id;
};

// Opens the directory a DOS path names; links on the way and at the end are followed (a shown
// path may be a link). Error 3 when it does not exist or is not a directory.
int OpenDirectory(std::string_view dosPath);
// Opens the subdirectory `host` of an open directory; a link is refused (error 5), so a
// walk through a tree never leaves it.
int OpenSubdirectory(int directory, std::string_view host);
int CloseDirectory(int directory);

// The entries of an open directory as a search with every attribute finds them, "." and ".."
// left out: DOS names from the directory's alias table read now, host names, attributes,
// stamps and sizes; sorted by DOS name.
int ReadEntries(int directory, std::vector<FindRecord>& entries);
// The same, faster, for walks that only need to know what each entry is: names, the directory
// and hidden bits and the link flag, from the directory itself, without looking at every
// entry (a link's attributes are not its target's; sizes and stamps are 0).
int ReadEntryKinds(int directory, std::vector<FindRecord>& entries);

// The state of entry `host`; error 2 when there is none.
int LookEntry(int directory, std::string_view host, EntryState& state);

// The identity of an open directory, and of it with every real parent directory up to the
// host root (found through "..", so whatever link, bind mount or drive led to it).
EntryId DirectoryId(int directory);
std::vector<EntryId> ParentChain(int directory);

// Opens the regular file `host` for reading, as Open does (a link is followed to its file);
// with `stamp`, also gives the file's stamp as it was opened.
int OpenEntry(int directory, std::string_view host, FileStamp* stamp = nullptr);

// Creates an empty file in the directory for writing, with the permission bits `mode` less
// the umask (a copy gets its final mode with the rest of its metadata: CopyMetadata): an
// unnamed file where the file system allows (`tempName` empty), else under a new temporary
// hidden name, which `tempName` receives.
int CreateTemporaryFile(int directory, unsigned mode, std::string& tempName);
// Makes an empty directory under a new temporary hidden name.
int MakeTemporaryDirectory(int directory, std::string& tempName);
// Renames the temporary file (named: see NameTemporaryFile) over `name`: an existing file or
// link of that name is replaced in one step; a directory of that name is refused (error 5)
// and left as it is.
int CommitTemporary(int directory, std::string_view tempName, std::string_view name);
// Puts the finished temporary directory in place of `name`. When `name` existed, the old entry
// then carries the temporary name and `oldRemains` is set: remove it with DiscardTemporary.
int SwapInTemporary(int directory, std::string_view tempName, std::string_view name, bool& oldRemains);
// Removes a temporary file, or a temporary directory with everything in it (links removed as
// links), and forgets it.
int DiscardTemporary(int directory, std::string_view tempName);

// Moves the file or link `host` of `fromDirectory` (the same drive) over `name` in
// `toDirectory`, replacing an existing file or link in one step; a directory is refused.
int MoveEntryOver(int fromDirectory, std::string_view host, int toDirectory, std::string_view name);

// The DOS path of entry `host` of an open directory (for handing it to a program).
std::string DosPathOfEntry(int directory, std::string_view host);

// The host name of the last component of a DOS path: the existing entry's, else the name as
// it would be created. Empty, with LastError() set, when the path cannot be resolved.
std::string HostNameOf(std::string_view dosPath);

// Recreates the link `host` of `fromDirectory` as `name` in `toDirectory`, with the same
// target text, owner (as root), extended attributes and times; an existing entry of that
// name is replaced (a directory with all it holds).
int CopyLink(int fromDirectory, std::string_view host, int toDirectory, std::string_view name);

// Makes the directory `name` (any valid host name).
int MakeSubdirectory(int directory, std::string_view name);
// Deletes the file or link `host` (a link itself, never its target). A directory, or a file
// that is read-only to this user, is refused with error 5.
int DeleteEntry(int directory, std::string_view host);
// The same for a caller that deletes many entries as the effective user `euid` it looked up
// once (EffectiveUser): root may delete any file, so then no entry is looked at first.
int DeleteEntryAs(unsigned euid, int directory, std::string_view host);
unsigned EffectiveUser();
// True when the tree below the open directory holds what may not be removed with it: a file
// that DeleteEntry would refuse, or another mount (whose content is not in the tree).
bool HoldsUndeletable(int directory);

// True when the subdirectory `host` of the open directory is the root of another mount, a
// bind mount too: a delete never goes below it.
bool IsMountPoint(int directory, std::string_view host);

// Renames entry `host` to `newName` in `toDirectory` (which may be the same directory); an
// existing entry of that name is never replaced (error 35), nor one whose DOS name equals
// the new name's, unless it is the entry being renamed.
int RenameEntryTo(int directory, std::string_view host, int toDirectory, std::string_view newName);

// True when `name` can name an entry: not empty, not "." or "..", no "/" and no NUL byte.
bool IsValidHostName(std::string_view name);

// Removes every temporary entry not yet committed or discarded. Allocates nothing and takes
// no lock, so it may run from a signal handler.
void RemovePendingTemporaries();

// --- entry stamps ---

// An entry as a decision of age needs it: what it is (a link is not followed), its host
// modification time to the nanosecond, and its size in bytes.
struct EntryStamp {
  EntryState state;
  struct timespec modified {};
  std::int64_t size = 0;
};

// The stamp of entry `host` of an open directory; error 2 when there is none.
int LookEntryStamp(int directory, std::string_view host, EntryStamp& stamp);

// --- deletes ---

// True when the open directory is the host's root directory "/", by device and inode: the
// same whatever drive letter, link or bind mount led to it. Its content is never deleted.
bool IsHostRoot(int directory);
// The host root's identity (what IsHostRoot compares with).
EntryId HostRootId();
#ifdef TEV_TEST_SEAMS
// For tests: the host directory that counts as the host root instead of "/" ("": "/" again).
void SetHostRootForTests(const std::string& hostPath);
#endif

// An entry met by WalkTree; its texts are valid during the call that hands it over.
struct WalkEntry {
  std::string_view host;    // the host name
  std::string_view alias;   // its 8.3 name in its directory
  std::string_view within;  // the DOS path of its directory below the walk's top ("" at the top)
  EntryId id;
  std::uint64_t size = 0;   // a regular file's size, else 0
  bool directory = false;   // a real directory (a link is not followed)
  bool link = false;
  bool regular = false;
  bool readOnly = false;    // a regular file this user may not write
  bool mountPoint = false;  // a directory that is the root of another mount
  int depth = 0;            // 0: an entry of the top directory
  // Kind and identity as the directory records them, the entry itself not looked at (only
  // for a visitor that asks for no details): `size` and `readOnly` are then unknown, and on
  // some file systems (overlays) the recorded inode is not the entry's own.
  bool recorded = false;
};

// What a walk does at each entry.
class WalkVisitor {
 public:
  enum { kNext = 0, kDescend = 1, kStop = 2 };
  virtual ~WalkVisitor() = default;
  // False when entries other than directories need only their names, kinds and identities
  // as the directory records them (WalkEntry::recorded): no look at each entry, which is most
  // of the cost of a walk that only removes what it meets.
  virtual bool WantsDetails() const { return true; }
  // The depth from which entries need no 8.3 names: their `alias` and `within` are then
  // empty (settling the aliases of a directory's names is much of the cost of reading it).
  virtual int NamelessFrom() const { return 1 << 30; }
  // An entry of the open directory `directory`. kDescend walks into a directory (never a link
  // or a mount point); kStop ends the walk.
  virtual int Visit(int directory, const WalkEntry& entry) = 0;
  // The walk is back from the directory `entry`, which `directory` holds.
  virtual int Leave(int directory, const WalkEntry& entry) {
    (void)directory;
    (void)entry;
    return kNext;
  }
  // The directory `entry` could not be opened or read (LastError() says why).
  virtual int Unreadable(int directory, const WalkEntry& entry) {
    (void)directory;
    (void)entry;
    return kStop;
  }
};

// Walks the tree below the open directory `top` (left open), depth first, each directory's
// entries in the order of their host names. Whatever the depth, only a few handles are open
// at a time and the walk is a loop, not a recursion; a directory whose handle was given up is
// opened again through ".." and must be the one it was. 0 at the end of the walk, 1 when the
// visitor stopped it, -1 (LastError set) when the top could not be read or a directory moved
// while it was walked.
int WalkTree(int top, WalkVisitor& visitor);

// Removes the empty directory `host` (never a link). On failure `notEmpty` tells whether it
// still held entries.
int RemoveEmptySubdirectory(int directory, std::string_view host, bool& notEmpty);

// --- metadata and faults ---

// Gives the file being written (`handle`, from CreateTemporaryFile) a temporary hidden name in
// the directory when it has none yet, so CommitTemporary can put it in place; call it when the
// file is complete, before closing it (an unnamed file is gone once closed). `tempName` is
// the name CreateTemporaryFile gave; it receives the new one.
int NameTemporaryFile(int handle, int directory, std::string& tempName);

// Creates the new file `name` for writing with the permission bits `mode`, in a directory that
// only this run sees yet (one being built under a temporary name, which goes whole on any
// failure or signal): such a file needs no temporary name of its own. An existing entry of
// that name is never touched (error 35).
int CreateFileInPrivateDirectory(int directory, std::string_view name, unsigned mode);

#ifdef TEV_TEST_SEAMS
// For tests: with `refused` true, CreateTemporaryFile makes no unnamed files, as on a file
// system without them (the named temporary is used).
void SetUnnamedFilesRefused(bool refused);

// For tests: runs `hook` in RenameEntryTo after its check that no entry has the new name and
// before the rename (null: nothing), where another program could make one.
void SetRenameRaceHook(void (*hook)());
#endif

// --- special files and hard links ---
// A copy re-creates FIFOs and device nodes as `cp -a` does, keeps hard links within the copied
// tree as one file with several names, and puts each such entry in place in one step
// (dos_special.cpp).

// What a special file (neither regular file, directory nor link) is.
enum class SpecialKind { kNone, kFifo, kCharacterDevice, kBlockDevice, kSocket };
SpecialKind SpecialKindOf(int directory, std::string_view host);

// Makes `name` in `toDirectory` a special file like `host` of `fromDirectory`: a FIFO, or a
// device node with the same numbers (only root may: error 5 otherwise), with the source's
// permission bits, times and, for root, owner. A socket cannot be made (error 19). An existing
// entry `name` is never replaced (error 35).
int CopySpecialFile(int fromDirectory, std::string_view host, int toDirectory, std::string_view name);

// The number of names of the regular file `host` (the entry itself, a link not followed) and
// its identity; -1 when it cannot be looked at.
int LinkCountOf(int directory, std::string_view host, EntryId& id);
// A handle that keeps the file `name` reachable as a file (not opened for reading or writing),
// for giving it more names later (LinkOpenedFile); -1 on failure. Close it with Close.
int OpenLinkSource(int directory, std::string_view name);
// Gives the file behind such a handle the new name `name` in `directory`, which must not exist.
int LinkOpenedFile(int handle, int directory, std::string_view name);

// Moves the entry `name` of `fromDirectory` to `toName` in `toDirectory` (the same file
// system) in one step: a file, link or special file there is replaced; a directory there is
// exchanged with it, and then stands in `fromDirectory` under `name`.
int PlaceEntry(int fromDirectory, std::string_view name, int toDirectory, std::string_view toName);

}  // namespace dos
