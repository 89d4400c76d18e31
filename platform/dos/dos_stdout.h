// Whether standard output is a terminal: the program prints the directory it leaves to on
// standard output only when it is not (a shell function then follows it).
#pragma once

namespace dos {

bool StandardOutputIsTerminal();

}  // namespace dos
