// Drives a program in a real terminal: a detached tmux session of fixed size.
//
// Every screen test starts its program through TmuxSession: the program runs in a tmux pane
// of the given size on a socket of its own (tmux -L), so tests can run in parallel and never
// see the user's tmux. The program is started by a small wrapper that records its standard
// output, standard error and exit status in the session's temporary directory, and afterwards
// records the terminal's modes (stty -a), so a test can check that the program left the
// terminal usable. The pane then runs "cat >/dev/null": its screen and cursor stay there to
// inspect, and text typed with Type() shows only if the terminal echoes again. Waiting is by polling with
// timeouts; no test sleeps a fixed time. The destructor kills the tmux server and removes the
// temporary directory.
//
// Usage:
//   tevtest::TmuxSession tev({TEV_BINARY_DIR "/tev", "/tmp/a"}, tevtest::TmuxOptions().Size(80, 25));
//   ASSERT_TRUE(tev.WaitFor("File Lists Viewer")) << tev.ScreenText();
//   tev.Keys({"Down", "Down", "F10"});    // tmux key names: Enter Escape BSpace Tab BTab
//                                          // Up Down Left Right Home End PPage NPage
//                                          // F1..F12 M-x (Alt-X) C-c (Ctrl-C) S-Tab ...
//   tev.Type("*.TXT");                     // literal text
//   ASSERT_TRUE(tev.WaitFor("Include path"));
//   std::vector<std::string> rows = tev.Screen();       // UTF-8 rows, trailing blanks trimmed
//   std::vector<tevtest::CellColour> c = tev.RowColours(tev.CursorY());
//   EXPECT_EQ(tevtest::DosAttribute(c[5]), 0x1F);       // white on blue
//   tev.Keys({"M-x"});
//   ASSERT_TRUE(tev.WaitForExit());
//   EXPECT_EQ(tev.ExitStatus(), 0);
//   EXPECT_TRUE(tev.TerminalModesNormal()) << tev.TtyModes();
#pragma once

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace tevtest {

// A wait of ms milliseconds stretched by TEV_TEST_TIMEOUT_SCALE (slow builds such as the
// sanitizers set it); every wait of the harness goes through it.
int ScaledMilliseconds(int ms);


// How to start the program: TmuxOptions().Size(60, 12).Cwd(dir).Env("DOSDRIVES=D=/srv").
struct TmuxOptions {
  int width = 80;
  int height = 25;
  std::string cwd;                     // working directory of the program; empty: the test's
  std::vector<std::string> env;        // extra "NAME=value" entries for the program
  std::string term = "tmux-256color";  // TERM inside the pane ("screen" has 8 colours)
  // When the tests run as root, the program runs as this user and group id instead (through
  // setpriv), so that what root may do anyway (write a read-only file) is refused as for a
  // user. -1: the tests' own user.
  int user = -1;

  TmuxOptions& Size(int w, int h) { width = w; height = h; return *this; }
  TmuxOptions& Cwd(std::string dir) { cwd = std::move(dir); return *this; }
  TmuxOptions& Env(std::string entry) { env.push_back(std::move(entry)); return *this; }
  TmuxOptions& Term(std::string name) { term = std::move(name); return *this; }
  TmuxOptions& User(int id) { user = id; return *this; }
};

// The colours of one screen cell as the terminal shows them: ANSI colour numbers (0-15, or
// 0-255 for 256-colour output), -1 for the terminal's default.
struct CellColour {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const CellColour&, const CellColour&) = default;
};

// The DOS attribute (bg * 16 + fg) that a cell's colours stand for: ANSI order mapped back to
// DOS order, bold raising the foreground to its bright colour; default colours count as light
// grey on black. -1 when a colour is not one of the 16.
int DosAttribute(const CellColour& colour);

class TmuxSession {
 public:
  // Starts argv[0] with the other arguments (argv[0] is looked up in PATH if it has no "/").
  explicit TmuxSession(const std::vector<std::string>& argv, TmuxOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // False when tmux could not start the session; Error() says why.
  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }

  // Sends tmux key names, one key each ("F10", "Escape", "BSpace", "M-x", "S-Tab", "C-c").
  void Keys(const std::vector<std::string>& names);
  // Sends the keys in one go, as a held-down key or pasted text arrives: the program finds
  // them all waiting.
  void Burst(const std::vector<std::string>& names);
  // Sends text literally, character by character.
  void Type(const std::string& text);

  // The screen as rows of UTF-8 text (exactly `height` rows, trailing blanks trimmed).
  std::vector<std::string> Screen() const;
  std::string Row(int y) const;
  // All rows joined by "\n": handy as a failure message.
  std::string ScreenText() const;
  // The colours of every cell of row y (width cells; trimmed trailing cells are default).
  std::vector<CellColour> RowColours(int y) const;

  int CursorX() const;
  int CursorY() const;
  bool CursorVisible() const;
  bool AlternateScreen() const;  // the program's full-screen mode is still on
  std::string PaneTitle() const;  // the title the terminal's programs have set
  // Whether the program asked the terminal for mouse reports (clicks, in the SGR form).
  bool MouseReportsOn() const;

  // Waits until the screen contains `text` (default 5 s). False on timeout.
  bool WaitFor(const std::string& text, int timeout_ms = 5000) const;
  // Waits until `done(rows)` holds.
  bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                 int timeout_ms = 5000) const;
  // Waits until the screen has not changed for quiet_ms while the program and every process
  // it started were waiting (none running, none in a disk wait): a busy program can keep a
  // screen still for a long while, and keys sent then would meet a later screen.
  bool WaitStable(int quiet_ms = 200, int timeout_ms = 5000) const;
  // True when the program has ended, or when it and all its descendants are asleep.
  bool Waiting() const;

  // Waits for the program to end; false on timeout.
  bool WaitForExit(int timeout_ms = 5000) const;
  bool Exited() const;
  // The program's exit status (128 + n after signal n); -1 while it runs.
  int ExitStatus() const;
  std::string Stdout() const;
  std::string Stderr() const;
  // "stty -a" of the pane's terminal, taken right after the program ended.
  std::string TtyModes() const;
  // True when TtyModes shows line editing, echo, signals and output processing on.
  bool TerminalModesNormal() const;

  // The program's process id (waits for it to start; -1 if it never did).
  int Pid() const;
  // Sends a signal to the program, as from another terminal; false if it is not running.
  bool Signal(int sig) const;

  // Resizes the terminal, as a user dragging the window would.
  void Resize(int width, int height);

  // The session's temporary directory (for fixture files a test wants beside the outputs).
  const std::string& Dir() const { return dir_; }

 private:
  std::string Tmux(const std::vector<std::string>& args, int* status = nullptr) const;
  std::string Format(const std::string& format) const;
  std::string ReadFile(const std::string& name) const;

  TmuxOptions options_;
  std::string socket_;
  std::string socket_path_;
  std::string dir_;
  bool started_ = false;
  std::string error_;
};

}  // namespace tevtest
