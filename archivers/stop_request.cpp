// Recording a stop request (see stop_request.h).
#include "archivers/stop_request.h"

#include <signal.h>

#include <initializer_list>

namespace dosarc {
namespace {

volatile sig_atomic_t stopSignal = 0;

void Record(int signal) { stopSignal = signal; }

}  // namespace

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = Record;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read or wait returns with EINTR
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return stopSignal != 0; }

int StopSignal() { return stopSignal; }

}  // namespace dosarc
