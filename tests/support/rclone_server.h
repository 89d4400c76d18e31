// A file server of the test's own for remote trees: `rclone serve sftp` (a generated host
// key, a user and a password) or `rclone serve webdav` (user and password) on 127.0.0.1 at a
// free port, serving a host directory, with a generated rclone configuration that names it
// as the remote "srv" (and "badpw", the same server with a wrong password). Nothing listens
// on or reaches any other address, and neither rclone reads the user's own configuration.
//
//   tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, "/tmp/x/tree");
//   ASSERT_TRUE(server.Ready());
//   setenv("RCLONE_CONFIG", server.ConfigPath().c_str(), 1);   // "srv:" is the tree
//   server.Pause();    // stops answering (SIGSTOP); Resume() answers again; Stop() ends it
#pragma once
#include <string>
#include <vector>
#include <sys/types.h>

namespace tevtest {

class RcloneServer {
 public:
  enum Kind { kSftp, kWebdav };
  RcloneServer(Kind kind, std::string servedDirectory);
  ~RcloneServer();  // stops the server, removes its directory
  RcloneServer(const RcloneServer&) = delete;
  RcloneServer& operator=(const RcloneServer&) = delete;

  bool Ready() const { return ready_; }
  const std::string& ConfigPath() const { return config_; }
  // "RCLONE_CONFIG=..." for a program's environment.
  std::string ConfigEntry() const { return "RCLONE_CONFIG=" + config_; }
  int Port() const { return port_; }
  void Pause();
  void Resume();
  void Stop();

 private:
  std::string dir_, config_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// A port on 127.0.0.1 that nothing listens on now.
int FreeLoopbackPort();
// Runs rclone with the words (no shell) under the configuration; its exit code.
int RunRclone(const std::string& config, const std::vector<std::string>& words);

}  // namespace tevtest
