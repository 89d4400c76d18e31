// The archiver test harness (see archiver_harness.h).
#include "tests/archivers/archiver_harness.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Starts archivers and fixture tools as child processes over a private directory tree and turns a
// printed listing back into entries. The archiver runners and the tool runner all end in Spawn;
// the archiver runners add the DOSDRIVES mapping that makes the scratch root drive D:.
// ParseListing then walks the captured text by the word positions of a TableRow, so one loop
// serves four listing formats. The small file helpers prepare fixtures before a run and examine
// what it left.
extern char** environ;

namespace archivers_test {

// With a date word set, the year, month and day columns are positions inside that word: "07-01-24"
// is month 1, day 2, year 3 here. A zero column means the listing has no such word.
const TableRow kArc{"PKUNPAK.EXE", "-v", "Length", "------", 1, 2, 6, 3, 1, 2, 7, 0, 1, "------"};
// Words are counted across both lines of an entry, so the name alone on the first line is word 1
// and the length that opens the second is word 2.
const TableRow kLzh{"LHA.EXE", "v", "Name  ", "-----------", 2, 2, 5, 1, 2, 3, 6, 7, 1, "-----------"};
const TableRow kZip{"PKUNZIP.EXE", "-v", "Length", "------", 1, 1, 5, 3, 1, 2, 6, 8, 9, "------"};
// The date word is 0 because the date is printed as three words: in "12 Mar 94" the day, month and
// year are words 4, 5 and 6.
const TableRow kZoo{"ZOO.EXE", "l", "Length", "--------", 1, 1, 0, 6, 5, 4, 7, 0, 8, "--------"};

Scratch::Scratch() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tev-archivers-XXXXXX";
  // mkdtemp fills in the X's in place. If it fails, root_ stays empty and the destructor removes
  // nothing.
  if (mkdtemp(pattern.data())) root_ = pattern;
}

