// Fatal errors: the end of the program when one of its own invariants is broken.
//
// A broken user count, an unimplemented virtual operation or an exhausted heap leaves the
// object graph in a state nothing can trust, so FatalError reports the failure on standard
// error and ends the process at once with exit code 3: no destructors, no exit handlers.
// Before writing, it calls the restore hook that the console layer registers, so the
// terminal is back in its normal modes and the report is readable in the shell.
#pragma once

// Writes "\n\aFatal Error: " + message + "\n" (the message part only when not null), then
// "Abnormal program termination\r\n", and ends the process with exit code 3.
[[noreturn]] void FatalError(const char* message);

// The body of virtual operations that a class family declares and a class leaves undefined.
[[noreturn]] void UndefinedVirtual();

// Registers the function that returns the terminal to its normal modes; FatalError calls it
// (once) before it writes the report. Null removes it.
void SetFatalRestoreHook(void (*hook)());
