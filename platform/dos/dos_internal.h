// Shared state and helpers of the DOS layer's own files; not for callers of the layer.
//
// The drive table, the temporary-directory mapping, the per-directory alias tables and the
// resolution of DOS paths live here so that drives, paths, search and file services agree.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {
struct FileStamp;
}

namespace dos::detail {

struct DriveTable {
  std::string root[26];      // host root as given ("" = no drive); C is "/"
  std::string realRoot[26];  // the same with links resolved, for matching physical paths
  std::string cwd[26];       // DOS current directory without drive and leading "\"
  int current = 2;           // 0 = A
  bool initialized = false;
};

DriveTable& Drives();
// Runs Init() the first time any service needs the drive table.
void EnsureInit();
// Writes the drive table back to DOSDRIVES for children.
void ExportDriveTable();

// The temporary directory.
void InitTemporaryFromEnvironment();
// The private host directory, made now when it does not exist yet; nothing on failure (LastError set).
std::optional<std::string> UseTemporaryDirectory();
// Forgets the mapping after the directory was removed (rmdir of "C:\TEVTMP.$$$").
void ForgetTemporaryDirectory();
bool TemporaryDirectoryExists();
const std::string& TemporaryHost();
constexpr std::string_view kTempName = "TEVTMP.$$$";

// The names of one host directory: host names sorted bytewise with their aliases. A large
// directory's table stays cached beside its listing, so it is kept compact: the host names
// one after another in one text (each ended by a NUL), the aliases in slots of 12
// characters (an 8.3 name is at most 12), and 32-bit indices. A cached table's host names are
// packed (Pack): sorted names share long beginnings, so each name but every kRestart-th keeps
// only the length of the beginning it shares with the name before it (one byte) and the rest.
struct AliasTable {
  static constexpr std::size_t kAliasSlot = 12;  // names83::kSlot
  static constexpr std::size_t kRestart = 16;    // a packed name stored whole every so many
  std::string hostText;                 // every host name followed by a NUL, in order
  std::vector<std::uint32_t> hostAt;    // where host name i begins in hostText
  std::vector<char> aliasText;          // alias i in [i * kAliasSlot, +kAliasSlot), NUL-padded
  std::vector<std::uint32_t> byAlias;   // indices, sorted by alias
  bool packed = false;

  std::size_t size() const { return hostAt.size(); }
  // Host name i; in a packed table it is unpacked into the table's own buffer, valid until
  // the next HostText or Host of this table.
  const char* HostText(std::size_t i) const { return packed ? Unpack(i).data() : hostText.data() + hostAt[i]; }
  std::string_view Host(std::size_t i) const {
    if (packed) return Unpack(i);
    std::size_t end = i + 1 < hostAt.size() ? hostAt[i + 1] - 1 : hostText.size() - 1;
    return std::string_view(hostText).substr(hostAt[i], end - hostAt[i]);
  }
  // Packs the host names (once every alias is settled).
  void Pack();
  std::string_view Alias(std::size_t i) const {
    if (aliasText.size() < (i + 1) * kAliasSlot) return {};  // read without aliases
    const char* a = aliasText.data() + i * kAliasSlot;
    std::size_t n = 0;
    while (n < kAliasSlot && a[n] != 0) ++n;
    return std::string_view(a, n);
  }
  // The index of the host name the alias names, of the host name, of the first host name
  // whose upper case equals `upper`; or -1.
  std::ptrdiff_t FindAlias(std::string_view alias) const;
  std::ptrdiff_t FindHost(std::string_view host) const;
  std::ptrdiff_t HostUpperCased(std::string_view upper) const;

