// The escape sequences of xterm-like terminals, tmux/screen, rxvt and the Linux console.
#include "platform/console/key_table.h"

#include "platform/console/keys.h"

namespace console {

namespace {

constexpr KeySequence kSequences[] = {
    // Cursor keys, normal (CSI) and application (SS3) mode.
    {"\x1b[A", kKeyUp}, {"\x1b[B", kKeyDown}, {"\x1b[C", kKeyRight}, {"\x1b[D", kKeyLeft},
    {"\x1bOA", kKeyUp}, {"\x1bOB", kKeyDown}, {"\x1bOC", kKeyRight}, {"\x1bOD", kKeyLeft},
    // Home and End in their many forms.
    {"\x1b[H", kKeyHome}, {"\x1bOH", kKeyHome}, {"\x1b[1~", kKeyHome}, {"\x1b[7~", kKeyHome},
    {"\x1b[F", kKeyEnd}, {"\x1bOF", kKeyEnd}, {"\x1b[4~", kKeyEnd}, {"\x1b[8~", kKeyEnd},
    // The editing block.
    {"\x1b[2~", kKeyInsert}, {"\x1b[3~", kKeyDelete},
    {"\x1b[5~", kKeyPgUp}, {"\x1b[6~", kKeyPgDn},
    // Shift-Tab (back tab).
    {"\x1b[Z", kKeyShiftTab},
    // F1-F4: SS3 (xterm, tmux), CSI n ~ (rxvt, old xterm), CSI [ letter (Linux console).
    {"\x1bOP", FunctionKey(1)}, {"\x1bOQ", FunctionKey(2)},
    {"\x1bOR", FunctionKey(3)}, {"\x1bOS", FunctionKey(4)},
    {"\x1b[11~", FunctionKey(1)}, {"\x1b[12~", FunctionKey(2)},
    {"\x1b[13~", FunctionKey(3)}, {"\x1b[14~", FunctionKey(4)},
    {"\x1b[[A", FunctionKey(1)}, {"\x1b[[B", FunctionKey(2)}, {"\x1b[[C", FunctionKey(3)},
    {"\x1b[[D", FunctionKey(4)}, {"\x1b[[E", FunctionKey(5)},
    // F5-F12.
    {"\x1b[15~", FunctionKey(5)}, {"\x1b[17~", FunctionKey(6)}, {"\x1b[18~", FunctionKey(7)},
    {"\x1b[19~", FunctionKey(8)}, {"\x1b[20~", FunctionKey(9)}, {"\x1b[21~", FunctionKey(10)},
    {"\x1b[23~", FunctionKey(11)}, {"\x1b[24~", FunctionKey(12)},
};

}  // namespace

std::span<const KeySequence> DefaultKeySequences() { return kSequences; }

}  // namespace console
