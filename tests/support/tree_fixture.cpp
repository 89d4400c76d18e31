// Fixture trees: host files with fixed stamps, sizes and modes, and archives made by zip.
#include "tree_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

// Builds a directory tree under a fresh temporary root and deletes it with the object. The methods
// that create entries make the parents, write the entry, set its stamp and then let Restamp() put
// back the times recorded in dirStamps_ for the directories above, because a new entry changes its
// directory's modification time. Failures are collected in error_ rather than thrown, and without
// a root the creating methods do nothing. Zip() stages its members with the same methods before
// running zip, and the last methods turn the tree into environment entries for the program under
// test.
extern char** environ;

namespace tevtest {

namespace {

namespace fs = std::filesystem;

// Shared by all fixtures of the process, so no two archives use the same staging name.
std::atomic<int> stage_counter{0};

// True when `ancestor` is `path` or a directory above it (both relative, "/" separated).
bool IsAncestorOrSelf(const std::string& ancestor, const std::string& path) {
  // The empty path is the root, which lies above everything.
  if (ancestor.empty()) return true;
  if (path.compare(0, ancestor.size(), ancestor) != 0) return false;
  // The next character must be a slash: "a/b" is above "a/b/c" but not above "a/bc".
  return path.size() == ancestor.size() || path[ancestor.size()] == '/';
}

bool WriteBytes(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, so that an error in writing out the last buffer is seen as well.
  out.close();
  return static_cast<bool>(out);
}

// Runs a program found through PATH in directory `cwd` with TZ=UTC and waits for it; its
// output goes to `log`. Returns the exit code, or -1 if it could not run.
int RunIn(const std::string& cwd, const std::vector<std::string>& argv, const std::string& log) {
  std::vector<std::string> env;
  // An inherited TZ is dropped rather than left beside the new one. zip stores local DOS times, so
  // UTC makes the archive's stamps the same on every machine.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TZ=", 3) != 0) env.emplace_back(*e);
  env.emplace_back("TZ=UTC");
  std::vector<char*> envp;
  // The pointers are taken once env is complete; adding entries later could move the strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in this order: standard error copies the log opened here, and a relative log
  // name is resolved before the change of directory.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A signal handler may interrupt the wait, which then has to be repeated to get the status.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadWhole(const std::string& hostPath) {
  // A file that cannot be opened gives an empty string.
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TreeFixture::TreeFixture(const std::string& tag) {
  // An empty TMPDIR counts as unset.
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tev-" +
                      tag + "-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with a closing null.
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    Fail("cannot make a temporary directory from " + templ + ": " + std::strerror(errno));
    return;
  }
  root_ = buffer.data();
  // Has to follow the setting of root_, as Dir() does nothing while that is empty.
  Dir("tmp");
}

TreeFixture::~TreeFixture() {
  if (root_.empty()) return;
  // Give write permission back first, so that read-only directories can be emptied. The walk
  // never follows links, so nothing outside the fixture is touched.
  std::error_code ec;
  chmod(root_.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The walk enters a directory only at the next increment, after this chmod has made it
    // readable.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(root_, ec);
}

std::string TreeFixture::Host(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

void TreeFixture::Fail(const std::string& what) {
  // Messages pile up one per line, so a first failure is not hidden by those that follow from it.
  if (!error_.empty()) error_ += "\n";
  error_ += what;
}

// Turns "2024-03-05 10:20:30" into seconds, reading it as UTC whatever the local zone. %n holds
// the number of characters used, 19 here, and must equal the length, so trailing text gives -1.
// struct tm counts years from 1900 and months from 0: 124 and 2 in this example.
long long TreeFixture::UtcSeconds(const std::string& stamp) {
  std::tm tm{};
  int n = 0;
  if (std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &n) != 6 ||
      static_cast<size_t>(n) != stamp.size())
    return -1;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<long long>(timegm(&tm));
}

void TreeFixture::SetTime(const std::string& hostPath, long long seconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = 0;
  // Access and modification time are set alike; for a symbolic link it is the link's own time.
  times[1] = times[0];
  if (utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    Fail("cannot set the time of " + hostPath + ": " + std::strerror(errno));
}

void TreeFixture::Restamp(const std::string& relative) {
  // The order does not matter: setting a directory's time leaves its parent's modification time
  // alone.
  for (const auto& [dir, seconds] : dirStamps_)
    if (dir != relative && IsAncestorOrSelf(dir, relative)) SetTime(Host(dir), seconds);
}

// Parents made here carry the current time until Dir() or Stamp() gives them one.
void TreeFixture::MakeParents(const std::string& relative) {
  size_t slash = relative.rfind('/');
  if (slash == std::string::npos) return;
  std::error_code ec;
  fs::create_directories(Host(relative.substr(0, slash)), ec);
  if (ec) Fail("cannot make the parents of " + Host(relative) + ": " + ec.message());
}

void TreeFixture::Dir(const std::string& relative, const std::string& stamp) {
  if (root_.empty()) return;
  std::error_code ec;
  fs::create_directories(Host(relative), ec);
  if (ec) Fail("cannot make " + Host(relative) + ": " + ec.message());
  // An empty stamp leaves the time as it is and records nothing.
  if (!stamp.empty()) Stamp(relative, stamp);
  Restamp(relative);
}

void TreeFixture::File(const std::string& relative, long long size, const std::string& stamp) {
  static const char kPattern[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size));
  // The pattern has 37 characters, 36 digits and letters and a newline; sizeof also counts the
  // closing null, hence the - 1. A size of 40 gives one full line and then "012".
  for (long long i = 0; i < size; ++i) bytes += kPattern[i % (sizeof kPattern - 1)];
  TextFile(relative, bytes, stamp);
}

void TreeFixture::TextFile(const std::string& relative, const std::string& content,
                           const std::string& stamp) {
  if (root_.empty()) return;
  MakeParents(relative);
  if (!WriteBytes(Host(relative), content)) Fail("cannot write " + Host(relative));
  Stamp(relative, stamp);
  Restamp(relative);
}

void TreeFixture::Fifo(const std::string& relative, const std::string& stamp) {
  if (root_.empty()) return;
  MakeParents(relative);
  if (mkfifo(Host(relative).c_str(), 0644) != 0)
    Fail("cannot make the pipe " + Host(relative) + ": " + std::strerror(errno));
  // Works on the path without opening the pipe, so it does not block for want of a reader.
  Stamp(relative, stamp);
  Restamp(relative);
}

void TreeFixture::Stamp(const std::string& relative, const std::string& stamp) {
  long long seconds = UtcSeconds(stamp);
  if (seconds < 0) {
    Fail("bad stamp \"" + stamp + "\" for " + relative);
    return;
  }
  SetTime(Host(relative), seconds);
  struct stat st;
  // Only directories are recorded, since adding entries changes their times later. lstat keeps a
  // link to a directory out, and a second stamp replaces the first.
  if (lstat(Host(relative).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    auto known = std::find_if(dirStamps_.begin(), dirStamps_.end(),
                              [&](const auto& entry) { return entry.first == relative; });
    if (known != dirStamps_.end())
      known->second = seconds;
    else
      dirStamps_.emplace_back(relative, seconds);
  }
}

void TreeFixture::ReadOnly(const std::string& relative) {
  struct stat st;
  // The mask clears the three write bits and keeps the rest: 0644 becomes 0444, 0755 becomes 0555.
  // A user other than root can then add nothing to such a directory, so fill it first.
  if (lstat(Host(relative).c_str(), &st) != 0 ||
      chmod(Host(relative).c_str(), st.st_mode & 07555) != 0)
    Fail("cannot make " + Host(relative) + " read-only: " + std::strerror(errno));
}

// Call it after the tree is built, as entries made later belong to the tests' own user. lchown
// changes a link itself, not its target.
void TreeFixture::GiveTo(int user) {
  if (root_.empty()) return;
  auto give = [&](const std::string& path) {
    if (lchown(path.c_str(), uid_t(user), gid_t(user)) != 0)
      Fail("cannot give " + path + " to user " + std::to_string(user) + ": " +
           std::strerror(errno));
  };
  give(root_);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    give(it->path().string());
  if (ec) Fail("cannot walk " + root_ + ": " + ec.message());
}

void TreeFixture::Zip(const std::string& relative, const std::vector<ZipMember>& members,
                      const std::string& stamp) {
  if (root_.empty()) return;
  // The members are written with their stamps in a staging directory outside every drive,
  // and zipped from there under their relative names.
  const std::string stage = "stage" + std::to_string(stage_counter.fetch_add(1));
  std::vector<std::string> tops;
  for (const ZipMember& m : members) {
    // A name ending in "/" stands for a directory, and its content is not used.
    const bool isDir = !m.name.empty() && m.name.back() == '/';
    const std::string name = isDir ? m.name.substr(0, m.name.size() - 1) : m.name;
    if (isDir)
      Dir(stage + "/" + name, m.stamp);
    else
      TextFile(stage + "/" + name, m.content, m.stamp);
    // "docs/a.txt" gives "docs"; a name without a slash is its own top. Each top is listed once,
    // as -r brings in what lies below.
    const std::string top = name.substr(0, name.find('/'));
    if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
  }
  MakeParents(relative);
  std::error_code ec;
  fs::remove(Host(relative), ec);  // zip would add to an existing archive
  // -X leaves out extra file attributes such as user ids. The names in tops are relative because
  // zip runs inside the staging directory.
  std::vector<std::string> argv = {"zip", "-X", "-q", "-r", Host(relative)};
  argv.insert(argv.end(), tops.begin(), tops.end());
  const std::string log = Host(stage + ".log");
  int rc = RunIn(Host(stage), argv, log);
  // The log is read here, before it is removed below.
  if (rc != 0)
    Fail("zip of " + Host(relative) + " failed (" + std::to_string(rc) + "): " + ReadWhole(log));
  fs::remove_all(Host(stage), ec);
  fs::remove(log, ec);
  // The staging directories are gone, so their recorded times go too.
  dirStamps_.erase(std::remove_if(dirStamps_.begin(), dirStamps_.end(),
                                  [&](const auto& e) { return IsAncestorOrSelf(stage, e.first); }),
                   dirStamps_.end());
  // Without an archive there is nothing to stamp, and trying would only add a second error.
  if (rc == 0) Stamp(relative, stamp);
  Restamp(relative);
}

// With root /tmp/r, C mapped to "c" and D to "d" give "DOSDRIVES=C=/tmp/r/c;D=/tmp/r/d".
std::string TreeFixture::DosDrives(const std::vector<std::pair<char, std::string>>& drives) const {
  std::string table;
  for (const auto& [letter, relative] : drives) {
    if (!table.empty()) table += ";";
    table += std::string(1, letter) + "=" + Host(relative);
  }
  return "DOSDRIVES=" + table;
}

std::vector<std::string> TreeFixture::ProgramEnv(
    const std::vector<std::pair<char, std::string>>& drives) const {
  // The program reads times in the zone the stamps were written in.
  return {"TZ=UTC", "TMPDIR=" + TempDir(), DosDrives(drives)};
}

TmuxOptions TreeFixture::Options(TmuxOptions options,
                                 const std::vector<std::pair<char, std::string>>& drives) const {
  // Added behind the caller's own entries; TmuxSession passes them to env in order, so for a
  // repeated name the one added here wins.
  for (const std::string& entry : ProgramEnv(drives)) options.Env(entry);
  return options;
}

std::vector<std::string> TreeFixture::Entries(const std::string& hostDir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(hostDir, ec); !ec && it != fs::end(it); it.increment(ec))
    names.push_back(it->path().filename().string());
  // Directory order is unspecified, so sorting lets tests compare the list directly. A directory
  // that cannot be read gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tevtest
