// The terminal sequences that stand for PC keys, as data.
//
// Terminals send cursor and function keys as escape sequences, and which ones depends on the
// terminal and its mode (xterm, tmux and screen send "ESC [ A" or "ESC O A" for Up, the Linux
// console "ESC [ [ A" for F1). The table lists the common forms of all of them; the terminal
// backend adds the sequences its terminfo entry names. Plain bytes and Esc-prefixed letters
// (Alt) are decoded by rule in key_decoder.cpp, not listed here.
#pragma once

#include <cstdint>
#include <span>

namespace console {

struct KeySequence {
  const char* bytes;  // the full sequence, starting with ESC
  uint16_t code;      // the PC key code it stands for
};

std::span<const KeySequence> DefaultKeySequences();

}  // namespace console
