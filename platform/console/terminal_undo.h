// The terminal backend's record of the modes it switched on (see terminal_restore.h).
//
// Only the backend includes this: it saves the tty modes before changing them and adds the
// bytes that undo each output mode right when it switches that mode on.
#pragma once

#include <termios.h>

namespace console {

// Remembers the tty and its modes before the first change; RestoreTerminal puts them back.
void RecordTtyModes(int fd, const struct termios& saved);
// Adds bytes (e.g. "leave alternate screen") written by RestoreTerminal, latest first.
void RecordOutputUndo(const char* bytes);
// Forgets all undos: the backend restored the terminal in its orderly way.
void ForgetUndos();

}  // namespace console
