// The console on a real terminal, through ncursesw on /dev/tty.
//
// The terminal is opened with newterm on /dev/tty, so standard output and standard error stay
// free for the program's own use. A shadow grid holds what the program painted: get-text and
// move-text read it, put-text only writes it, and a flush hands curses the cells that changed
// since the last flush (so a burst of keys costs curses one screen, not one per key). Each CP437 byte is drawn as
// its Unicode glyph (cp437.h), never as a raw byte; DOS colours are mapped in dos_colours.h
// with colour pairs allocated as combinations first appear. Keys are read as raw bytes and
// decoded by KeyDecoder (plus the sequences the terminfo entry names). A resize (SIGWINCH,
// which ncurses only records) is adopted when keys are read or TakeResize is asked.
//
// Taking over saves the tty modes and registers each mode's undo as it is switched on
// (terminal_restore.h), so exit signals, FatalError and exit() all leave a working terminal.
//
// If the terminal cannot be used (no /dev/tty, unknown TERM), TakeOver writes a message to
// standard error and ends the process with exit code 1: the program cannot run without it.
#pragma once

#include <chrono>
#include <deque>

#include "platform/console/cell_grid.h"
#include "platform/console/console.h"
#include "platform/console/key_decoder.h"
#include "platform/console/keys.h"

struct _win_st;  // curses' WINDOW

namespace console {

class TerminalConsole : public Console {
 public:
  // The one terminal console of the process.
  static TerminalConsole& Instance();

  void TakeOver() override;
  void GiveBack() override;
  bool TakenOver() const override { return taken_over_; }
  int Width() const override;
  int Height() const override;
  void PutText(int x, int y, int width, int height, const Cell* cells) override;
  void GetText(int x, int y, int width, int height, Cell* out) const override;
  void Clear(uint8_t attr) override;
  void SetCursor(int x, int y) override;
  void SetCursorShape(CursorShape shape) override;
  void Flush() override;
  bool FlushedWithin(int milliseconds) const override;
  uint16_t ReadKey() override;
  uint16_t PollKey() override;
  bool KeyWaiting() override;
  bool TakeResize() override;
  void Suspend() override;
  bool Shows(char32_t c) const override;

  // How long (ms) to wait for the rest of an escape sequence before ESC counts as Esc on its
  // own. Default 50, or the ESCDELAY environment variable that curses programs honour.
  void SetEscTimeout(int ms) { esc_timeout_ms_ = ms < 0 ? 0 : ms; }
  int EscTimeout() const { return esc_timeout_ms_; }
  // While keys keep coming faster than they are handled, the screen is still shown at least
  // once in this many ms (default 40), so a held-down key visibly moves on.
  void SetFrameInterval(int ms) { frame_interval_ = std::chrono::milliseconds(ms < 0 ? 0 : ms); }

 private:
  using Clock = std::chrono::steady_clock;

  TerminalConsole();
  void Open();
  uint16_t ReadKeyWaiting(bool wait);
  bool TerminalInputWaiting() const;  // bytes from the terminal not read yet
  int ReadInput(int timeout_ms);
  void AdoptSize();
  void DrawCell(int x, int y, const Cell& cell);
  void DrawChangedCells();
  void DrawRow(int y);  // the whole row, where wide characters are  // hands curses every cell of grid_ that differs from drawn_
  short PairFor(int fg, int bg);
  void AddTerminfoKeys();
  void StartMouse();                 // asks the terminal for mouse reports, when wanted
  uint16_t TakeMouse(uint16_t code);  // notes where; a second quick click is a double one

  CellGrid grid_;   // the screen as the program painted it
  CellGrid drawn_{0, 0};  // the cells curses was last given (its stdscr)
  bool redraw_all_ = true;  // curses must be given every cell (its copy was lost or resized)
  ::_win_st* keys_ = nullptr;  // the curses window keys are read through (see Open)
  KeyDecoder decoder_;
  std::deque<uint16_t> ready_;  // keys decoded while only looking for a resize
  bool opened_ = false;
  bool taken_over_ = false;
  bool mouse_on_ = false;  // the terminal was asked for mouse reports
  bool utf8_ = true;
  bool resized_ = false;
  int tty_fd_ = -1;
  int colours_ = 0;
  int next_pair_ = 1;
  short pairs_[17 * 17] = {};  // (fg + 1) * 17 + (bg + 1) -> pair number, 0 = not yet made
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  CursorShape shape_ = CursorShape::kHidden;
  int shown_cursor_visibility_ = -1;
  int esc_timeout_ms_ = 50;
  Clock::duration frame_interval_ = std::chrono::milliseconds(40);
  Clock::time_point last_flush_{};
  MousePoint last_click_;
  Clock::time_point last_click_time_{};
};

}  // namespace console
