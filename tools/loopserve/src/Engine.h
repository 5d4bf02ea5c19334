// The server itself, on the HTTP library: a listening thread and one thread per connection. Stop()
// wakes every answer that waits on purpose (stalled, silent, dripping, endless), so it ends at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Request.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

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
  // Called with the new count as each request is counted, before it is answered (set before
  // Start; called on the connections' threads).
  void OnRequest(std::function<void(long)> counted) { counted_ = std::move(counted); }

 private:
  void Answer(const httplib::Request& req, httplib::Response& res);
  void AnswerFile(const Request& request, httplib::Response& res);
  void KeepSilent(const httplib::Request& req);
  void Count();
  // Waits up to `pause`; false once the server stops.
  bool Pause(std::chrono::milliseconds pause);

  std::string root_;
  std::mutex startStop_;  // one Start or Stop at a time
  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;
  std::atomic<int> port_{0};
  std::atomic<long> requests_{0};
  std::function<void(long)> counted_;
  std::mutex mutex_;  // guards stopping_
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace loopserve
