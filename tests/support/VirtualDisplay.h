// A display for tests of windows and pages: the one the test runs under, or else a virtual X
// server of its own, started on a free display number and stopped when the process ends.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vorntest {

class VirtualDisplay {
 public:
  // True when a display is there (or has been started).
  static bool Ensure() {
    static VirtualDisplay display;
    return display.ok_;
  }

 private:
  VirtualDisplay() {
    const char* current = getenv("DISPLAY");
    if (current && *current) {
      ok_ = true;
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // The server writes the display number it took to the descriptor once it accepts clients.
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = true;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid_ = -1;
  bool ok_ = false;
};

}  // namespace vorntest
