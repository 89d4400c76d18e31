// The ncursesw terminal backend.
//
// ncurses does the output diffing and the cursor; this file adds the shadow grid, the CP437
// glyphs, the DOS colours, raw-byte key decoding and the registered undo of every mode.
#include "platform/console/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console/console_options.h"
#include "platform/console/cp437.h"
#include "platform/console/curses_keys.h"
#include "platform/console/dos_colours.h"
#include "platform/console/glyphs.h"
#include "platform/console/keys.h"
#include "platform/console/terminal_restore.h"
#include "platform/console/terminal_undo.h"

namespace console {

namespace {

// After this many reads that fail at once while waiting, the terminal is taken to be gone
// (hung up while SIGHUP is ignored); waiting on would spin forever.
constexpr int kDeadReadLimit = 1000;

struct termios shell_modes;

struct WinSize {
  int width = 80;
  int height = 25;
};

WinSize QuerySize() {
  WinSize size;
  int fd = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    struct winsize ws;
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      size.width = ws.ws_col;
      size.height = ws.ws_row;
    }
    close(fd);
  }
  return size;
}

// The program cannot run without its terminal. It ends here, in the middle of its work: its
// objects are still in use, so the static destructors (whose shutdown checks would call
// that a fault) must not run. The exit cleanups (the temporary directory) still do.
[[noreturn]] void GiveUp(const char* what, const char* detail) {
  RestoreTerminal();
  std::fprintf(stderr, "%s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  std::fflush(stderr);
  RunExitCleanups();
  std::_Exit(1);
}

const char* TerminfoString(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

void RestoreAtExit() {
  // Only does anything when the program ends without giving the screen back.
  RestoreTerminal();
}

// The terminal shows what the user's locale says it shows: UTF-8, or another character set
// in which the screen keeps to what that set has (see DrawCell).
bool UseTerminalLocale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A typed character beyond ASCII: which one it was is noted for the program.
uint16_t NoteCharacter(const KeyDecoder& decoder, uint16_t code) {
  if (code == kKeyCharacter) SetLastTypedCharacter(decoder.LastCharacter());
  return code;
}

// Whether the terminal's character set (the locale's, not UTF-8) holds the character as one
// cell.
bool LocaleShows(char32_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<std::size_t>(-1) &&
         wcwidth(static_cast<wchar_t>(c)) == 1;
}

// The terminal library's line-drawing character for a CP437 frame or block byte, 0 for any
// other byte. Double lines become single ones: the terminal's line set has no others.
chtype LineCharacter(uint8_t byte) {
  switch (Cp437LineShape(byte)) {
    case kLineUp | kLineDown: return ACS_VLINE;
    case kLineLeft | kLineRight: return ACS_HLINE;
    case kLineDown | kLineRight: return ACS_ULCORNER;
    case kLineDown | kLineLeft: return ACS_URCORNER;
    case kLineUp | kLineRight: return ACS_LLCORNER;
    case kLineUp | kLineLeft: return ACS_LRCORNER;
    case kLineUp | kLineDown | kLineLeft: return ACS_RTEE;
    case kLineUp | kLineDown | kLineRight: return ACS_LTEE;
    case kLineDown | kLineLeft | kLineRight: return ACS_TTEE;
    case kLineUp | kLineLeft | kLineRight: return ACS_BTEE;
    case kLineUp | kLineDown | kLineLeft | kLineRight: return ACS_PLUS;
    case kLineShade: return ACS_CKBOARD;
    case kLineBlock: return ACS_BLOCK;
    default: return 0;
  }
}

// Mouse reports: button presses and releases with the wheel, in the SGR form that has no
// limit on the column. Switched off again by the recorded undo.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
// Two presses on one cell within this many ms are a double click.
constexpr int kDoubleClickMs = 400;

}  // namespace

TerminalConsole& TerminalConsole::Instance() {
  // Never destroyed: the terminal outlives every static object that might still paint.
  static TerminalConsole* instance = new TerminalConsole();
  return *instance;
}

TerminalConsole::TerminalConsole() : grid_(QuerySize().width, QuerySize().height) {
  if (const char* delay = std::getenv("ESCDELAY")) {
    int ms = std::atoi(delay);
    if (ms > 0) esc_timeout_ms_ = ms;
  }
}

int TerminalConsole::Width() const { return grid_.Width(); }
int TerminalConsole::Height() const { return grid_.Height(); }

void TerminalConsole::Open() {
  // Our handlers first: ncurses only installs its own where it finds the default action.
  InstallExitSignalHandlers();
  utf8_ = UseTerminalLocale();
  decoder_.HandOverCharacters(utf8_);  // a field can then take any character typed

  tty_fd_ = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty_fd_ < 0) GiveUp("Cannot open the terminal /dev/tty", std::strerror(errno));
  if (tcgetattr(tty_fd_, &shell_modes) != 0) GiveUp("/dev/tty is not a terminal", nullptr);
  int in_fd = dup(tty_fd_);
  FILE* out = fdopen(tty_fd_, "w");
  FILE* in = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  if (out == nullptr || in == nullptr) GiveUp("Cannot open the terminal /dev/tty", nullptr);

  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') GiveUp("The terminal type is not set (TERM)", nullptr);

  // No exit signal may land between a mode being switched on and its undo being recorded.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  sigaddset(&block, SIGINT);
  sigprocmask(SIG_BLOCK, &block, &old);
  RecordTtyModes(tty_fd_, shell_modes);
  SCREEN* screen = newterm(term, out, in);
  if (screen == nullptr) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    GiveUp("Unknown terminal type", term);
  }
  set_term(screen);
  RecordOutputUndo(TerminfoString("rmcup"));  // leave the full-screen (alternate) screen
  RecordOutputUndo(TerminfoString("rmkx"));   // keypad back to its normal mode
  RecordOutputUndo(TerminfoString("sgr0"));   // colours and bold off
  RecordOutputUndo(TerminfoString("cnorm"));  // the normal cursor
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // raw bytes: KeyDecoder does the decoding
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  // Keys are read through a pad of their own: wgetch refreshes the window it reads from
  // when that window was changed (a pad never), so reading through stdscr would write the
  // screen out after every key, also in the middle of a burst. Flush decides instead.
  keys_ = newpad(1, 1);
  if (keys_ == nullptr) keys_ = stdscr;
  keypad(keys_, FALSE);
  meta(keys_, TRUE);
  sigprocmask(SIG_SETMASK, &old, nullptr);

  if (ColoursWanted() && has_colors() && start_color() == OK) colours_ = COLORS;
  AddTerminfoKeys();
  StartMouse();
  opened_ = true;
  std::atexit(RestoreAtExit);
  AdoptSize();
  resized_ = false;  // the first size is not a resize
}

