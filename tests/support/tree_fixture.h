// Fixture trees for tests that run the real program: files and directories of chosen sizes,
// contents, time stamps and attributes, and ZIP archives made by Debian's zip, all inside one
// fresh temporary directory that the destructor removes.
//
// Time stamps are written "YYYY-MM-DD HH:MM:SS" and set as UTC; a program that is to show them
// runs with TZ=UTC (ProgramEnv gives it), so every run sees the same wall-clock times whatever
// the machine's zone. A directory keeps its stamp although entries are made inside it later:
// the fixture sets it again after every change below it. Attributes follow the DOS layer:
// read-only is "not writable" (chmod a-w), hidden is a leading dot in the host name.
//
//   tevtest::TreeFixture tree("lists");
//   tree.Dir("d/A/SUB", "1995-02-03 04:05:06");
//   tree.File("d/A/SAME.DAT", 96, "1993-02-03 04:05:06");
//   tree.TextFile("d/A/README.TXT", "hello\n", "1994-05-01 12:30:44");
//   tree.Zip("d/A/ARCH.ZIP", {{"M1.TXT", "0123456789", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
//   tevtest::TmuxSession tev({TEV_BINARY_DIR "/tev", "A"},
//       tree.Options(tevtest::TmuxOptions().Cwd(tree.Host("d")), {{'D', "d"}}));
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/tmux_harness.h"

namespace tevtest {

// One member of a fixture archive: its name inside the archive ("SUB/X.TXT" makes a
// subdirectory), its bytes and its stamp.
struct ZipMember {
  std::string name;
  std::string content;
  std::string stamp;
};

class TreeFixture {
 public:
  // Makes a fresh directory under $TMPDIR (or /tmp) named after the tag.
  explicit TreeFixture(const std::string& tag);
  ~TreeFixture();
  TreeFixture(const TreeFixture&) = delete;
  TreeFixture& operator=(const TreeFixture&) = delete;

  // False when the temporary directory could not be made; Error() says why. Every later
  // failure (a missing parent, zip not installed) is recorded in Error() too.
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  const std::string& Root() const { return root_; }
  // The host path of a path relative to the root ("" gives the root).
  std::string Host(const std::string& relative) const;

  // A directory (parents made as needed, without stamps of their own); with a stamp, it keeps
  // that modification time whatever is made inside it afterwards.
  void Dir(const std::string& relative, const std::string& stamp = "");
  // A file of exactly `size` bytes of a repeating printable pattern.
  void File(const std::string& relative, long long size, const std::string& stamp);
  // A file with exactly these bytes.
  void TextFile(const std::string& relative, const std::string& content, const std::string& stamp);
  // A named pipe (the DOS layer shows it with the system attribute; it cannot be opened as a
  // file).
  void Fifo(const std::string& relative, const std::string& stamp);
  // Takes write permission away from everyone (the DOS layer shows it as read-only).
  void ReadOnly(const std::string& relative);
  // Hands every entry of the fixture (the root included) to a user and group id, so that a
  // program run as that user (TmuxOptions::User) owns the tree. Needs root; call it last, as
  // entries made afterwards belong to the tests' own user.
  void GiveTo(int user);
  // A ZIP archive of the members, made by `zip -X` (no extra fields, so the members carry only
  // their DOS stamps); the archive file gets `stamp`.
  void Zip(const std::string& relative, const std::vector<ZipMember>& members,
           const std::string& stamp);
  // Sets a path's modification time again (and remembers it, for a directory).
  void Stamp(const std::string& relative, const std::string& stamp);

  // "DOSDRIVES=D=<root>/d;E=<root>/e" for the given drive letters and relative directories.
  std::string DosDrives(const std::vector<std::pair<char, std::string>>& drives) const;
  // The program's environment: TZ=UTC, TMPDIR inside the fixture (TempDir), the drive table.
  std::vector<std::string> ProgramEnv(const std::vector<std::pair<char, std::string>>& drives) const;
  // The same entries added to a set of tmux options.
  TmuxOptions Options(TmuxOptions options,
                      const std::vector<std::pair<char, std::string>>& drives) const;
  // The directory given to the program as TMPDIR (made at construction, outside every drive).
  std::string TempDir() const { return Host("tmp"); }
  // The names of the entries of a host directory, sorted ("." and ".." left out).
  static std::vector<std::string> Entries(const std::string& hostDir);

  // Seconds since the epoch for "YYYY-MM-DD HH:MM:SS" read as UTC; -1 if it does not parse.
  static long long UtcSeconds(const std::string& stamp);

 private:
  void Fail(const std::string& what);
  void MakeParents(const std::string& relative);
  void SetTime(const std::string& hostPath, long long seconds);
  // Sets again the stamps of the stamped directories on the way to a changed path.
  void Restamp(const std::string& relative);

  std::string root_;
  std::string error_;
  std::vector<std::pair<std::string, long long>> dirStamps_;  // relative path, seconds
};

}  // namespace tevtest
