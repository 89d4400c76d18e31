// Running the installed stand-in archivers on fixture archives, and reading their listings
// the way the program's archive-type table does.
//
// Each test gets its own scratch tree mounted as drive D: (DOSDRIVES, passed to the child
// only), so archives, list files and destinations have DOS paths like D:\A.ZIP.
//
//   Scratch s;
//   RunResult r = RunArchiver("PKUNZIP.EXE", {"-v", "D:\\A.ZIP"}, s);
//   std::vector<ListedEntry> entries = ParseListing(Table(Dialect::Zip), r.output);
#pragma once
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace archivers_test {

// A private directory tree for one test, removed afterwards.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::string root_;
};

struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error, as the program captures them
};

// Runs `program` (a file of the build directory, or any path) under the name `argv0` with
// `args`, in host directory `cwd`, with D: mounted at the scratch root.
RunResult RunArchiver(const std::string& program, const std::vector<std::string>& args, const Scratch& scratch,
                      const std::string& cwd = "", const std::string& argv0 = "");

// RunArchiver that calls `whileRunning` with the child's process id once it has started, before
// waiting for it (a test that stops the child sends it a signal there).
RunResult RunArchiverWatched(const std::string& program, const std::vector<std::string>& args, const Scratch& scratch,
                             const std::string& cwd, const std::function<void(int)>& whileRunning,
                             const std::string& argv0 = "");

// Runs a fixture tool (zip, lha, arc) in `cwd`; true when it exited with 0.
bool RunTool(const std::vector<std::string>& argv, const std::string& cwd);

// Writes a file (making parent directories) and sets its modification time to the local time given.
void WriteFile(const std::string& path, const std::string& data);
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);
void SetModified(const std::string& path, std::time_t when);
std::string ReadFile(const std::string& path);
std::optional<std::time_t> Modified(const std::string& path);
bool Exists(const std::string& path);

// One row of the program's archive-type table: where the words of an entry stand.
struct TableRow {
  const char* program;
  const char* listOption;
  const char* heading;
  const char* separator;
  int linesPerEntry, lengthWord, dateWord, yearWord, monthWord, dayWord, timeWord, attributeWord, nameWord;
  const char* endSeparator;
};
extern const TableRow kArc, kLzh, kZip, kZoo;

// An entry as the table reads it: the name upper-cased with "/" as "\", the length, the date
// decoded with two-digit years 80-99 as 1980-1999 and 00-79 as 2000-2079, hours and minutes,
// and the attribute letters found.
struct ListedEntry {
  std::string name;
  unsigned long long length = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::string attributes;  // the attribute word, upper-cased
  std::vector<std::string> words;
};

// Parses `listing` by `row`; none when the heading and separator lines are missing or an entry
// is cut off, so a format fault shows as a failed parse.
std::optional<std::vector<ListedEntry>> ParseListing(const TableRow& row, const std::string& listing);

}  // namespace archivers_test