void TerminalConsole::AddTerminfoKeys() {
  static const struct {
    const char* name;
    uint16_t code;
  } kNames[] = {
      {"kcuu1", kKeyUp},    {"kcud1", kKeyDown},   {"kcub1", kKeyLeft},    {"kcuf1", kKeyRight},
      {"khome", kKeyHome},  {"kend", kKeyEnd},     {"kpp", kKeyPgUp},      {"knp", kKeyPgDn},
      {"kich1", kKeyInsert}, {"kdch1", kKeyDelete}, {"kcbt", kKeyShiftTab},
      {"kf1", FunctionKey(1)},   {"kf2", FunctionKey(2)},   {"kf3", FunctionKey(3)},
      {"kf4", FunctionKey(4)},   {"kf5", FunctionKey(5)},   {"kf6", FunctionKey(6)},
      {"kf7", FunctionKey(7)},   {"kf8", FunctionKey(8)},   {"kf9", FunctionKey(9)},
      {"kf10", FunctionKey(10)}, {"kf11", FunctionKey(11)}, {"kf12", FunctionKey(12)},
  };
  for (const auto& k : kNames)
    if (const char* s = TerminfoString(k.name)) decoder_.AddSequence(s, k.code);
}

void TerminalConsole::StartMouse() {
  if (!MouseWanted()) return;
  RecordOutputUndo(kMouseOff);
  const ssize_t written = write(tty_fd_, kMouseOn, sizeof kMouseOn - 1);
  (void)written;  // a terminal that cannot take it simply reports no mouse
  mouse_on_ = true;
}

