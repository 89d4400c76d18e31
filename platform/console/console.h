// The PC text screen and keyboard as the program sees them.
//
// The program paints a screen of cells, each a CP437 character byte and a DOS attribute byte
// (background * 16 + foreground), and reads 16-bit PC key codes (keys.h). `Console` is the narrow
// seam between that world and the host: the terminal backend (terminal_console.h) draws on a real
// terminal through ncursesw, the in-memory backend (memory_console.h) keeps a grid and a key queue
// for tests. Every coordinate is 0-based, column first; every write, read, move and cursor
// placement is clipped to the screen, so no caller can write outside it.
//
// Usage:
//   console::Console& screen = console::Active();   // installs the terminal backend if none is
//   screen.TakeOver();                               // raw keys, cleared screen, hidden cursor
//   console::Cell row[3] = {{218, 0x1F}, {196, 0x1F}, {191, 0x1F}};
//   screen.PutText(0, 0, 3, 1, row);                 // ┌─┐ white on blue
//   uint16_t key = screen.ReadKey();                 // shows pending output, then waits
//   screen.GiveBack();                               // the terminal's normal modes again
#pragma once

#include <cstdint>

namespace console {

// One screen cell: a CP437 character and a DOS attribute (bg * 16 + fg, colours 0-15). A cell
// may show a character outside CP437 instead: then `glyph` holds its number (glyphs.h) and
// `ch` a stand-in ("?") for whoever reads bytes only; the second cell of a wide character holds
// kGlyphTail.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  uint32_t glyph = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What the hardware cursor looks like: hidden, or the normal underline cursor.
enum class CursorShape { kHidden, kNormal };

class Console {
 public:
  virtual ~Console() = default;

  // Takes the screen for full-screen use: raw keyboard (no echo, no line editing, Ctrl-C is a
  // key), cleared screen in attribute 0x07, hidden cursor. Taking over twice is harmless.
  virtual void TakeOver() = 0;
  // Returns the terminal to its normal modes (echo, line editing, visible cursor, the terminal's
  // own screen). The cells stay readable through GetText. Giving back twice is harmless.
  virtual void GiveBack() = 0;
  virtual bool TakenOver() const = 0;

  // The screen size in cells. It changes only when a resize has been noticed (TakeResize).
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Writes a rectangle of width x height cells whose top left cell is (x, y); `cells` holds
  // the rows one after another (width cells each). Parts outside the screen are dropped.
  virtual void PutText(int x, int y, int width, int height, const Cell* cells) = 0;
  // Reads the rectangle back in the same layout; cells outside the screen read as Cell{}.
  virtual void GetText(int x, int y, int width, int height, Cell* out) const = 0;
  // Copies the block of width x height cells at (x, y) so that its top left lands on
  // (toX, toY). Overlapping blocks are copied correctly; parts off the screen are dropped.
  virtual void MoveText(int x, int y, int width, int height, int toX, int toY);
  // Fills the whole screen with blanks of the given attribute.
  virtual void Clear(uint8_t attr) = 0;

  // Whether the terminal can show the character (a host name's, a UTF-8 line's) in its cells:
  // a UTF-8 terminal every printable character; another one only what its character set has.
  // What it cannot show, the program writes escaped (\xNN).
  virtual bool Shows(char32_t c) const;

  // Places the hardware cursor (clipped to the screen) and chooses its shape.
  virtual void SetCursor(int x, int y) = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;

  // Shows everything written so far. Reading a key flushes first, so a caller that paints and
  // then waits for a key never needs to call this.
  virtual void Flush() = 0;
  // Whether the screen was written out less than `milliseconds` ago (a backend that does not
  // know says no).
  virtual bool FlushedWithin(int milliseconds) const {
    (void)milliseconds;
    return false;
  }

  // Waits for one key and returns its PC code (never 0). Keys are read raw only while the
  // screen is taken over: the terminal backend takes it over first if it is not.
  virtual uint16_t ReadKey() = 0;
  // Returns the next key if one is waiting, 0 at once otherwise. (Only the rest of an escape
  // sequence already begun is waited for, at most the Esc timeout.)
  virtual uint16_t PollKey() = 0;
  // True when a key (or the start of one) is waiting to be read: reading it would not wait.
  // Nothing is read or consumed.
  virtual bool KeyWaiting() { return false; }

  // True once for every resize noticed since the last call; Width/Height already give the
  // new size. Resizes are noticed while keys are read or polled, and by this call itself.
  virtual bool TakeResize() = 0;

  // Job control (Ctrl-Z): gives the screen back, stops the program as the terminal's
  // suspend key would, and when the shell continues it (fg) takes the screen over again,
  // cleared. The caller then paints everything anew. Where there is nothing to stop (no
  // shell with job control), it returns at once, the screen cleared all the same.
  virtual void Suspend();
};

// The console the program uses. If none was installed, the terminal backend is installed on
// first use (so the program itself needs no set-up; tests install a MemoryConsole first).
Console& Active();
// The console in use, or null while none is (no backend is made here).
Console* Installed();
// Makes `console` the active one (not owned; it must outlive its use) and returns the one it
// replaces, or null. Installing null makes the next Active() fall back to the terminal.
Console* Install(Console* console);

// Called from inside ReadKey/PollKey/TakeResize (never from a signal handler) right after a
// resize was noticed and the console adopted the new size, so a blocked ReadKey can still
// repaint. The handler may draw; null removes it. Returns the previous handler.
using ResizeHandler = void (*)();
ResizeHandler SetResizeHandler(ResizeHandler handler);
// Runs the installed handler, if any (for the backends).
void NotifyResize();

// Called from inside ReadKey (never PollKey) just before the screen is shown: when ReadKey is
// about to wait for input, and now and then during a long burst of keys. Whoever left
// painting for later (while more keys were waiting) paints it here. Null removes it; returns
// the previous handler.
using IdleHandler = void (*)();
IdleHandler SetIdleHandler(IdleHandler handler);
void NotifyIdle();

}  // namespace console
