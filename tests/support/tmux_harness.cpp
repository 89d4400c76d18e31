// The tmux harness: sessions on private sockets, a recording wrapper, screen and colour capture.
#include "tmux_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

// Runs a program under a tmux server of its own and observes it from outside. The constructor
// writes a tmux configuration and a shell wrapper into a temporary directory, then starts a
// detached session whose command is that wrapper. Key input and screen queries go through Tmux(),
// which spawns a tmux client by Run(); process id, exit status, captured output and terminal modes
// come from files the wrapper leaves in the directory. The wait methods poll these two sources
// until their condition holds or a scaled deadline passes.
extern char** environ;

namespace tevtest {

// Slow builds (the sanitizers) stretch every wait by this factor: TEV_TEST_TIMEOUT_SCALE=4
// gives each wait four times its time.
int ScaledMilliseconds(int ms) {
  // Read once, at the first call; later changes of the variable have no effect. Text that atoi
  // reads as 0, and negative numbers, fall back to 1. A scale of 4 turns 5000 into 20000.
  static const int scale = [] {
    const char* text = std::getenv("TEV_TEST_TIMEOUT_SCALE");
    int value = text ? std::atoi(text) : 1;
    return value > 0 ? value : 1;
  }();
  return ms * scale;
}

namespace {
std::chrono::milliseconds Scaled(int ms) { return std::chrono::milliseconds(ScaledMilliseconds(ms)); }
}  // namespace


namespace {

// The pause between two polls. It is not scaled: a slow build gets a later deadline, not rarer
// checks.
constexpr int kPollMs = 20;

// Runs a command (no shell) and returns its standard output and error.
std::string Run(const std::vector<std::string>& argv, int* status) {
  int fds[2];
  // Close-on-exec, so a tmux server started here does not keep the pipe open forever.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    // -1 reports a command that could not be run; a command killed by a signal gives the same
    // value below.
    if (status) *status = -1;
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams share one pipe, so a single read loop drains them and neither can fill up
  // unnoticed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // posix_spawnp wants char* entries. They point into argv's strings, which outlive the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the loop: read() reports the end only when no writer
  // is left.
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int wstatus = 0;
  // Waiting comes after the pipe is drained; a child blocked on a full pipe would never end.
  if (rc == 0) waitpid(pid, &wstatus, 0);
  if (status) *status = rc != 0 ? -1 : (WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1);
  return out;
}

// Makes one shell word of any text. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Blank lines in the middle are kept, while a final newline adds no extra empty row.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Applies one SGR parameter list ("1;37;44") to a colour state.
void ApplySgr(const std::string& params, CellColour& c) {
  std::vector<int> p;
  std::string num;
  // The added ";" flushes the last number. An empty field counts as 0, so an empty list becomes
  // one 0 and resets the colours, as the bare sequence does in a terminal.
  for (char ch : params + ";") {
    if (ch == ';' || ch == ':') {
      p.push_back(num.empty() ? 0 : std::atoi(num.c_str()));
      num.clear();
    } else {
      num += ch;
    }
  }
  // Codes apply from left to right on top of the state so far: "1;37;44" sets bold, fg 7 and bg 4.
  // The bright ranges land on 8 to 15, so 94 gives fg 12.
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) c = CellColour{};
    else if (v == 1) c.bold = true;
    else if (v == 22) c.bold = false;
    else if (v == 7) c.reverse = true;
    else if (v == 27) c.reverse = false;
    else if (v >= 30 && v <= 37) c.fg = v - 30;
    else if (v == 39) c.fg = -1;
    else if (v >= 40 && v <= 47) c.bg = v - 40;
    else if (v == 49) c.bg = -1;
    else if (v >= 90 && v <= 97) c.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) c.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? c.fg : c.bg) = p[i + 2];
      // Steps over the 5 and the colour index; otherwise "38;5;1" would set fg 1 and then also
      // read the 1 as bold.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      i += 4;  // direct colour: not one of ours
    }
  }
}

// Shared by all sessions of the process; together with the process id it keeps socket names
// distinct, even between threads.
std::atomic<int> session_counter{0};

}  // namespace