uint16_t TerminalConsole::TakeMouse(uint16_t code) {
  const MousePoint point = decoder_.LastMouse();
  SetLastMousePoint(point);
  if (code != kKeyMouseClick) return code;
  const Clock::time_point now = Clock::now();
  const bool second = point == last_click_ && now - last_click_time_ < std::chrono::milliseconds(kDoubleClickMs);
  last_click_ = point;
  // A third quick press starts a new pair.
  last_click_time_ = second ? Clock::time_point{} : now;
  return second ? kKeyMouseDouble : kKeyMouseClick;
}

void TerminalConsole::TakeOver() {
  if (taken_over_) return;
  if (!opened_) {
    Open();
  } else {
    // Back from a give-back: the same modes again, each undo recorded anew.
    RecordTtyModes(tty_fd_, shell_modes);
    RecordOutputUndo(TerminfoString("rmcup"));
    RecordOutputUndo(TerminfoString("rmkx"));
    RecordOutputUndo(TerminfoString("sgr0"));
    RecordOutputUndo(TerminfoString("cnorm"));
    reset_prog_mode();
    StartMouse();
    clearok(curscr, TRUE);
    AdoptSize();
    resized_ = false;
  }
  taken_over_ = true;
  shown_cursor_visibility_ = -1;
  shape_ = CursorShape::kHidden;
  Clear(0x07);
  Flush();
}

void TerminalConsole::GiveBack() {
  if (!taken_over_) return;
  Flush();
  // The shell (and a program run meanwhile) gets its mouse back: curses knows nothing of it.
  if (mouse_on_) {
    const ssize_t written = write(tty_fd_, kMouseOff, sizeof kMouseOff - 1);
    (void)written;
    mouse_on_ = false;
  }
  endwin();
  tcsetattr(tty_fd_, TCSANOW, &shell_modes);
  ForgetUndos();
  taken_over_ = false;
}

namespace {

// Stops the process group as the terminal's suspend key does, whatever handler ncurses put
// on SIGTSTP; returns when the group is continued. An orphaned group (no shell with job
// control above it) is not stopped: the signal is then discarded and this returns at once.
void StopLikeTheSuspendKey() {
  struct sigaction stop, old;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &old);
  sigset_t tstp, saved;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &saved);
  kill(0, SIGTSTP);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
}

}  // namespace

void TerminalConsole::Suspend() {
  if (!opened_) return;
  const bool wasTakenOver = taken_over_;
  GiveBack();
  StopLikeTheSuspendKey();
  if (wasTakenOver) TakeOver();
}

bool TerminalConsole::Shows(char32_t c) const {
  // Until the screen is taken over (the program's first pane does it) the locale is not known.
  if (utf8_ || !opened_) return Console::Shows(c);
  return c >= 0x20 && c != 0x7F && (c < 0x80 || LocaleShows(c));
}

