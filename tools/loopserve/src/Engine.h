// The server itself: a listening socket on 127.0.0.1, an accepting thread and one thread per
// connection. Stop() shuts every connection's socket down, which ends any wait at once.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace loopserve {

class Engine {
 public:
  explicit Engine(std::string rootFolder);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Listens on `port` (0: a free one). False with a sentence in *error when it cannot.
  bool Start(int port, std::string* error);
  void Stop();
  int Port() const { return port_.load(); }
  long Requests() const { return requests_.load(); }

 private:
  struct Connection {
    int fd = -1;  // closed by its own thread under mutex_, so Stop never touches a reused number
    bool done = false;
    std::thread thread;
  };

  void AcceptLoop();
  void Serve(Connection* connection);
  void ReapFinished();

  std::string root_;
  std::mutex startStop_;  // one Start or Stop at a time
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::thread acceptor_;
  std::atomic<int> port_{0};
  std::atomic<long> requests_{0};
  std::mutex mutex_;  // guards connections_
  std::list<Connection> connections_;
};

}  // namespace loopserve