int DosAttribute(const CellColour& colour) {
  static constexpr int kDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI -> DOS (self-inverse)
  // Negative means the terminal's default. The low three bits go through the table and bit 8 stays
  // as brightness: 12 becomes kDos[4] + 8 = 9. Above 15 there is no DOS colour.
  auto dos = [](int ansi, int fallback) {
    if (ansi < 0) return fallback;
    if (ansi > 15) return -1;
    return kDos[ansi & 7] + (ansi & 8);
  };
  int fg = dos(colour.fg, 7);
  int bg = dos(colour.bg, 0);
  if (fg < 0 || bg < 0) return -1;
  // Bold is applied before the swap, so a reversed cell carries the brightness into its
  // background: bold 7 on default black is 15 and 0, which swap to 0xF0.
  if (colour.bold) fg |= 8;
  if (colour.reverse) std::swap(fg, bg);
  return bg * 16 + fg;
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv, TmuxOptions options)
    : options_(std::move(options)) {
  const int n = session_counter.fetch_add(1);
  socket_ = "tev-" + std::to_string(getpid()) + "-" + std::to_string(n);
  char templ[] = "/tmp/tev-tmux-XXXXXX";
  if (mkdtemp(templ) == nullptr) {
    error_ = "cannot make a temporary directory";
    return;
  }
  dir_ = templ;
  if (argv.empty()) {
    error_ = "no program";
    return;
  }

  {
    std::ofstream conf(dir_ + "/tmux.conf");
    conf << "set -g default-terminal " << options_.term << "\n"
         << "set -g remain-on-exit on\n"
         << "set -g history-limit 100\n";
  }
  {
    // The wrapper: run the program with its output recorded, then record its status and
    // the terminal's modes. The status file appears last, so it marks the end.
    std::ofstream wrapper(dir_ + "/run.sh");
    wrapper << "d=" << ShellQuote(dir_) << "\n";
    if (!options_.cwd.empty()) wrapper << "cd " << ShellQuote(options_.cwd) << " || exit 99\n";
    // The inner shell records its process id, which the program keeps by exec (setpriv, when
    // the program is to run as another user, execs it in turn).
    std::string run = "exec";
    if (options_.user >= 0 && geteuid() == 0) {
      const std::string id = std::to_string(options_.user);
      run += " setpriv --reuid=" + id + " --regid=" + id + " --clear-groups";
    }
    wrapper << "sh -c 'echo $$ >\"$0/pid.tmp\"; mv \"$0/pid.tmp\" \"$0/pid\"; " << run
            << " \"$@\"' \"$d\" \"$@\" >\"$d/stdout\" 2>\"$d/stderr\"\n"
            << "echo $? >\"$d/status.tmp\"\n"
            << "stty -a >\"$d/stty\" 2>&1\n"
            << "mv \"$d/status.tmp\" \"$d/status\"\n"
            // Keep the pane alive (a dead pane has no cursor to ask about), reading the
            // terminal: typed text then shows only if the terminal echoes.
            << "exec cat >/dev/null\n";
  }
  // The user's own settings file never reaches a test: unless the test names a place, the
  // settings are looked for in an empty directory of the session's own that every user the
  // program may run as can look into (and that a shell started there may fill).
  bool configGiven = false;
  for (const std::string& e : options_.env) configGiven = configGiven || e.rfind("XDG_CONFIG_HOME=", 0) == 0;
  if (!configGiven) {
    const std::string config = dir_ + "-config";
    mkdir(config.c_str(), 0755);
    chmod(config.c_str(), 0755);
    options_.env.push_back("XDG_CONFIG_HOME=" + config);
  }
  // The program draws in the terminal's locale: a UTF-8 one unless the test's own entries
  // (which come later and win) say otherwise, whatever locale the tests themselves run in.
  // (A second env takes the test's entries, which may begin with options such as -u.)
  std::string command = "exec env LC_ALL=C.UTF-8 env";
  for (const std::string& e : options_.env) command += " " + ShellQuote(e);
  command += " sh " + ShellQuote(dir_ + "/run.sh");
  for (const std::string& a : argv) command += " " + ShellQuote(a);

  int status = 0;
  std::string out = Tmux({"-f", dir_ + "/tmux.conf", "new-session", "-d", "-s", "main", "-x",
                          std::to_string(options_.width), "-y", std::to_string(options_.height),
                          command},
                         &status);
  if (status != 0) {
    error_ = "tmux new-session failed: " + out;
    return;
  }
  started_ = true;
  socket_path_ = Format("#{socket_path}");
}

TmuxSession::~TmuxSession() {
  if (started_) {
    Tmux({"kill-server"});
    // tmux leaves the socket file behind; a long test run would fill its directory.
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_ + "-config", ec);
    std::filesystem::remove_all(dir_, ec);
  }
}

