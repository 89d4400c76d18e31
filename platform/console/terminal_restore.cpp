// The undo record, the emergency restore and the exit-signal handlers.
//
// Everything lives in fixed static storage so the signal path allocates nothing. The undo
// bytes are kept as a stack of strings in one buffer and written from the latest to the
// first, mirroring the order in which the modes were switched on.
#include "platform/console/terminal_restore.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/console/terminal_undo.h"

namespace console {

namespace {

constexpr int kMaxUndos = 16;
constexpr size_t kUndoBytes = 512;
constexpr int kMaxCleanups = 16;

volatile sig_atomic_t tty_armed = 0;
int tty_fd = -1;
struct termios tty_saved;

char undo_buffer[kUndoBytes];
size_t undo_start[kMaxUndos];
size_t undo_length[kMaxUndos];
volatile sig_atomic_t undo_count = 0;
size_t undo_used = 0;

void (*cleanups[kMaxCleanups])();
int cleanup_count = 0;
volatile sig_atomic_t cleanups_ran = 0;
bool handlers_installed = false;

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return;  // nothing more can be done on this path
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void OnExitSignal(int sig) {
  RestoreTerminal();
  RunExitCleanups();
  // The handler was installed with SA_RESETHAND | SA_NODEFER: the default action ends us now.
  raise(sig);
  _exit(128 + sig);
}

}  // namespace

void RecordTtyModes(int fd, const struct termios& saved) {
  tty_fd = fd;
  tty_saved = saved;
  tty_armed = 1;
}

void RecordOutputUndo(const char* bytes) {
  if (bytes == nullptr) return;
  size_t n = strlen(bytes);
  if (n == 0 || undo_count >= kMaxUndos || undo_used + n > kUndoBytes) return;
  memcpy(undo_buffer + undo_used, bytes, n);
  undo_start[undo_count] = undo_used;
  undo_length[undo_count] = n;
  undo_used += n;
  undo_count = undo_count + 1;
}

void ForgetUndos() {
  undo_count = 0;
  undo_used = 0;
  tty_armed = 0;
}

void RestoreTerminal() {
  // Each undo is taken off the record before it runs, so a second call (say from a signal
  // arriving during the first) does not repeat it.
  while (undo_count > 0) {
    int i = undo_count - 1;
    undo_count = i;
    if (tty_fd >= 0) WriteAll(tty_fd, undo_buffer + undo_start[i], undo_length[i]);
  }
  undo_used = 0;
  if (tty_armed) {
    tty_armed = 0;
    tcsetattr(tty_fd, TCSANOW, &tty_saved);
  }
}

void RunExitCleanups() {
  if (cleanups_ran) return;
  cleanups_ran = 1;
  for (int i = 0; i < cleanup_count; ++i) cleanups[i]();
}

void AtSignalExit(void (*cleanup)()) {
  InstallExitSignalHandlers();
  if (cleanup == nullptr || cleanup_count >= kMaxCleanups) return;
  for (int i = 0; i < cleanup_count; ++i)
    if (cleanups[i] == cleanup) return;
  cleanups[cleanup_count++] = cleanup;
}

void InstallExitSignalHandlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnExitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace console