Scratch::~Scratch() {
  std::error_code ec;
  if (!root_.empty()) {
    // Read-only fixtures would stop the removal of their directory's entries.
    for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
      if (!e.is_symlink()) std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                                        std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
}

namespace {

struct Spawned {
  int exitCode = -1;
  std::string output;
};

// Sends both output streams to a temporary file instead of a pipe, so a talkative child can't
// block on a full pipe while the parent is in whileRunning or waitpid. exitCode stays -1 when the
// child can't be started.
Spawned Spawn(const std::string& file, const std::vector<std::string>& argv, const std::string& cwd,
              const std::vector<std::string>& extraEnv, const std::function<void(int)>& whileRunning = nullptr) {
  Spawned result;
  std::vector<std::string> env;
  // An inherited variable gives way to one in extraEnv. The comparison takes in the "=", so
  // DOSDRIVES= does not also drop a longer name that starts the same way.
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& x : extraEnv)
      if (std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp, args;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // args and envp point into argCopy and env, so neither vector may change between here and the
  // spawn.
  std::vector<std::string> argCopy = argv;
  for (std::string& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);

  FILE* out = std::tmpfile();
  if (!out) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  int rc = file.find('/') == std::string::npos
               ? posix_spawnp(&pid, file.c_str(), &actions, nullptr, args.data(), envp.data())
               : posix_spawn(&pid, file.c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    // Before waitpid the child isn't reaped, so its process id can't have passed to another
    // process when the callback signals it.
    if (whileRunning) whileRunning(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::fflush(out);
  // The child wrote through the same file offset, which now stands at the end.
  std::rewind(out);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) result.output.append(buffer, n);
  std::fclose(out);
  return result;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Reads up to three numbers, with one separator of whatever kind between them: "14:05:22" gives
// 14, 5, 22, and "-" gives none.
std::vector<int> Numbers(const std::string& word) {
  std::vector<int> numbers;
  std::size_t i = 0;
  while (i < word.size() && numbers.size() < 3) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return numbers;
    int n = 0;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) n = n * 10 + (word[i++] - '0');
    numbers.push_back(n);
    ++i;  // any one separating character
  }
  return numbers;
}

int FullYear(int year) {
  if (year < 80) return 2000 + year;
  if (year < 100) return 1900 + year;
  return year;
}

}  // namespace

RunResult RunArchiver(const std::string& program, const std::vector<std::string>& args, const Scratch& scratch,
                      const std::string& cwd, const std::string& argv0) {
  return RunArchiverWatched(program, args, scratch, cwd, nullptr, argv0);
}

RunResult RunArchiverWatched(const std::string& program, const std::vector<std::string>& args, const Scratch& scratch,
                             const std::string& cwd, const std::function<void(int)>& whileRunning,
                             const std::string& argv0) {
  std::string file = program.find('/') == std::string::npos ? std::string(TEV_BINARY_DIR) + "/" + program : program;
  std::vector<std::string> argv{argv0.empty() ? file : argv0};
  argv.insert(argv.end(), args.begin(), args.end());
  Spawned s = Spawn(file, argv, cwd.empty() ? scratch.root() : cwd, {"DOSDRIVES=D=" + scratch.root()}, whileRunning);
  return {s.exitCode, s.output};
}

bool RunTool(const std::vector<std::string>& argv, const std::string& cwd) {
  return Spawn(argv[0], argv, cwd, {}).exitCode == 0;
}

void WriteFile(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

void SetModified(const std::string& path, std::time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<std::time_t> Modified(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::optional<std::vector<ListedEntry>> ParseListing(const TableRow& row, const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  std::size_t i = 0;
  while (true) {
    while (i < lines.size() && lines[i].find(row.heading) == std::string::npos) ++i;
    // The separator must stand on the line right after the heading; otherwise the search resumes
    // below it.
    if (i + 1 >= lines.size()) return std::nullopt;
    if (lines[i + 1].find(row.separator) != std::string::npos) break;
    ++i;
  }
  i += 2;
  std::vector<ListedEntry> entries;
  while (true) {
    if (i >= lines.size()) return entries;  // end of file ends the listing
    std::vector<std::string> first = Words(lines[i]);
    // The closing line starts with a word made wholly of dashes and at least as long as
    // endSeparator, so a lone "-" does not end the listing.
    if (!first.empty() && first[0].find_first_not_of('-') == std::string::npos &&
        first[0].find(row.endSeparator) != std::string::npos)
      return entries;
    ListedEntry e;
    for (int k = 0; k < row.linesPerEntry; ++k) {
      if (i >= lines.size()) return std::nullopt;
      for (std::string& w : Words(lines[i++]))
        if (e.words.size() < 9) e.words.push_back(w);
    }
    // Columns count from 1; column 0 and a column past the last word give an empty string.
    auto word = [&](int n) { return n >= 1 && n <= static_cast<int>(e.words.size()) ? e.words[n - 1] : std::string(); };
    e.name = word(row.nameWord);
    for (char& c : e.name) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (c == '/') c = '\\';
    }
    e.length = std::strtoull(word(row.lengthWord).c_str(), nullptr, 10);
    if (row.dateWord != 0) {
      std::vector<int> n = Numbers(word(row.dateWord));
      // Missing parts become 0, so an unreadable date shows as month 0, day 0.
      n.resize(3, 0);
      e.year = FullYear(n[row.yearWord - 1]);
      e.month = n[row.monthWord - 1];
      e.day = n[row.dayWord - 1];
    } else {
      e.day = std::atoi(word(row.dayWord).c_str());
      e.year = FullYear(std::atoi(word(row.yearWord).c_str()));
      static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
      std::string month = word(row.monthWord);
      // "Mar" stands at offset 6, and 6 / 3 + 1 is 3. An empty month is tested first because find
      // would place it at 0, as January.
      std::size_t at = month.empty() ? std::string::npos : kMonths.find(month);
      e.month = at == std::string::npos ? 0 : static_cast<int>(at / 3 + 1);
    }
    std::vector<int> t = Numbers(word(row.timeWord));
    // Seconds are cut off, and a missing time becomes -1, distinct from midnight.
    t.resize(2, -1);
    e.hour = t[0];
    e.minute = t[1];
    e.attributes = word(row.attributeWord);
    for (char& c : e.attributes) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    entries.push_back(e);
  }
}

}  // namespace archivers_test