// Run() merges the two streams, so an error message from tmux comes back as ordinary text; only
// status tells it from a result.
std::string TmuxSession::Tmux(const std::vector<std::string>& args, int* status) const {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, status);
}

bool TmuxSession::MouseReportsOn() const {
  return Format("#{mouse_standard_flag}#{mouse_sgr_flag}") == "11";
}

std::string TmuxSession::Format(const std::string& format) const {
  std::string out = Tmux({"display-message", "-p", "-t", "main", format});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void TmuxSession::Keys(const std::vector<std::string>& names) {
  // One tmux client per key, so the keys arrive one after another, unlike in Burst().
  for (const std::string& name : names) Tmux({"send-keys", "-t", "main", name});
}

void TmuxSession::Burst(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  args.insert(args.end(), names.begin(), names.end());
  Tmux(args);
}

void TmuxSession::Type(const std::string& text) {
  // With -l names are not looked up: "Enter" types five letters.
  Tmux({"send-keys", "-t", "main", "-l", text});
}

std::vector<std::string> TmuxSession::Screen() const {
  std::vector<std::string> rows = SplitLines(Tmux({"capture-pane", "-p", "-t", "main"}));
  // Rows beyond tmux's output become empty, even when the capture fails, so callers may index up
  // to height - 1.
  rows.resize(static_cast<size_t>(options_.height));
  for (std::string& r : rows) r = TrimRight(r);
  return rows;
}

std::string TmuxSession::Row(int y) const {
  // Each call captures afresh; two calls may see different screens. Use Screen() to compare rows.
  std::vector<std::string> rows = Screen();
  return y >= 0 && y < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(y)] : "";
}

std::string TmuxSession::ScreenText() const {
  std::string text;
  for (const std::string& r : Screen()) text += r + "\n";
  return text;
}

std::vector<CellColour> TmuxSession::RowColours(int y) const {
  const std::string line = Tmux({"capture-pane", "-p", "-e", "-t", "main", "-S",
                                 std::to_string(y), "-E", std::to_string(y)});
  std::vector<CellColour> cells;
  CellColour current;
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // An escape sequence runs up to its final byte, 0x40 to 0x7E; only those ending in "m" change
    // colours, the others are skipped. For ESC[1;37;44mA the list is "1;37;44", and A becomes a
    // cell with bold, fg 7 and bg 4. An unfinished sequence ends the loop.
    if (c == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
      size_t j = i + 2;
      while (j < line.size() && !(line[j] >= 0x40 && line[j] <= 0x7E)) ++j;
      if (j < line.size() && line[j] == 'm') ApplySgr(line.substr(i + 2, j - i - 2), current);
      i = j + 1;
      continue;
    }
    if (c == '\n' || c == '\r') break;
    // One cell per UTF-8 character.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The lead byte gives the length, so a box-drawing character starting with 0xE2 takes three
    // bytes but adds one cell.
    cells.push_back(current);
    i += len;
  }
  cells.resize(static_cast<size_t>(options_.width));
  return cells;
}

int TmuxSession::CursorX() const { return std::atoi(Format("#{cursor_x}").c_str()); }
int TmuxSession::CursorY() const { return std::atoi(Format("#{cursor_y}").c_str()); }
bool TmuxSession::CursorVisible() const { return Format("#{cursor_flag}") == "1"; }
bool TmuxSession::AlternateScreen() const { return Format("#{alternate_on}") == "1"; }
std::string TmuxSession::PaneTitle() const { return Format("#{pane_title}"); }

