// The test's own rclone file server on the loopback address and its configuration.
#include "tests/support/rclone_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tevtest {

namespace {

// Returns the child's pid in the parent, which must reap it with WaitCode; the child sends both
// its outputs to `log` and becomes the program, looked up on PATH.
pid_t SpawnWords(const std::vector<std::string>& words, const std::string& log) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // What the program under test set for its own rclone runs is not the server's.
  for (const char* name : {"RCLONE_CONFIG", "RCLONE_CONTIMEOUT", "RCLONE_TIMEOUT"}) unsetenv(name);
  FILE* out = std::fopen(log.c_str(), "w");
  if (out != nullptr) {
    dup2(fileno(out), 1);
    dup2(fileno(out), 2);
  }
  // The pointers borrow the strings in `words`, which stay alive until exec replaces the process;
  // execvp needs the closing null.
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp fails. _exit skips the exit handlers and the stdio buffers copied
  // from the parent, so no test output is written twice.
  _exit(127);
}

// Folds both endings into one number as shells do: a child killed by SIGKILL (9) gives 137.
int WaitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// rclone's configuration holds passwords in its obscured form, so rclone itself converts this one.
// The output passes through a file, read only after the child has ended.
std::string Obscured(const std::string& dir, const std::string& password) {
  std::string out = dir + "/obscure.out";
  pid_t pid = SpawnWords({"rclone", "--config", "/dev/null", "obscure", password}, out);
  WaitCode(pid);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

// Binding to port 0 makes the kernel pick a free port, which getsockname then reads back. The
// socket is closed so that the server can bind the number.
int FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = 0;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

int RunRclone(const std::string& config, const std::vector<std::string>& words) {
  std::vector<std::string> all{"rclone", "--config", config};
  all.insert(all.end(), words.begin(), words.end());
  return WaitCode(SpawnWords(all, "/dev/null"));
}

RcloneServer::RcloneServer(Kind kind, std::string served) {
  char pattern[] = "/tmp/tev-rclone-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  dir_ = pattern;
  config_ = dir_ + "/rclone.conf";
  port_ = FreeLoopbackPort();
  const std::string user = "tevtest", password = "open sesame";
  std::vector<std::string> words{"rclone", "--config", "/dev/null", "--cache-dir", dir_ + "/cache"};
  std::ofstream conf(config_);
  if (kind == kSftp) {
    const std::string key = dir_ + "/host_key";
    pid_t keygen = SpawnWords({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key}, dir_ + "/keygen.log");
    if (WaitCode(keygen) != 0) return;
    // An empty key list, named explicitly so that the server does not fall back on the user's own
    // authorized keys.
    std::ofstream(dir_ + "/no_keys").close();
    // The client knows the server's key: nothing is accepted blindly.
    std::ifstream pub(key + ".pub");
    std::string kind, blob;
    // Only the key's type and data are taken, not the trailing comment. A known_hosts entry for a
    // port other than 22 needs the "[host]:port" form.
    pub >> kind >> blob;
    std::ofstream(dir_ + "/known_hosts") << "[127.0.0.1]:" << port_ << " " << kind << " " << blob << "\n";
    words.insert(words.end(), {"serve", "sftp", served, "--addr", "127.0.0.1:" + std::to_string(port_), "--user",
                               user, "--pass", password, "--key", key, "--authorized-keys", dir_ + "/no_keys"});
    // Both remotes reach the same server; "badpw" differs only in its password, so a login through
    // it is refused.
    for (const char* name : {"srv", "badpw"}) {
      conf << "[" << name << "]\ntype = sftp\nhost = 127.0.0.1\nport = " << port_ << "\nuser = " << user
           << "\npass = " << Obscured(dir_, name == std::string("srv") ? password : "wrong") << "\n"
           << "known_hosts_file = " << dir_ << "/known_hosts\nset_modtime = true\n\n";
    }
  } else {
    words.insert(words.end(), {"serve", "webdav", served, "--addr", "127.0.0.1:" + std::to_string(port_), "--user",
                               user, "--pass", password});
    for (const char* name : {"srv", "badpw"}) {
      conf << "[" << name << "]\ntype = webdav\nurl = http://127.0.0.1:" << port_ << "/\nvendor = rclone\nuser = "
           << user << "\npass = " << Obscured(dir_, name == std::string("srv") ? password : "wrong") << "\n\n";
    }
  }
  // Flushes the configuration to disk before the constructor returns and a client reads it.
  conf.close();
  pid_ = SpawnWords(words, dir_ + "/server.log");
  // Up to 200 probes 50 ms apart, so about 10 seconds at most; the first accepted connection ends
  // the wait.
  for (int i = 0; i < 200 && !ready_; ++i) {
    ready_ = Listening(port_);
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A stopped server keeps its port open but answers nothing, so clients hang instead of being
// refused. The guard matters because kill treats 0 and negative pids as groups of processes.
void RcloneServer::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void RcloneServer::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void RcloneServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGCONT);
  kill(pid_, SIGKILL);
  WaitCode(pid_);
  // Makes a second Stop, such as the destructor's, do nothing, and keeps later signals from a pid
  // the system may have reused.
  pid_ = -1;
}

RcloneServer::~RcloneServer() {
  // The server must be gone before its directory is removed, since its cache and log are in there.
  Stop();
  if (!dir_.empty()) {
    pid_t rm = SpawnWords({"rm", "-rf", dir_}, "/dev/null");
    WaitCode(rm);
  }
}

}  // namespace tevtest
