// A request to stop, sent to the archiver as a signal (SIGTERM, SIGINT or SIGHUP).
//
// The program may stop a long extraction. The signal only records the request and breaks a
// blocking wait (the handler is installed without SA_RESTART); the work then stops at its
// next write or wait, and every output in progress is removed the ordinary way, so a stopped
// archiver leaves no partial file, no scratch directory and no unar child behind.
//
//   InstallStopHandlers();
//   ...
//   if (StopRequested()) return Fail(...);
#pragma once

namespace dosarc {

void InstallStopHandlers();
bool StopRequested();

// The signal that stopped the work (0: none), passed on to a child so it stops too.
int StopSignal();

}  // namespace dosarc
