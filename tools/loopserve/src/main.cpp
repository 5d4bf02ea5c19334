// loopserve --root DIR [--port N] [--port-file FILE] [--requests-file FILE]: serves DIR on
// 127.0.0.1 until SIGTERM or SIGINT. The requests file holds the number of requests received so
// far, rewritten before each is answered (for a client in another process that counts them).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <sys/stat.h>

#include "Engine.h"

namespace {

int Usage() {
  std::cerr << "usage: loopserve --root DIR [--port N] [--port-file FILE] [--requests-file FILE]\n";
  return 2;
}

// Written beside the target and renamed, so a reader never sees half a number.
bool WriteNumberFile(const std::string& path, long number) {
  std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << number << "\n";
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, portFile, requestsFile;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (option == "--root") {
      root = value;
    } else if (option == "--port-file") {
      portFile = value;
    } else if (option == "--requests-file") {
      requestsFile = value;
    } else if (option == "--port") {
      char* end = nullptr;
      long number = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || number < 0 || number > 65535) {
        std::cerr << "loopserve: the port must be a number from 0 to 65535, not \"" << value << "\"\n";
        return 2;
      }
      port = int(number);
    } else {
      return Usage();
    }
  }
  if (root.empty()) return Usage();
  struct stat info;
  if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::cerr << "loopserve: the root folder " << root << " does not exist\n";
    return 1;
  }

  // Every thread inherits the blocked signals, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  loopserve::Engine engine(root);
  std::mutex requestsFileMutex;  // one writer at a time, the highest count last
  long written = 0;
  if (!requestsFile.empty()) {
    if (!WriteNumberFile(requestsFile, 0)) {
      std::cerr << "loopserve: cannot write the request count to " << requestsFile << "\n";
      return 1;
    }
    engine.OnRequest([&](long count) {
      std::lock_guard<std::mutex> lock(requestsFileMutex);
      if (count <= written) return;
      written = count;
      WriteNumberFile(requestsFile, count);
    });
  }
  std::string error;
  if (!engine.Start(port, &error)) {
    std::cerr << "loopserve: " << error << "\n";
    return 1;
  }
  // The port file comes first, so whoever waits for the line below finds it.
  if (!portFile.empty() && !WriteNumberFile(portFile, engine.Port())) {
    std::cerr << "loopserve: cannot write the port to " << portFile << "\n";
    engine.Stop();
    return 1;
  }
  std::cout << "Serving " << root << " on http://127.0.0.1:" << engine.Port() << "/" << std::endl;
  int received = 0;
  sigwait(&stopSignals, &received);
  engine.Stop();
  return 0;
}
