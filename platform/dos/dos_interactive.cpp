// Interactive children: posix_spawnp with the terminal's interrupt keys ignored meanwhile.
#include "platform/dos/dos_interactive.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"

// Spawns one foreground program, waits for it and folds its outcome into one int; signal
// dispositions are process-wide, so they are saved before the spawn and put back on both the
// failed and the finished path.
extern char** environ;

namespace dos {

int SpawnOnTerminal(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return FailWith(kFileNotFound);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings of argv, which outlive the wait.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The keys the child takes reach the whole foreground group: this program waits them out.
  struct sigaction ignore{}, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, so without this reset the child would inherit the
  // SIG_IGN set above and Ctrl-C could not interrupt it.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCHLD})
    sigaddset(&defaults, sig);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  // The error number comes back as the return value, not in errno.
  const int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  int result;
  if (rc != 0) {
    result = Fail(rc);
  } else {
    int status = 0;
    int waited;
    // A handler for some other signal can interrupt the wait; giving up then would leave the child
    // running and unreaped.
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited < 0) {
      result = Fail(errno);
    } else if (WIFEXITED(status)) {
      result = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      // A child ended by SIGINT (2) gives 130.
      result = 128 + WTERMSIG(status);
    } else {
      result = 128;
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace dos
