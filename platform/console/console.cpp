// The active console, the resize handler and the generic move-text.
//
// The program reaches the screen through `Active()`; the terminal backend is built on first
// use unless a test has installed its own console before.
#include "platform/console/console.h"

#include <algorithm>
#include <vector>

#include "platform/console/glyphs.h"
#include "platform/console/terminal_console.h"

namespace console {

namespace {
Console* active = nullptr;
ResizeHandler resize_handler = nullptr;
IdleHandler idle_handler = nullptr;
}  // namespace

void Console::MoveText(int x, int y, int width, int height, int toX, int toY) {
  if (width <= 0 || height <= 0) return;
  // Reading the whole block before writing makes overlapping moves correct.
  std::vector<Cell> block(static_cast<size_t>(width) * static_cast<size_t>(height));
  GetText(x, y, width, height, block.data());
  // Only cells that came from the screen may land: a source part off the screen is dropped,
  // not written as blanks over the destination.
  int sx0 = std::max(0, x), sy0 = std::max(0, y);
  int sx1 = std::min(Width(), x + width), sy1 = std::min(Height(), y + height);
  for (int sy = sy0; sy < sy1; ++sy) {
    if (sx1 <= sx0) break;
    const Cell* row = block.data() + static_cast<size_t>(sy - y) * width + (sx0 - x);
    PutText(toX + (sx0 - x), toY + (sy - y), sx1 - sx0, 1, row);
  }
}

bool Console::Shows(char32_t c) const { return CharacterWidth(c) >= 0; }

void Console::Suspend() {
  // A console without a shell behind it (the in-memory one) only clears its screen, as
  // taking the screen over again would.
  Clear(0x07);
}

Console& Active() {
  if (active == nullptr) active = &TerminalConsole::Instance();
  return *active;
}

Console* Installed() { return active; }

Console* Install(Console* console) {
  Console* previous = active;
  active = console;
  return previous;
}

ResizeHandler SetResizeHandler(ResizeHandler handler) {
  ResizeHandler previous = resize_handler;
  resize_handler = handler;
  return previous;
}

void NotifyResize() {
  if (resize_handler != nullptr) resize_handler();
}

IdleHandler SetIdleHandler(IdleHandler handler) {
  IdleHandler previous = idle_handler;
  idle_handler = handler;
  return previous;
}

void NotifyIdle() {
  if (idle_handler != nullptr) idle_handler();
}

}  // namespace console
