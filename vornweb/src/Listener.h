// The listening socket and what it lets in: every connection without Nagle's delay, a bounded
// number of connections per client address and of threads serving them, a short queue beyond
// those, and the rest refused at once with 503 and Retry-After. A connection serves up to a
// number of requests, each of which must arrive whole within its deadline. When stopped, it
// takes no more connections and answers the requests that still come on open ones for a few
// seconds, so that a balancer moves its clients without losing a request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Connection.h"

namespace vornweb {

struct Limits {
  int threads = 512;            // connections served at once
  int queued = 1024;            // accepted connections waiting for a thread; more are refused
  int perClient = 64;           // connections at once from one address; 0: no bound
  int requestSeconds = 10;      // a request's headers and body arrive within this
  int idleSeconds = 5;          // a kept-alive connection waits this long for the next request
  int keepAliveRequests = 100;  // requests on one connection
};

class Listener {
 public:
  // Serves one request read from the stream; `closeConnection` asks for the last one, and the
  // handler sets `connectionClosed` when the connection is to end.
  using Handler = std::function<bool(Connection& stream, bool closeConnection, bool& connectionClosed)>;

  Listener(Limits limits, Handler handler);
  ~Listener();

  // `tls` (kept by the caller) makes every connection TLS; null for plain HTTP.
  void UseTls(SSL_CTX* tls) { tls_ = tls; }
  // Binds and listens; false with errno set when it cannot. Port 0 takes a free port.
  bool Bind(const std::string& host, int port);
  int Port() const { return port_; }
  // Accepts until Stop; the connections being served end with it.
  void Serve();
  void Stop();

 private:
  struct Accepted {
    int fd;
    std::string peer;
    int peerPort;
  };

  void Work();
  void ServeConnection(const Accepted& accepted);
  void Release(const std::string& peer);
  void Refuse(int fd);
  void Refusals();
  Connection::Clock::time_point StopGraceEnd() const;

  const Limits limits_;
  const Handler handler_;
  SSL_CTX* tls_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::atomic<Connection::Clock::rep> stoppedAt_{0};

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Accepted> waiting_;
  std::vector<std::thread> workers_;
  size_t idleWorkers_ = 0;
  std::map<std::string, int> perClient_;

  // Refused connections: the 503 sent, their requests drained for a moment so that the close
  // does not reset the answer away, then closed.
  std::mutex refusedMutex_;
  std::condition_variable refusedReady_;
  std::deque<int> refused_;
  std::thread refuser_;
};

}  // namespace vornweb
