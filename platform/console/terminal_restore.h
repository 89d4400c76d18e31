// Leaving the terminal usable on every way out, and cleanups for the exit signals.
//
// Each terminal mode the terminal backend switches on (raw keyboard, the full-screen
// alternate screen, hidden cursor, colours) has its undo recorded at the same moment, as
// prepared bytes and the saved tty modes. RestoreTerminal runs those undos using only write()
// and tcsetattr(), so it is safe from a signal handler and from a fatal error path, and it
// does nothing when there is nothing to undo.
//
// SIGTERM, SIGHUP and SIGINT (which only arrive from outside: the keyboard's Ctrl-C is a key)
// restore the terminal, run the cleanups registered with AtSignalExit (the DOS layer's
// temporary directory, for one) and end the process by the same signal.
//
// Usage:
//   console::AtSignalExit(RemoveTemporaryDirectory);
//   SetFatalRestoreHook(console::RestoreTerminal);   // FatalError restores before reporting
#pragma once

namespace console {

// Undoes every terminal mode still switched on. Idempotent; async-signal-safe.
void RestoreTerminal();

// Registers a cleanup run (once, in registration order) when an exit signal ends the process.
// Installs the signal handlers if they are not installed yet. At most 16 cleanups.
void AtSignalExit(void (*cleanup)());

// Runs the cleanups registered with AtSignalExit (once; later calls do nothing). For a way
// out that must not run the program's static destructors (the terminal cannot be used).
void RunExitCleanups();

// Installs the handlers for SIGTERM, SIGHUP and SIGINT (not for a signal that is ignored, as
// under nohup). Called by AtSignalExit and by taking over the terminal; harmless twice.
void InstallExitSignalHandlers();

}  // namespace console