bool TmuxSession::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                            int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + Scaled(timeout_ms);
  for (;;) {
    // Tested before the clock, so even a timeout of 0 checks the screen once.
    if (done(Screen())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

bool TmuxSession::WaitFor(const std::string& text, int timeout_ms) const {
  return WaitUntil(
      [&](const std::vector<std::string>& rows) {
        // Rows are searched one by one: text that wraps onto the next row, or ends in blanks
        // trimmed from the row, is not found.
        for (const std::string& r : rows)
          if (r.find(text) != std::string::npos) return true;
        return false;
      },
      timeout_ms);
}

namespace {

// The state letter and parent of each process, from /proc/<pid>/stat (the command name in
// parentheses may hold blanks, so the fields are read after its closing parenthesis).
struct ProcessState {
  char state = '?';
  int parent = 0;
};

bool ReadProcessState(const std::string& pid, ProcessState* out) {
  // Read with plain calls: a process that ends while it is read makes the read fail (ESRCH),
  // which a stream turns into an exception.
  const int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  const ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (got <= 0) return false;
  const std::string text(buffer, static_cast<std::size_t>(got));
  // The last parenthesis counts, as the name may contain some itself: "12 (a) b) S 7" leaves " S
  // 7", so state S and parent 7.
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(text.substr(name_end + 1));
  return static_cast<bool>(fields >> out->state >> out->parent);
}

}  // namespace

bool TmuxSession::Waiting() const {
  if (Exited()) return true;
  const int root = Pid();
  if (root <= 0) return false;
  // One snapshot of the process table; a process that ends during the scan is left out.
  std::map<int, ProcessState> all;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessState st;
    if (ReadProcessState(name, &st)) all[std::atoi(name.c_str())] = st;
  }
  // The program's tree: the program and, repeatedly, every process whose parent is in it.
  std::set<int> tree = {root};
  // One pass is not enough, since the map is ordered by id and a child may have a lower id than
  // its parent. With root 50, 60 under 50 and 40 under 60, the first pass adds 60, the second 40,
  // and the third finds nothing and ends.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, st] : all)
      if (tree.count(st.parent) && tree.insert(pid).second) grew = true;
  }
  for (int pid : tree) {
    auto it = all.find(pid);
    if (it != all.end() && (it->second.state == 'R' || it->second.state == 'D')) return false;
  }
  return true;
}

bool TmuxSession::WaitStable(int quiet_ms, int timeout_ms) const {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + Scaled(timeout_ms);
  std::vector<std::string> last = Screen();
  auto since = clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    std::vector<std::string> now = Screen();
    // A changed screen or a running process restarts the quiet period, so success needs quiet_ms
    // without either at any poll. quiet_ms itself is not scaled.
    if (now != last || !Waiting()) {
      last = now;
      since = clock::now();
    } else if (clock::now() - since >= std::chrono::milliseconds(quiet_ms)) {
      return true;
    }
    if (clock::now() >= deadline) return false;
  }
}

bool TmuxSession::Exited() const {
  struct stat st;
  // The wrapper renames this file into place last, so once it exists stdout, stderr and stty can
  // be read too.
  return stat((dir_ + "/status").c_str(), &st) == 0;
}

bool TmuxSession::WaitForExit(int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + Scaled(timeout_ms);
  while (!Exited()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return true;
}

std::string TmuxSession::ReadFile(const std::string& name) const {
  // A file not there yet reads as an empty string.
  std::ifstream in(dir_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int TmuxSession::ExitStatus() const {
  if (!Exited()) return -1;
  return std::atoi(ReadFile("status").c_str());
}

std::string TmuxSession::Stdout() const { return ReadFile("stdout"); }
std::string TmuxSession::Stderr() const { return ReadFile("stderr"); }
std::string TmuxSession::TtyModes() const { return ReadFile("stty"); }

bool TmuxSession::TerminalModesNormal() const {
  // The added blanks let a flag at either end match. A flag needs a blank or newline on both
  // sides, so "echo" matches neither "-echo" nor "echoe".
  const std::string modes = " " + TtyModes() + " ";
  auto on = [&](const std::string& flag) {
    for (char sep : {' ', '\n'}) {
      for (char before : {' ', '\n'}) {
        if (modes.find(std::string(1, before) + flag + sep) != std::string::npos) return true;
      }
    }
    return false;
  };
  return on("icanon") && on("echo") && on("isig") && on("icrnl") && on("opost") && on("ixon");
}

int TmuxSession::Pid() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  struct stat st;
  while (stat((dir_ + "/pid").c_str(), &st) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return std::atoi(ReadFile("pid").c_str());
}

bool TmuxSession::Signal(int sig) const {
  const int pid = Pid();
  // The id must be positive, as kill() takes 0 and negative numbers for process groups. After the
  // program ends, its number may belong to another process.
  return pid > 0 && !Exited() && kill(pid, sig) == 0;
}

void TmuxSession::Resize(int width, int height) {
  // Screen() and RowColours() size their results by these fields, so they have to follow the
  // terminal.
  options_.width = width;
  options_.height = height;
  Tmux({"resize-window", "-t", "main", "-x", std::to_string(width), "-y",
        std::to_string(height)});
}

}  // namespace tevtest
