// Spawning helpers with posix_spawnp. Standard output comes back through a pipe; standard
// error goes to an anonymous temporary file, so a chatty child can never block on a second
// full pipe while we read the first.
#include "archivers/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "archivers/stop_request.h"

extern char** environ;

namespace dosarc {
namespace {

// Reads `fd` to its end. With a child given, a stop request is passed on to it (once), and
// reading goes on until the child has closed its end.
std::string ReadAll(int fd, pid_t child = 0) {
  std::string out;
  char buffer[16 * 1024];
  bool passedOn = false;
  while (true) {
    if (child > 0 && !passedOn && StopRequested()) {
      kill(child, StopSignal());
      passedOn = true;
    }
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  return out;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv) {
  ChildResult result;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.startError = errno;
    return result;
  }
  std::FILE* errFile = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errFile ? fileno(errFile) : pipeFds[1], 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    if (errFile) std::fclose(errFile);
    result.startError = rc;
    return result;
  }
  result.started = true;
  result.output = ReadAll(pipeFds[0], pid);
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (errFile) {
    lseek(fileno(errFile), 0, SEEK_SET);
    result.errors = ReadAll(fileno(errFile));
    std::fclose(errFile);
  }
  return result;
}

}  // namespace dosarc
