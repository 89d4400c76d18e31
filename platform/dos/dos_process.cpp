// Finding and running child programs without a shell.
//
// posix_spawn starts the program found by name, so the argument vector reaches it exactly;
// the layer's own descriptors are close-on-exec, so the child inherits only 0-2 (and whatever
// the caller deliberately made inheritable).
#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_program.h"
#include "platform/names83/names83.h"

// Resolves a DOS program name to a host executable, runs it without a shell and turns its end into
// one integer. A spawn first resolves argv[0]: names with a backslash or colon go through the DOS
// path mapping, bare names are searched through the helper directories and then PATH, where the
// first directory with a match wins. The child gets this process's environment as it stands at the
// spawn, so variables and the drive table must be set before it. The wait either blocks or
// alternates short pauses with the caller's callback.
extern char** environ;

namespace dos {
namespace {

// Directories usually carry execute permission too, hence the regular-file test; stat follows
// links, so a link to a program counts.
bool IsProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// 0: the name ignoring case; 1: the name without or with its DOS extension; -1: no match.
int MatchRank(const std::string& hostUpper, const std::string& wanted) {
  if (hostUpper == wanted) return 0;
  auto endsWith = [](const std::string& s, std::string_view tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (std::string_view ext : {".EXE", ".COM"}) {
    // Wanted "PKUNZIP.EXE" is cut to "PKUNZIP" and so matches the host file pkunzip.
    if (endsWith(wanted, ext) && hostUpper == wanted.substr(0, wanted.size() - ext.size())) return 1;
    // Wanted "LHA" matches "LHA.EXE": 7 characters are 3 plus 4, the front is equal and the tail
    // is ".EXE". A wanted name that has a dot gets no extension added.
    if (wanted.find('.') == std::string::npos && hostUpper.size() == wanted.size() + ext.size() &&
        hostUpper.compare(0, wanted.size(), wanted) == 0 && endsWith(hostUpper, ext))
      return 1;
  }
  return -1;
}

std::optional<std::string> FindIn(const std::string& dirPath, const std::string& wanted) {
  DIR* dir = opendir(dirPath.c_str());
  if (!dir) return std::nullopt;
  std::string best;
  // One worse than the worst matching rank, so the first usable match is accepted.
  int bestRank = 2;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    int rank = MatchRank(names83::UpperCase(name), wanted);
    // Equal ranks go to the name that sorts first by bytes, so the result does not depend on
    // readdir order: "LHA" wins over "lha".
    if (rank < 0 || rank > bestRank || (rank == bestRank && name >= best)) continue;
    std::string full = detail::JoinHost(dirPath, name);
    if (!IsProgram(full)) continue;
    best = name;
    bestRank = rank;
  }
  closedir(dir);
  if (best.empty()) return std::nullopt;
  return detail::JoinHost(dirPath, best);
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view name) {
  detail::EnsureInit();
  if (name.empty()) {
    FailWith(kFileNotFound);
    return std::nullopt;
  }
  if (name.find_first_of("\\:") != std::string_view::npos) {
    std::optional<std::string> host = ToHostPath(name);
    if (host && IsProgram(*host)) return host;
    // Replaces whatever error the path mapping set, so a missing drive also reports file not found
    // here.
    FailWith(kFileNotFound);
    return std::nullopt;
  }
  if (name.find('/') != std::string_view::npos) {
    FailWith(kFileNotFound);
    return std::nullopt;
  }
  std::string wanted = names83::UpperCase(name);
  // The program's own helpers first: beside it, then where an installation keeps them.
  std::vector<std::string> dirs = HelperDirectories();
  if (const char* path = getenv("PATH")) {
    std::string_view rest = path;
    for (;;) {
      std::size_t end = rest.find(':');
      std::string_view dir = rest.substr(0, end);
      // An empty PATH element means the current directory.
      dirs.emplace_back(dir.empty() ? "." : std::string(dir));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  for (const std::string& dir : dirs)
    if (auto found = FindIn(dir, wanted)) return found;
  FailWith(kFileNotFound);
  return std::nullopt;
}

int Spawn(const std::vector<std::string>& argv, const std::function<bool()>& keepWaiting) {
  if (argv.empty()) return FailWith(kInvalidArgument);
  std::optional<std::string> program = FindProgram(argv[0]);
  if (!program) return -1;
  detail::ExportDriveTable();

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings of argv, which outlive the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, so they must be reset explicitly.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCHLD, SIGXFSZ})
    sigaddset(&defaults, sig);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  int rc = posix_spawn(&pid, program->c_str(), nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) return FailWith(FromErrno(rc));

  int status;
  if (keepWaiting) {
    // Asked now and then; a no stops the child, which the archivers clean up after. The
    // child's end wakes the wait at once (its pidfd turns readable), not at the next 50 ms.
    bool stopped = false;
    // Where the kernel refuses this call the result is -1, and the loop falls back to plain
    // sleeps.
    int childEnd = int(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
      pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) {
        // Saved first, because close may overwrite errno.
        int why = errno;
        if (childEnd >= 0) close(childEnd);
        return Fail(why);
      }
      // After the first refusal the callback is not asked again and SIGTERM is not repeated, but
      // the loop still runs until the child is reaped.
      if (!stopped && !keepWaiting()) {
        kill(pid, SIGTERM);
        stopped = true;
      }
      if (childEnd >= 0) {
        struct pollfd end = {childEnd, POLLIN, 0};
        poll(&end, 1, 50);
      } else {
        struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
      }
    }
    if (childEnd >= 0) close(childEnd);
  } else {
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return Fail(errno);
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

}  // namespace dos

void dos::SetChildVariable(const char* name, const char* value) { setenv(name, value, 1); }
