// The program's own writes to standard error, held back while the screen is taken over.
//
// A report written to standard error while the panes own the terminal would scribble over
// them, so such writes are collected here and written out once the screen is given back.
// FatalError does not use this: it restores the terminal first and writes directly.
#pragma once
#include <ostream>

// The stream to write such reports to.
std::ostream& DeferredErrors();
// While holding is on, DeferredErrors collects; turning it off writes what was collected.
void HoldErrors(bool holding);
// Writes what was collected (also at normal exit).
void FlushDeferredErrors();
