// ncurses key codes (KEY_UP, KEY_F(1) ...) as PC key codes.
//
// The terminal backend reads raw bytes, but ncurses may still hand over a key code of its own
// (KEY_RESIZE always, others if keypad mode is ever switched on); this table keeps those keys
// working instead of losing them.
#pragma once

#include <cstdint>

namespace console {

// The PC code of an ncurses key code, or 0 for one without a PC counterpart.
uint16_t CursesKeyToPc(int curses_key);

}  // namespace console
