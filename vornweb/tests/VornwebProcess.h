// A vornweb server process on a free loopback port, for the tests and the benchmark; stopped with
// SIGTERM when the object goes. `more` adds options (TLS, limits).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Runs the server as a child process with its output in a log file, then polls until the port file
// names the bound port or the child has exited. The port file and the log lie in the caller's
// folder under the given name, so servers that run together need different names. A Port() of 0
// means that the server did not come up, and Log() then holds what it printed.
extern char** environ;

class VornwebProcess {
 public:
  // `folder` holds the port file and the log; `results` is the results folder.
  VornwebProcess(const std::string& program, const std::string& data, const std::string& results,
                 const std::string& folder, const std::string& name, const std::string& listen = "127.0.0.1:0",
                 const std::vector<std::string>& more = {})
      : portFile_(folder + "/" + name + ".port"), log_(folder + "/" + name + ".log") {
    std::remove(portFile_.c_str());
    std::vector<std::string> args = {program, "--listen", listen, "--data", data, "--results", results,
                                     "--port-file", portFile_};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Up to 15 s: a loaded machine starts it slowly; the caller checks Port() and shows Log().
    for (int i = 0; pid_ > 0 && i < 600 && port_ == 0; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up
        pid_ = -1;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::ifstream in(portFile_);
      if (!(in >> port_)) port_ = 0;
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~VornwebProcess() { Stop(); }

  // The exit status, after a clean stop 0.
  int Stop() {
    // Once the child is reaped, pid_ is -1 and the stored status is returned; kill with -1 would
    // signal every process the user may signal.
    if (pid_ <= 0) return exitStatus_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitStatus_;
  }

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string portFile_, log_;
  pid_t pid_ = -1;
  int port_ = 0;
  int exitStatus_ = -1;
};
