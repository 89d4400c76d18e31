/*
 * Asks isatty about descriptor 1; a closed one counts as no terminal.
 */
#include "platform/dos/dos_stdout.h"

#include <unistd.h>

namespace dos {

bool StandardOutputIsTerminal() { return isatty(1) == 1; }

}  // namespace dos