 private:
  std::string_view Unpack(std::size_t i) const;
  mutable std::string unpacked_;  // the last name unpacked (NUL-ended)
};

// The names of the open directory fd ("." and ".." left out), sorted bytewise, with their
// kinds as the directory records them (d_type), with `inodes` also their inode numbers as it
// records them (d_ino), and their settled 8.3 aliases (without `aliases`, none: every alias
// is then empty), into `table`
// (byAlias left empty): 0, or the host errno (EINTR when the work hook asked to stop). fd
// itself is left where it was.
int ReadAliasedNames(int fd, AliasTable& table, std::vector<unsigned char>& types,
                     std::vector<std::uint64_t>* inodes = nullptr, bool aliases = true);

// After a large directory's names were read (or its search handed out its last record): the
// freed working memory, which would stay resident in the middle of the C heap, goes back to
// the host. `entries`: how many names the work held; small ones give nothing back.
void ReturnFreedMemory(std::size_t entries);

// The alias table of a host directory, from the cache when the directory is unchanged.
// Null with `hostErrno` set when the directory cannot be read.
std::shared_ptr<const AliasTable> GetAliasTable(const std::string& hostDir, int& hostErrno);
void ForgetAliasTable(const std::string& hostDir);
// The same by the directory's identity, whatever path it was cached under; and whether any
// table is cached at all (when none is, a change needs no identity looked up).
void ForgetAliasTableOf(dev_t device, ino_t inode);
bool HoldsAliasTables();

// The host name in `hostDir` that the DOS component `component` (upper case) names, and its
// alias; with `asTyped` non-empty (command line), a host name equal to it is taken first.
// False when there is none; `hostErrno` is then non-zero when the directory could not be read.
bool LookupComponent(const std::string& hostDir, std::string_view component, std::string_view asTyped,
                     std::string& hostName, std::string& alias, int& hostErrno);
// The alias of an existing host name in `hostDir`; the upper-cased name when it does not exist.
std::string AliasOf(const std::string& hostDir, std::string_view hostName);

// A DOS path walked onto the host tree.
struct Resolved {
  int drive = 2;               // 0 = A
  std::string host;            // host path
  std::string dos;             // canonical DOS form, "X:\A\B" or "X:\"
  std::string lastHostName;    // host name of the last component ("" at a root)
  std::string parentHost;      // host directory holding the last component
  bool isRoot = true;          // names a drive's root
  bool exists = true;          // every component named an existing entry
  bool parentExists = true;    // every component but the last did
  int depth = 0;               // number of components below the root
};

// Walks `path` (absolute or relative DOS path). False with LastError() set when the path is
// unusable (unknown drive 15, NUL byte 3, temporary directory not makeable).
bool Resolve(std::string_view path, Resolved& out);

// Splits DOS path text into drive (-1 when none given) and components, honouring "\" and "/".
void SplitDosPath(std::string_view path, int& drive, bool& absolute, std::vector<std::string_view>& parts);

// "X:\" for drive `drive` (0 = A).
std::string DriveRootText(int drive);

// `dir` + "/" + `name`, without doubling the root's slash.
std::string JoinHost(const std::string& dir, std::string_view name);

// Lexically normalised absolute host path.
std::string NormalizeHostPath(std::string_view path);

// True when the entry `name` of the open directory is the root of another mount (a bind
// mount of the same file system too): what lies below it is not in the tree. Only system
// calls, so it may run from a signal handler.
bool IsMountPoint(int directory, const char* name);

// Removes everything inside the directory open as `fd`, never following a link or entering
// another mount; allocates
// nothing, so it may run from a signal handler. What cannot be removed stays.
void RemoveContents(int fd, int depth);

// The host path of a directory handle opened by OpenDirectory or OpenSubdirectory ("" for
// another descriptor), so the alias table of a directory changed through it can be dropped.
std::string HostPathOfHandle(int fd);
// Drops the alias table of a directory changed through its handle: its next search reads it.
void DirectoryChanged(int directory);

// Remembers the name a user typed for a path component that does not exist yet, by the host
// path its upper-cased form would name (parent + "/" + upper case), so the entry is made as
// typed (case kept, any valid host name).
void RememberTypedName(const std::string& key, const std::string& typed);

// Tells the installed work hook how far a long read got, every so many entries; false when
// the read is to stop.
bool KeepReading(std::uint64_t entries);

// Finishes opening a file for reading: refuses anything but a regular file (closing it), and
// fills `stamp` (may be null) from what was opened. The handle, or -1.
int FinishOpen(int fd, struct FileStamp* stamp);
// A file's stamp from what the host says of it.
void FillStamp(const struct stat& st, FileStamp& stamp);

// The test seam of RenameEntryTo (SetRenameRaceHook): runs the hook, if any.
void BeforeNoReplaceRename();

// True when the current user may write the file (mode bits against uid and groups).
bool WritableByUser(const struct stat& st);
// The same for the effective user `euid` (geteuid), for a walk that asks for it once.
bool WritableByUser(const struct stat& st, uid_t euid);

}  // namespace dos::detail
