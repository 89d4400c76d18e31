// keyecho: shows every key the console layer reads, as its PC code and a name.
//
// End-to-end tests run it in a terminal to see that the terminal's own sequences arrive as
// the right PC codes, that CP437 boxes show as box drawing, and that every way out leaves the
// terminal usable. Screen: a CP437 box titled "keyecho" (row 0-2), its process id and size on
// row 1, the latest key as "#N 0xCODE NAME" on row 3, and earlier keys below, scrolling.
//
//   keyecho [--quit=HEX] [--fatal=HEX] [--cleanup=PATH] [--frame-ms=N]
//     --quit   key that ends the program normally (default 0x0011, Ctrl-Q)
//     --fatal  key that ends it through FatalError (default 0x0006, Ctrl-F)
//     --cleanup  a file removed by the exit-signal cleanup (to see that cleanups run)
//     --frame-ms  the console's frame interval (how often a long burst of keys is shown)
//   Ctrl-G gives the screen back and takes it over again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/fatal_error.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/console/terminal_console.h"
#include "platform/console/terminal_restore.h"

namespace {

using console::Cell;

constexpr uint8_t kBoxAttr = 0x1F;   // white on blue
constexpr uint8_t kKeyAttr = 0x70;   // black on light grey
constexpr uint8_t kListAttr = 0x07;  // light grey on black

int key_count = 0;
std::vector<std::string> history;
std::string last_line;
const char* cleanup_path = nullptr;

std::string KeyLabel(uint16_t code) {
  static const struct {
    uint16_t code;
    const char* name;
  } kNames[] = {
      {0x4700, "Home"},   {0x4F00, "End"},    {0x4900, "PgUp"},      {0x5100, "PgDn"},
      {0x4800, "Up"},     {0x5000, "Down"},   {0x4B00, "Left"},      {0x4D00, "Right"},
      {0x5200, "Insert"}, {0x5300, "Delete"}, {0x0F00, "Shift-Tab"}, {0x0009, "Tab"},
      {0x0008, "Backspace"}, {0x000D, "Enter"}, {0x001B, "Esc"},     {0x0020, "Space"},
      {0x8500, "F11"},    {0x8600, "F12"},
  };
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  if (code >= 0x3B00 && code <= 0x4400 && (code & 0xFF) == 0)
    return "F" + std::to_string(((code >> 8) - 0x3B) + 1);
  for (char c = 'A'; c <= 'Z'; ++c)
    if (console::AltLetterKey(static_cast<uint8_t>(c)) == code) return std::string("Alt-") + c;
  if (code >= 1 && code <= 26) return std::string("Ctrl-") + static_cast<char>('A' + code - 1);
  if (code > 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  return "?";
}

void PutRow(int x, int y, const std::string& bytes, uint8_t attr) {
  std::vector<Cell> cells;
  for (char c : bytes) cells.push_back({static_cast<uint8_t>(c), attr});
  if (!cells.empty())
    console::Active().PutText(x, y, static_cast<int>(cells.size()), 1, cells.data());
}

void Paint() {
  console::Console& screen = console::Active();
  const int w = screen.Width();
  const int h = screen.Height();
  screen.Clear(kListAttr);
  // The box: 218 196 191 / 179 179 / 192 196 217.
  const int inner = 28;
  std::string top = "\xDA" + std::string(inner, '\xC4') + "\xBF";
  std::string bottom = "\xC0" + std::string(inner, '\xC4') + "\xD9";
  // Control bytes in the title show as their glyphs and must not act on the terminal.
  const std::string mid = " keyecho \x1b\x07\x9b \x01";
  std::string middle = "\xB3" + mid + std::string(inner - mid.size(), ' ') + "\xB3";
  PutRow(0, 0, top, kBoxAttr);
  PutRow(0, 1, middle, kBoxAttr);
  PutRow(0, 2, bottom, kBoxAttr);
  PutRow(inner + 3, 1, "SIZE " + std::to_string(w) + "x" + std::to_string(h), kListAttr);
  PutRow(0, 3, last_line, kKeyAttr);
  int y = 4;
  for (size_t i = history.size() > static_cast<size_t>(h - 4) ? history.size() - (h - 4) : 0;
       i < history.size() && y < h; ++i)
    PutRow(0, y++, history[i], kListAttr);
}

void ShowKey(uint16_t code) {
  console::Console& screen = console::Active();
  char line[64];
  std::snprintf(line, sizeof line, "#%d 0x%04X %s", ++key_count, code, KeyLabel(code).c_str());
  if (!last_line.empty()) {
    history.push_back(last_line);
    const int first = 4;
    const int rows = screen.Height() - first;
    if (rows > 0) {
      const int used = static_cast<int>(history.size()) - 1;
      if (used >= rows) {
        // Scroll the list up by one row with move-text, then write the new bottom row.
        screen.MoveText(0, first + 1, screen.Width(), rows - 1, 0, first);
        PutRow(0, screen.Height() - 1, std::string(screen.Width(), ' '), kListAttr);
        PutRow(0, screen.Height() - 1, history.back(), kListAttr);
      } else {
        PutRow(0, first + used, history.back(), kListAttr);
      }
    }
  }
  last_line = line;
  PutRow(0, 3, std::string(screen.Width(), ' '), kKeyAttr);
  PutRow(0, 3, last_line, kKeyAttr);
  screen.SetCursor(static_cast<int>(last_line.size()), 3);
}

void RemoveCleanupFile() {
  if (cleanup_path != nullptr) std::remove(cleanup_path);
}

uint16_t ParseKey(const char* arg, const char* prefix, uint16_t fallback) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(arg, prefix, n) != 0) return fallback;
  return static_cast<uint16_t>(std::strtoul(arg + n, nullptr, 16));
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t quit_key = 0x0011;
  uint16_t fatal_key = 0x0006;
  for (int i = 1; i < argc; ++i) {
    quit_key = ParseKey(argv[i], "--quit=", quit_key);
    fatal_key = ParseKey(argv[i], "--fatal=", fatal_key);
    if (std::strncmp(argv[i], "--cleanup=", 10) == 0) cleanup_path = argv[i] + 10;
    if (std::strncmp(argv[i], "--frame-ms=", 11) == 0)
      console::TerminalConsole::Instance().SetFrameInterval(std::atoi(argv[i] + 11));
  }
  SetFatalRestoreHook(console::RestoreTerminal);
  console::AtSignalExit(RemoveCleanupFile);
  console::SetResizeHandler(Paint);

  console::Console& screen = console::Active();
  screen.TakeOver();
  Paint();
  screen.SetCursorShape(console::CursorShape::kNormal);
  for (;;) {
    uint16_t key = ReadKey();
    ShowKey(key);
    if (key == quit_key) break;
    if (key == fatal_key) FatalError("keyecho: fatal key");
    if (key == 0x0007) {
      // Ctrl-G: give the screen back and take it over again, as a program does when its last
      // window closes and a new one opens.
      screen.GiveBack();
      screen.TakeOver();
      Paint();
      screen.SetCursorShape(console::CursorShape::kNormal);
    }
  }
  screen.GiveBack();
  std::printf("keyecho: %d keys\n", key_count);
  return 0;
}
