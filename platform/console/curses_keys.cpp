// The ncurses key code table.
#include "platform/console/curses_keys.h"

#include <curses.h>

#include "platform/console/keys.h"

namespace console {

namespace {
struct CursesKey {
  int curses;
  uint16_t code;
};

// Both columns use symbolic names, so the table follows whatever values curses.h gives its keys.
// Function keys stop at F12; KEY_F(13) and above have no entry.
const CursesKey kCursesKeys[] = {
    {KEY_UP, kKeyUp},        {KEY_DOWN, kKeyDown},     {KEY_LEFT, kKeyLeft},
    {KEY_RIGHT, kKeyRight},  {KEY_HOME, kKeyHome},     {KEY_END, kKeyEnd},
    {KEY_PPAGE, kKeyPgUp},   {KEY_NPAGE, kKeyPgDn},    {KEY_IC, kKeyInsert},
    {KEY_DC, kKeyDelete},    {KEY_BTAB, kKeyShiftTab}, {KEY_BACKSPACE, kKeyBackspace},
    {KEY_ENTER, kKeyEnter},  {KEY_F(1), FunctionKey(1)},   {KEY_F(2), FunctionKey(2)},
    {KEY_F(3), FunctionKey(3)},   {KEY_F(4), FunctionKey(4)},   {KEY_F(5), FunctionKey(5)},
    {KEY_F(6), FunctionKey(6)},   {KEY_F(7), FunctionKey(7)},   {KEY_F(8), FunctionKey(8)},
    {KEY_F(9), FunctionKey(9)},   {KEY_F(10), FunctionKey(10)}, {KEY_F(11), FunctionKey(11)},
    {KEY_F(12), FunctionKey(12)},
};
}  // namespace

uint16_t CursesKeyToPc(int curses_key) {
  // A linear scan over 25 entries, where the first match wins.
  for (const CursesKey& k : kCursesKeys)
    if (k.curses == curses_key) return k.code;
  // KEY_RESIZE isn't in the table and ends here too, so a caller that cares about it must test for
  // it separately.
  return 0;
}

}  // namespace console