void TerminalConsole::DrawCell(int x, int y, const Cell& cell) {
  TerminalColours tc = MapDosAttribute(cell.attr, colours_);
  attr_t attrs = A_NORMAL;
  if (tc.bold) attrs |= A_BOLD;
  if (tc.reverse) attrs |= A_REVERSE;
  if (tc.underline) attrs |= A_UNDERLINE;
  short pair = colours_ >= 8 ? PairFor(tc.fg, tc.bg) : 0;
  if (cell.glyph != 0) {
    // A character outside CP437: its base character and combining marks, as curses keeps them
    // in one cell (a wide one covers the next cell too; DrawRow draws the pair).
    std::wstring text;
    std::string_view utf8 = GlyphText(cell.glyph);
    std::size_t length = 0;
    for (std::size_t at = 0; at < utf8.size() && text.size() < CCHARW_MAX; at += length)
      text += static_cast<wchar_t>(DecodeUtf8(utf8, at, length));
    if (cell.glyph == kGlyphTail || text.empty()) text = L" ";
    // Texts escape what a terminal outside UTF-8 lacks; should a glyph come all the same, it
    // shows as "?" rather than as bytes the terminal would garble.
    if (!utf8_ && !LocaleShows(static_cast<char32_t>(text[0]))) text = L"?";
    cchar_t cc;
    setcchar(&cc, text.c_str(), attrs, pair, nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
    return;
  }
  char32_t glyph = Cp437ToUnicode(cell.ch);
  if (!utf8_ && glyph >= 0x80) {
    // Frames in the terminal's own line characters; what its character set lacks as "?".
    if (chtype line = LineCharacter(cell.ch); line != 0 && pair <= 255) {
      mvwaddch(stdscr, y, x, line | attrs | COLOR_PAIR(pair));
      return;
    }
    // The cut mark ">>" of names too wide for their column keeps its meaning in ASCII.
    if (!LocaleShows(glyph)) glyph = cell.ch == 0xAF ? U'>' : cell.ch == 0xAE ? U'<' : U'?';
  }
  wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  // The bottom right cell reports an error (the cursor cannot move past it) but is drawn.
  mvwadd_wch(stdscr, y, x, &cc);
}

short TerminalConsole::PairFor(int fg, int bg) {
  short& slot = pairs_[(fg + 1) * 17 + (bg + 1)];
  if (slot != 0) return slot;
  if (next_pair_ >= COLOR_PAIRS || next_pair_ > 32767) return 0;  // out of pairs: default
  if (init_pair(static_cast<short>(next_pair_), static_cast<short>(fg),
                static_cast<short>(bg)) != OK)
    return 0;
  slot = static_cast<short>(next_pair_++);
  return slot;
}

// Put-text only changes the grid; Flush hands the cells that differ from what curses was
// last given to curses. So a cell painted several times between two flushes (a list scrolled
// by every key of a burst) costs curses nothing until the burst is shown.
void TerminalConsole::PutText(int x, int y, int width, int height, const Cell* cells) {
  grid_.Put(x, y, width, height, cells);
}

void TerminalConsole::GetText(int x, int y, int width, int height, Cell* out) const {
  grid_.Get(x, y, width, height, out);
}

void TerminalConsole::Clear(uint8_t attr) {
  const Cell blank{' ', attr};
  grid_.Fill(blank);
}

void TerminalConsole::DrawChangedCells() {
  if (drawn_.Width() != grid_.Width() || drawn_.Height() != grid_.Height()) {
    drawn_.Resize(grid_.Width(), grid_.Height());
    redraw_all_ = true;
  }
  for (int y = 0; y < grid_.Height(); ++y) {
    bool changed = redraw_all_, glyphs = false;
    for (int x = 0; x < grid_.Width(); ++x) {
      const Cell& cell = grid_.At(x, y);
      const Cell& shown = drawn_.At(x, y);
      glyphs = glyphs || cell.glyph != 0 || shown.glyph != 0;
      changed = changed || !(cell == shown);
    }
    if (!changed) continue;
    if (glyphs) {
      DrawRow(y);
      continue;
    }
    for (int x = 0; x < grid_.Width(); ++x) {
      const Cell& cell = grid_.At(x, y);
      if (drawn_.Set(x, y, cell) || redraw_all_) DrawCell(x, y, cell);
    }
  }
  redraw_all_ = false;
}

// A row with wide characters is drawn whole, left to right: a wide character covers its second
// cell, and one half overwritten by something else leaves the other half a blank.
void TerminalConsole::DrawRow(int y) {
  const int width = grid_.Width();
  for (int x = 0; x < width; ++x) {
    Cell cell = grid_.At(x, y);
    drawn_.Set(x, y, cell);
    if (cell.glyph != 0 && cell.glyph != kGlyphTail && GlyphWidth(cell.glyph) == 2) {
      if (x + 1 < width && grid_.At(x + 1, y).glyph == kGlyphTail) {
        DrawCell(x, y, cell);
        drawn_.Set(x + 1, y, grid_.At(x + 1, y));
        ++x;
        continue;
      }
      cell.glyph = kGlyphTail;  // no room for its second half: a blank
    }
    DrawCell(x, y, cell);
  }
}

void TerminalConsole::SetCursor(int x, int y) {
  cursor_x_ = std::clamp(x, 0, std::max(0, grid_.Width() - 1));
  cursor_y_ = std::clamp(y, 0, std::max(0, grid_.Height() - 1));
}

void TerminalConsole::SetCursorShape(CursorShape shape) { shape_ = shape; }

void TerminalConsole::Flush() {
  if (!opened_ || !taken_over_) return;
  DrawChangedCells();
  const int visibility = shape_ == CursorShape::kHidden ? 0 : 1;
  if (visibility != shown_cursor_visibility_) {
    curs_set(visibility);
    shown_cursor_visibility_ = visibility;
  }
  wmove(stdscr, cursor_y_, cursor_x_);
  wrefresh(stdscr);
  last_flush_ = Clock::now();
}

bool TerminalConsole::FlushedWithin(int milliseconds) const {
  return last_flush_ != Clock::time_point{} && Clock::now() - last_flush_ < std::chrono::milliseconds(milliseconds);
}

int TerminalConsole::ReadInput(int timeout_ms) {
  wtimeout(keys_, timeout_ms);
  return wgetch(keys_);
}

void TerminalConsole::AdoptSize() {
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  if (w == grid_.Width() && h == grid_.Height()) return;
  grid_.Resize(w, h);
  SetCursor(cursor_x_, cursor_y_);
  clearok(curscr, TRUE);
  redraw_all_ = true;  // curses' own copy of the screen was resized too: draw every cell
  resized_ = true;
  NotifyResize();
  Flush();
}

uint16_t TerminalConsole::ReadKey() { return ReadKeyWaiting(true); }
uint16_t TerminalConsole::PollKey() { return ReadKeyWaiting(false); }

bool TerminalConsole::TerminalInputWaiting() const {
  pollfd input{tty_fd_, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

// The screen is written out when no key is waiting: a burst of keys (a held-down arrow,
// pasted text) is handled key by key and shown after its last key, and in between at most
// once a frame interval.
uint16_t TerminalConsole::ReadKeyWaiting(bool wait) {
  if (!taken_over_) TakeOver();  // keys come raw only while the screen is taken over
  bool flushed = false;
  int dead_reads = 0;
  for (;;) {
    if (!ready_.empty()) {
      uint16_t code = ready_.front();
      ready_.pop_front();
      return code;
    }
    if (uint16_t code = decoder_.Next(false)) return IsMouseKey(code) ? TakeMouse(code) : NoteCharacter(decoder_, code);
    // During a long burst the screen is still shown now and then, so a held-down key
    // visibly moves on; the last of these flushes follows the burst's last key.
    const bool waiting = TerminalInputWaiting();
    if (!flushed && (!waiting || Clock::now() - last_flush_ >= frame_interval_)) {
      if (wait) NotifyIdle();  // between two keys: painting left for later is done now
      Flush();
      flushed = true;
    }
    if (waiting) {
      // What has arrived is taken in one read, so a burst costs a system call per few hundred
      // keys, not several per key; curses is asked only when the program waits (it notices
      // a resize there).
      uint8_t bytes[512];
      const ssize_t n = read(tty_fd_, bytes, sizeof bytes);
      if (n > 0) {
        decoder_.Feed(std::string_view(reinterpret_cast<const char*>(bytes), std::size_t(n)));
        continue;
      }
    }
    const int timeout = decoder_.Pending() ? esc_timeout_ms_ : (wait ? -1 : 0);
    const int ch = ReadInput(timeout);
    if (ch == ERR) {
      if (decoder_.Pending()) {
        if (uint16_t code = decoder_.Next(true)) return IsMouseKey(code) ? TakeMouse(code) : NoteCharacter(decoder_, code);
        continue;
      }
      if (!wait) return 0;
      if (++dead_reads >= kDeadReadLimit) {
        // The terminal is gone: end as a hang-up would.
        RestoreTerminal();
        raise(SIGHUP);
        std::exit(1);
      }
      continue;
    }
    dead_reads = 0;
    if (ch == KEY_RESIZE) {
      AdoptSize();
      continue;
    }
    if (ch >= KEY_MIN) {
      if (uint16_t code = CursesKeyToPc(ch)) return code;
      continue;
    }
    decoder_.Feed(static_cast<uint8_t>(ch));
  }
}

bool TerminalConsole::KeyWaiting() {
  if (!ready_.empty() || decoder_.Pending()) return true;
  return taken_over_ && TerminalInputWaiting();
}

bool TerminalConsole::TakeResize() {
  if (taken_over_) {
    // Looks at the input without waiting: a resize is noticed there; keys stay queued.
    for (;;) {
      const int ch = ReadInput(0);
      if (ch == ERR) break;
      if (ch == KEY_RESIZE) {
        AdoptSize();
      } else if (ch >= KEY_MIN) {
        if (uint16_t code = CursesKeyToPc(ch)) ready_.push_back(code);
      } else {
        decoder_.Feed(static_cast<uint8_t>(ch));
      }
    }
  }
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

}  // namespace console
